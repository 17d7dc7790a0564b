// The page array: its records, its rebuilding from the stored pages, and the cell accessors.
#include "support/ModelFixture.h"
#include "support/VariantCompare.h"

#include "model/PageModel.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PageInfoKeys.h"
#include "model/keys/PageKeys.h"

#include <cmath>
#include <limits>

namespace vellora::model {
namespace {

namespace item = keys::pageItem;
namespace pageKeys = keys::pageInfo;
namespace sel = keys::selection;
using testing::variantsIdentical;

TEST(PageRecords, NewItemHasExactlyItsKeysKindsAndDefaults)
{
    // The C++ type of each literal is part of the expectation: int(0), 0.0f and false make
    // variants of different kinds, and a default that changes from int to bool must fail the test.
    const QVariantList expected{
        QVariantList{item::itemType, int(2)},
        QVariantList{item::horizontalSpan, int(0)},
        QVariantList{item::verticalSpan, int(0)},
        QVariantList{item::pictureFilePath, QString()},
        QVariantList{item::pictureIndex, int(-1)},
        QVariantList{item::imageSequence, int(-1)},
        QVariantList{item::captionText, QString()},
        QVariantList{item::captionType, int(0)},
        QVariantList{item::pictureBoxRect, QStringLiteral("{{0, 0}, {0, 0}}")},
        QVariantList{item::imageCustomOffsetX, 0.0f},
        QVariantList{item::imageCustomOffsetY, 0.0f},
        QVariantList{item::imageCustomAngle, int(0)},
        QVariantList{item::imagePreviousAngle, int(0)},
        QVariantList{item::imageCustomScale, 100.0f},
        QVariantList{item::placementType, int(0)},
        QVariantList{item::imageCustomHasHorFlip, false},
        QVariantList{item::isLiveImageDrag, false},
        QVariantList{item::pictureBoxAngle, int(0)},
    };
    const DefaultTable table = pageItemDefaults();
    ASSERT_EQ(table.size(), expected.size());
    QVariantList actual;
    // The inner list is wrapped in a QVariant so that it is appended as one element. Appending a
    // bare QVariantList would add its two members one by one, and the result would no longer match
    // the nested list expected.
    for (const DefaultEntry &entry : table)
        actual.append(QVariant(QVariantList{entry.key, entry.value}));
    EXPECT_TRUE(variantsIdentical(actual, expected)); // order, names and kinds

    // A QVariantMap sorts by key, so the order of the defaults can only be checked on the table
    // above. Here the names, values and kinds count.
    const QVariantMap fresh = newPageItem();
    EXPECT_EQ(fresh.size(), expected.size());
    EXPECT_TRUE(variantsIdentical(fresh, defaults::toMap(table)));
}

TEST(PageRecords, RegularPageAndCellKeys)
{
    // A new page has no cells at all, only its type and its selected flag. Tests below compare
    // with this map to recognise a page that was added or replaced.
    EXPECT_TRUE(variantsIdentical(
        makeRegularPageInfo(), QVariantMap{{pageKeys::pageInfoType, int(0)}, {pageKeys::pageInfoIsSelected, false}}));
    // The row comes first in the key, then the column, both counted from 0.
    EXPECT_EQ(pageItemKey(0, 1), QStringLiteral("pageKey_Item_0-1"));
    EXPECT_EQ(pageItemKey(12, 0), QStringLiteral("pageKey_Item_12-0"));
    EXPECT_EQ(pageItemKey(99998, 99998), QStringLiteral("pageKey_Item_99998-99998"));
    // Either side of the keys formatted ahead.
    EXPECT_EQ(pageItemKey(23, 5), QStringLiteral("pageKey_Item_23-5"));
    EXPECT_EQ(pageItemKey(5, 24), QStringLiteral("pageKey_Item_5-24"));
    EXPECT_EQ(pageItemKey(24, 23), QStringLiteral("pageKey_Item_24-23"));

    // Only a key as pageItemKey writes it names a cell.
    using Cell = std::optional<std::pair<qint64, qint64>>;
    // Each cell has exactly one valid spelling. If "01-2" were read as well as "1-2", two entries
    // of a page could claim the same cell. Signs, spaces, trailing text and missing numbers are
    // refused for the same reason, and a number that does not fit into qint64 gives no cell
    // instead of a wrapped one.
    const struct
    {
        const char *key;
        Cell cell;
    } cases[] = {
        {"pageKey_Item_0-0", std::make_pair(0, 0)},
        {"pageKey_Item_12-3", std::make_pair(12, 3)},
        {"pageKey_Item_99998-99998", std::make_pair(99998, 99998)},
        {"pageKey_Item_01-2", std::nullopt},
        {"pageKey_Item_1-00", std::nullopt},
        {"pageKey_Item_+1-2", std::nullopt},
        {"pageKey_Item_1--2", std::nullopt},
        {"pageKey_Item_ 1-2", std::nullopt},
        {"pageKey_Item_1-2x", std::nullopt},
        {"pageKey_Item_1-", std::nullopt},
        {"pageKey_Item_-1", std::nullopt},
        {"pageKey_Item_1", std::nullopt},
        {"pageKey_Item_99999999999999999999-1", std::nullopt},
        {"pageInfoType", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cellOfPageItemKey(QLatin1String(c.key)), c.cell) << c.key;
}

TEST(PageRecords, PageCountsAreBroughtIntoRange)
{
    // Fractions are cut off, so 3.9 gives 3 pages. Whatever is not a number, such as NaN, plain
    // text or an invalid variant, gives the minimum of 1, while infinity goes to the maximum like
    // any other count that is too large.
    const struct
    {
        QVariant requested;
        qint64 count;
    } cases[] = {
        {QVariant(int(5)), 5},
        {QVariant(int(0)), 1},
        {QVariant(int(-3)), 1},
        {QVariant(qlonglong(1000000000)), kMaximumPageCount},
        {QVariant(3.9), 3},
        {QVariant(2.0f), 2},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), 1},
        {QVariant(std::numeric_limits<double>::infinity()), kMaximumPageCount},
        {QVariant(QStringLiteral("seven")), 1},
        {QVariant(), 1},
        {QVariant(kMaximumPageCount), kMaximumPageCount},
    };
    for (const auto &c : cases)
        EXPECT_EQ(clampedPageCount(c.requested), c.count) << c.requested.toString().toStdString();
}

// A page model whose store and page count the test chooses.
class PageModelTest : public testing::ModelTest
{
protected:
    // A stored page holding one cell at (0, 0) whose picture path names the page.
    static QVariantMap storedPage(int number)
    {
        // Apart from the path this is a fresh cell, so the path alone tells which stored page a
        // page in memory came from. Numbers start at 1: the page at index 0 holds
        // "/pictures/1.jpg".
        QVariantMap cell = newPageItem();
        cell.insert(item::pictureFilePath, QStringLiteral("/pictures/%1.jpg").arg(number));
        QVariantMap page = makeRegularPageInfo();
        page.insert(pageItemKey(0, 0), cell);
        return page;
    }
    // Only fills the store; the test calls recreatePageInfoArrayInMemory itself. The array and the
    // count are given separately so that they can disagree, and the count is a QVariant so that
    // its kind can be chosen too.
    void store(int storedPages, const QVariant &numberOfPages)
    {
        QVariantList pages;
        for (int i = 1; i <= storedPages; ++i)
            pages.append(storedPage(i));
        globals().getPageInfoValue().insert(pageKeys::pageInfoArray, pages);
        globals().getOutputValue().insert(keys::output::numberOfPages, numberOfPages);
    }
    // Gives an empty list when the stored value is not a list.
    QVariantList storedArray() { return globals().getPageInfoValue().value(pageKeys::pageInfoArray).toList(); }
    // Rebuilds from the store: `pages` pages, each with the cells given as (row, column, type, path).
    struct Cell
    {
        int row;
        int column;
        // Fresh cells have type 2. Of the types used in this file, 0 and 4 are those that count as
        // pictures when the first image is looked up.
        int type;
        const char *path;
    };
    // Unlike store, this keeps the page count equal to the number of pages and rebuilds at once,
    // so the pages in memory are ready when it returns.
    void setPages(const QList<QList<Cell>> &pages)
    {
        QVariantList stored;
        for (const auto &cells : pages) {
            QVariantMap page = makeRegularPageInfo();
            for (const Cell &c : cells) {
                QVariantMap cell = newPageItem();
                cell.insert(item::itemType, c.type);
                cell.insert(item::pictureFilePath, QString::fromUtf8(c.path));
                page.insert(pageItemKey(c.row, c.column), cell);
            }
            stored.append(page);
        }
        globals().getPageInfoValue().insert(pageKeys::pageInfoArray, stored);
        globals().getOutputValue().insert(keys::output::numberOfPages, int(pages.size()));
        output().recreatePageInfoArrayInMemory();
    }
};

TEST_F(PageModelTest, RebuildsAsManyPagesAsTheDocumentHas)
{
    // The number of pages in memory follows the count alone, once it is in range. The stored array
    // only ever grows: 2 stored pages with a count of 5 become 5, but 5 stored pages with a count
    // of 2 stay 5.
    const struct
    {
        int storedPages;
        QVariant numberOfPages;
        qint64 pagesInMemory;
        qint64 storedAfter;
    } cases[] = {
        {2, int(5), 5, 5}, // missing pages are added, to the store as well
        {5, int(2), 2, 5}, // pages beyond the count are not copied, the store keeps them
        {1, int(1), 1, 1},
        {3, int(0), 1, 3}, // a damaged count still gives a page
        {2, QVariant(qlonglong(1000000000)), kMaximumPageCount, kMaximumPageCount},
        {0, int(-7), 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.numberOfPages.toString().toStdString());
        store(c.storedPages, c.numberOfPages);
        output().recreatePageInfoArrayInMemory();
        // Stops the test on a mismatch, since the loop below reads pages by index up to this
        // number.
        ASSERT_EQ(output().pageCount(), c.pagesInMemory);
        EXPECT_EQ(storedArray().size(), c.storedAfter);
        // A count out of range is replaced by the number of pages really made, as an int: 0
        // becomes 1, and 1000000000 becomes kMaximumPageCount.
        EXPECT_TRUE(variantsIdentical(output().getGlobal(keys::output::numberOfPages), QVariant(int(c.pagesInMemory))));
        for (qint64 i = 0; i < c.pagesInMemory; ++i) {
            const QVariantMap page = output().pageInfo(i);
            // Pages that were stored keep their content and place. Those added to reach the count
            // must equal a regular page exactly, without cells.
            if (i < c.storedPages)
                EXPECT_EQ(output().getPageItemObject(item::pictureFilePath, i, 0, 0).toString(),
                          QStringLiteral("/pictures/%1.jpg").arg(i + 1));
            else
                EXPECT_TRUE(variantsIdentical(page, makeRegularPageInfo())) << "page " << i;
        }
    }
}

TEST_F(PageModelTest, RepairingTheCountOnLoadIsNoUserChangeAndKeepsGoodCounts)
{
    store(2, int(0));
    // Cleared after the store is filled, so that only the rebuild itself could raise the flag. It
    // has a count of 0 to repair, and merely loading such a document must not make it look edited.
    globals().clearSettingsChanged();
    output().recreatePageInfoArrayInMemory();
    EXPECT_FALSE(globals().settingsChanged());

    // A count that is fine keeps the kind the file gave it.
    store(2, QVariant(qlonglong(3)));
    output().recreatePageInfoArrayInMemory();
    // The value is checked with its kind: a valid count is left alone and not written back as an
    // int.
    EXPECT_TRUE(variantsIdentical(output().getGlobal(keys::output::numberOfPages), QVariant(qlonglong(3))));
    EXPECT_EQ(output().pageCount(), 3);
}

TEST_F(PageModelTest, KeepsNumbersAndCellsOfStoredPagesAndNothingElse)
{
    QVariantMap page = storedPage(1);
    page.insert(pageKeys::pageInfoIsSelected, true);
    page.insert(QStringLiteral("aNote"), QStringLiteral("text is not a page value"));
    page.insert(QStringLiteral("aList"), QVariantList{1, 2});
    // Only the first entry is a page. The text and the invalid variant still take up their places
    // and become regular pages, so later pages would not move forward.
    const QVariantList stored{page, QStringLiteral("not a page"), QVariant()};
    globals().getPageInfoValue().insert(pageKeys::pageInfoArray, stored);
    globals().getOutputValue().insert(keys::output::numberOfPages, int(3));
    output().recreatePageInfoArrayInMemory();

    ASSERT_EQ(output().pageCount(), 3);
    const QVariantMap first = output().pageInfo(0);
    QStringList expectedKeys{pageItemKey(0, 0), pageKeys::pageInfoIsSelected, pageKeys::pageInfoType};
    // QVariantMap::keys returns the keys in ascending order, so the expected list has to be sorted
    // before the comparison.
    expectedKeys.sort();
    // The text and the list put into the page are gone; its cell, type and selected flag remain.
    EXPECT_EQ(first.keys(), expectedKeys);
    EXPECT_TRUE(variantsIdentical(first.value(pageKeys::pageInfoIsSelected), QVariant(true)));
    EXPECT_TRUE(variantsIdentical(output().pageInfo(1), makeRegularPageInfo()));
    EXPECT_TRUE(variantsIdentical(output().pageInfo(2), makeRegularPageInfo()));

    // The pages in memory are copies: editing them leaves the store alone.
    output().setPageItemObject(QStringLiteral("/elsewhere.png"), item::pictureFilePath, 0, 0, 0);
    EXPECT_EQ(storedArray().at(0).toMap().value(pageItemKey(0, 0)).toMap().value(item::pictureFilePath),
              QStringLiteral("/pictures/1.jpg"));
}

TEST_F(PageModelTest, AStoreWithoutAPageArrayStillGivesPages)
{
    globals().getPageInfoValue().insert(pageKeys::pageInfoArray, QStringLiteral("damaged"));
    globals().getOutputValue().insert(keys::output::numberOfPages, int(2));
    output().recreatePageInfoArrayInMemory();
    // The text in place of the array counts as no stored pages. Both pages are made new, and the
    // store receives a proper array in place of the damaged value.
    EXPECT_EQ(output().pageCount(), 2);
    EXPECT_EQ(storedArray().size(), 2);
}

TEST_F(PageModelTest, CellAccessorsReadAndWriteInPlace)
{
    // Page 0 has two cells and page 1 has none.
    setPages({{{0, 0, 0, "/a.jpg"}, {1, 2, 2, ""}}, {}});
    output().setPageItemObject(7, item::imageSequence, 0, 1, 2);
    EXPECT_TRUE(variantsIdentical(output().getPageItemObject(item::imageSequence, 0, 1, 2), QVariant(7)));
    // The write shows up in the whole page as well, so the accessors work on the page array itself
    // and not on a separate record of the cell.
    EXPECT_EQ(output().pageInfo(0).value(pageItemKey(1, 2)).toMap().value(item::imageSequence), QVariant(7));

    // The dictionary handed out is a copy.
    QVariantMap copy = output().pageItemDictionaryForItem(0, 0, 0);
    EXPECT_EQ(copy.value(item::pictureFilePath), QStringLiteral("/a.jpg"));
    copy.insert(item::pictureFilePath, QStringLiteral("/b.jpg"));
    // Changing the copy has no effect on the page; a change has to go back through one of the
    // setters.
    EXPECT_EQ(output().getPageItemObject(item::pictureFilePath, 0, 0, 0), QStringLiteral("/a.jpg"));
}

TEST_F(PageModelTest, StaleIndexesReadNothingAndWriteNothing)
{
    setPages({{{0, 0, 0, "/a.jpg"}}, {}});
    const QVariantList before = output().inMemoryPageArray();
    // The page index is out of range in the first three rows. Then come negative rows and columns,
    // cells that page 0 does not hold, and a page that exists but has no cells. None of them may
    // create a cell.
    const struct
    {
        qint64 page, row, column;
    } stale[] = {
        {-1, 0, 0}, {2, 0, 0}, {1000000000, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 5, 0}, {1, 0, 0},
    };
    for (const auto &s : stale) {
        SCOPED_TRACE(::testing::Message() << s.page << "/" << s.row << "/" << s.column);
        EXPECT_FALSE(output().getPageItemObject(item::pictureFilePath, s.page, s.row, s.column).isValid());
        EXPECT_TRUE(output().pageItemDictionaryForItem(s.page, s.row, s.column).isEmpty());
        output().setPageItemObject(QStringLiteral("/x.jpg"), item::pictureFilePath, s.page, s.row, s.column);
        output().setPageItemDictionaryForItem(newPageItem(), s.page, s.row, s.column);
        // This lookup takes only the page, so a bad row or column does not matter: each entry for
        // page 0 still finds "/a.jpg", and the others give an empty text.
        EXPECT_EQ(output().firstImageOnPageIndex(s.page), s.page == 0 ? QStringLiteral("/a.jpg") : QString());
    }
    EXPECT_TRUE(variantsIdentical(output().inMemoryPageArray(), before));
    EXPECT_TRUE(output().pageInfo(-1).isEmpty());
    EXPECT_TRUE(output().pageInfo(2).isEmpty());
}

TEST_F(PageModelTest, RestoringAnItemSetsOnlyTheKeysItHolds)
{
    setPages({{{0, 0, 0, "/a.jpg"}}});
    QVariantMap changed = output().pageItemDictionaryForItem(0, 0, 0);
    changed.insert(item::pictureFilePath, QStringLiteral("/b.jpg"));
    changed.insert(QStringLiteral("pageItemKey_notStored"), true);
    changed.remove(item::captionText); // the stored value stays
    // Set after the copy was taken and its caption removed. If restoring replaced the whole cell
    // instead of merging into it, this caption would be lost.
    output().setPageItemObject(QStringLiteral("kept"), item::captionText, 0, 0, 0);

    output().setPageItemDictionaryForItem(changed, 0, 0, 0);
    const QVariantMap result = output().pageItemDictionaryForItem(0, 0, 0);
    EXPECT_EQ(result.value(item::pictureFilePath), QStringLiteral("/b.jpg"));
    EXPECT_FALSE(result.contains(QStringLiteral("pageItemKey_notStored")));
    EXPECT_EQ(result.value(item::captionText), QStringLiteral("kept"));
    // After the merge the cell has exactly the keys of a fresh one: the unknown key was dropped,
    // and the one missing from the copy was not removed.
    EXPECT_EQ(result.keys(), newPageItem().keys());
}

TEST_F(PageModelTest, SelectionAccessorsUseTheFirstEntry)
{
    setPages({{{0, 0, 0, "/a.jpg"}}, {{1, 1, 4, "/embedded.jpg"}}});
    output().createItemSelectionArray();
    // With an empty selection the index is -1 and reading a value gives an invalid variant, so
    // callers can tell this from a selected cell on page 0.
    EXPECT_EQ(output().pageIndexForSelectionPageItem(), -1);
    EXPECT_FALSE(output().selectionPageItemObjectWithKey(item::pictureFilePath).isValid());
    output().setSelectionPageItemObject(QStringLiteral("/x.jpg"), item::pictureFilePath); // no selection: nothing

    auto entry = [](int page, int row, int column) {
        return QVariant(QVariantMap{{sel::pageIndex, page}, {sel::rowIndex, row}, {sel::columnIndex, column}});
    };
    // The order in the list decides, not the position on the pages: the entry for page 1 comes
    // first and is the one used.
    output().setItemSelectionArray({entry(1, 1, 1), entry(0, 0, 0)});
    EXPECT_EQ(output().pageIndexForSelectionPageItem(), 1);
    EXPECT_EQ(output().rowIndexForSelectionPageItem(), 1);
    EXPECT_EQ(output().colIndexForSelectionPageItem(), 1);
    EXPECT_EQ(selectionPageItemValue(item::pictureFilePath), QStringLiteral("/embedded.jpg"));
    output().setSelectionPageItemObject(int(2), item::captionType);
    EXPECT_EQ(output().getPageItemObject(item::captionType, 1, 1, 1), QVariant(2));
    // The cell of the second entry is selected too but keeps its default, so a write through the
    // selection reaches one cell only.
    EXPECT_EQ(output().getPageItemObject(item::captionType, 0, 0, 0), QVariant(0));

    // A selection left behind by a removed page names nothing.
    output().setItemSelectionArray({entry(4, 0, 0)});
    // The document has two pages, so index 4 points past the end. Reading gives nothing, and the
    // write below must leave all pages as they were.
    EXPECT_FALSE(output().selectionPageItemObjectWithKey(item::pictureFilePath).isValid());
    const QVariantList before = output().inMemoryPageArray();
    output().setSelectionPageItemObject(QStringLiteral("/x.jpg"), item::pictureFilePath);
    EXPECT_TRUE(variantsIdentical(output().inMemoryPageArray(), before));

    output().createItemSelectionArray();
    EXPECT_TRUE(output().itemSelectionArray().isEmpty());
}

TEST_F(PageModelTest, FirstImageIsTheFirstPictureCellRowsFirst)
{
    // The grid limits the search to rows 0 to 11 and columns 0 to 2. It needs more than ten rows,
    // because the order of keys as text differs from the order of numbers only from there on.
    globals().getDocumentValue().insert(keys::document::rowCount, 12);
    globals().getDocumentValue().insert(keys::document::columnCount, 3);
    // As text "10-0" sorts before "2-1", but row 2 has to win. In the case outside the grid,
    // column 3 and row 12 are each one past the end, so both pictures are passed over and the one
    // at row 5, column 2 is found.
    const struct
    {
        const char *name;
        QList<Cell> cells;
        const char *first;
    } cases[] = {
        {"only embedded", {{0, 0, 1, ""}, {0, 1, 4, "/e1.jpg"}, {2, 0, 4, "/e2.jpg"}}, "/e1.jpg"},
        {"no picture cells", {{0, 0, 1, ""}, {0, 1, 2, ""}, {0, 2, 3, ""}}, ""},
        {"rows before columns", {{1, 0, 0, "/row1.jpg"}, {0, 2, 0, "/row0.jpg"}}, "/row0.jpg"},
        {"row 10 after row 2", {{10, 0, 0, "/row10.jpg"}, {2, 1, 0, "/row2.jpg"}}, "/row2.jpg"},
        {"outside the grid", {{0, 3, 0, "/outside.jpg"}, {12, 0, 4, "/below.jpg"}, {5, 2, 0, "/in.jpg"}}, "/in.jpg"},
        {"empty page", {}, ""},
    };
    for (const auto &c : cases) {
        setPages({c.cells});
        EXPECT_EQ(output().firstImageOnPageIndex(0), QString::fromUtf8(c.first)) << c.name;
        EXPECT_EQ(firstImageOnPage(0), QString::fromUtf8(c.first)) << c.name;
    }
}

TEST_F(PageModelTest, InvalidValuesAreNotWrittenIntoCells)
{
    setPages({{{0, 0, 0, "/a.jpg"}}});
    // An invalid variant is ignored instead of clearing the value, so a failed lookup passed on to
    // the setter cannot wipe a path.
    output().setPageItemObject(QVariant(), item::pictureFilePath, 0, 0, 0);
    EXPECT_EQ(output().getPageItemObject(item::pictureFilePath, 0, 0, 0), QStringLiteral("/a.jpg"));
}

} // namespace
} // namespace vellora::model
