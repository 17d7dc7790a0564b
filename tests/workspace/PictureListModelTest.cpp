// The picture list's item models checked by Qt's model tester, and the row drag: its
// data, the positions it may name and the move it makes.
#include "PreviewFixture.h"

#include "support/ReadOnlyFolder.h"

#include "model/keys/FileListKeys.h"
#include "model/keys/PicturesKeys.h"
#include "render/ImageCache.h"
#include "workspace/PictureListDrag.h"
#include "workspace/PictureListModel.h"
#include "workspace/PictureListPanel.h"
#include "workspace/PictureListText.h"

#include <QAbstractItemModelTester>
#include <QDataStream>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <QUrl>

namespace vellora::testing {
namespace {

using namespace workspace;
namespace k = model::keys::fileList;
namespace p = model::keys::pictures;

class PictureListModelTest : public PreviewTest
{
protected:
    QStringList paths()
    {
        QStringList result;
        for (const QVariant &entry : pictures().folderFileList())
            result.append(entry.toMap().value(k::filePath).toString());
        return result;
    }
    QStringList pathsOf(std::initializer_list<int> indexes) const
    {
        QStringList result;
        for (int i : indexes)
            result.append(picturePath(i));
        return result;
    }
};

TEST_F(PictureListModelTest, TheModelsPassTheTesterThroughReloadsAndThumbnails)
{
    makeDocument(5);
    render::ImageCache &cache = root().imageCache();
    PictureListFileModel files(pictures(), cache);
    PictureListFolderModel folders(pictures());
    PictureListGridModel grid(pictures(), cache);
    QAbstractItemModelTester fileTester(&files, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester folderTester(&folders, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester gridTester(&grid, QAbstractItemModelTester::FailureReportingMode::Fatal);
    folders.reload();
    grid.reload(16 + 2 * 115, 150);

    EXPECT_EQ(files.rowCount(), 5);
    EXPECT_EQ(folders.rowCount(), 1);
    EXPECT_EQ(grid.columnCount(), 2);
    EXPECT_EQ(grid.rowCount(), 3);
    // The last row's second cell is empty; cells run row by row.
    EXPECT_EQ(grid.entryIndex(grid.index(2, 1)), -1);
    EXPECT_EQ(grid.entryIndex(grid.index(1, 1)), 3);
    EXPECT_EQ(grid.indexOfEntry(3), grid.index(1, 1));
    EXPECT_EQ(files.index(2).data(Qt::DisplayRole).toString(), QStringLiteral("picture-3.png"));
    EXPECT_EQ(files.index(2).data(Qt::ToolTipRole).toString(), picturePath(2));

    // The folder row is as tall as its run.
    folders.setRowHeight(40);
    EXPECT_EQ(folders.index(0).data(Qt::SizeHintRole).toSize().height(), 5 * 40);

    // The placeholder first, the thumbnail once it has arrived, announced for its row.
    QSignalSpy changed(&files, &QAbstractItemModel::dataChanged);
    const QImage first = files.index(0).data(Qt::DecorationRole).value<QImage>();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cache.isThumbnailPending(picturePath(0)); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, 2000));
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 0);
    const QImage arrived = files.index(0).data(Qt::DecorationRole).value<QImage>();
    ASSERT_FALSE(arrived.isNull());
    EXPECT_NE(arrived.cacheKey(), first.cacheKey());
    EXPECT_TRUE(near(arrived.pixel(arrived.rect().center()), kColours[0]));

    // While the list scrolls, an uncached row asks for nothing.
    files.setScrollPaused(true);
    files.index(3).data(Qt::DecorationRole);
    EXPECT_FALSE(cache.isThumbnailPending(picturePath(3)));

    // Reloads with fewer and more entries.
    pictures().removeSelectedFiles({0, 1});
    files.reload();
    folders.reload();
    grid.reload(100, 150);
    EXPECT_EQ(files.rowCount(), 3);
    EXPECT_EQ(grid.columnCount(), 1);
    EXPECT_EQ(grid.rowCount(), 3);

    // A thumbnail arriving after the reload is announced where its picture stands now:
    // the third picture moved up to the first row.
    files.setScrollPaused(false);
    changed.clear();
    QSignalSpy gridChanged(&grid, &QAbstractItemModel::dataChanged);
    files.index(0).data(Qt::DecorationRole);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty() && !gridChanged.isEmpty(); }, 5000));
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 0);
    ASSERT_FALSE(gridChanged.isEmpty());
    EXPECT_EQ(gridChanged.first().at(0).toModelIndex(), grid.indexOfEntry(0));
}

// Each row says what is at its path, and looks again whenever the pages change (when the
// preview and the inspector look again): a file deleted meanwhile shows as missing, one
// that is there but cannot be read as unreadable, never as missing.
TEST_F(PictureListModelTest, EachRowSaysWhatIsAtItsPathAndLooksAgainWhenThePagesChange)
{
    makeDocument(3);
    const QString shutFolder = folder() + QStringLiteral("/shut");
    ASSERT_TRUE(QDir().mkpath(shutFolder));
    const QString shut = shutFolder + QStringLiteral("/behind.png");
    ASSERT_TRUE(writeSolidPicture(shut, kColours[0]));
    {
        // Not a picture at all, under a picture's name.
        QFile damaged(picturePath(2));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("not a picture");
    }
    QVariantList list = pictures().folderFileList();
    list.append(model::fileListEntry::create(shut));
    setList(list);
    PictureListPanel panel(model(), root().imageCache());
    PictureListFileModel &files = *panel.fileModel();
    const auto state = [&](int row) { return ListFileState(files.index(row).data(FileStateRole).toInt()); };

    EXPECT_EQ(state(0), ListFileState::Readable);
    EXPECT_EQ(state(1), ListFileState::Readable);
    files.index(2).data(Qt::DecorationRole); // the thumbnail is asked for, and fails
    EXPECT_TRUE(QTest::qWaitFor([&] { return state(2) == ListFileState::Unreadable; }, 10000));

    ASSERT_TRUE(QFile::remove(picturePath(1)));
    EXPECT_EQ(state(1), ListFileState::Readable); // not looked at again for every paint
    QSignalSpy changed(&files, &QAbstractItemModel::dataChanged);
    {
        const ReadOnlyFolder closed(shutFolder, 0);
        globals().events().announcePages(model::PageChange::ItemSelection);
        EXPECT_FALSE(changed.isEmpty());
        EXPECT_EQ(state(1), ListFileState::Missing);
        EXPECT_EQ(state(3), ListFileState::Unreadable);
    }
    EXPECT_EQ(state(0), ListFileState::Readable);
    EXPECT_EQ(pictureListInfoText(files.index(3).data(EntryRole).toMap(), ListFileState::Unreadable, 40),
              QStringLiteral(" \u26A0\uFE0F Unreadable Image"));
}

// How the rows go from one list to the next: entries still shared are the same, others
// of the same file changed in place, other files removed and inserted between the runs
// that stay; lists that differ throughout are reloaded.
TEST(PictureListRows, ChangesBetweenListsAreFoundByFileAndSharing)
{
    const auto entry = [](int i) { return QVariant(model::fileListEntry::create(QStringLiteral("/p/%1.png").arg(i))); };
    const auto list = [&](int count) {
        QVariantList made;
        for (int i = 0; i < count; ++i)
            made.append(entry(i));
        return made;
    };
    // The same file with another page, as a flow writes it.
    const auto repaged = [](QVariantList made, int from, int to) {
        for (int i = from; i < to; ++i) {
            QVariantMap rebuilt = made.at(i).toMap();
            rebuilt.insert(k::picturePageIndex, 7);
            made[i] = rebuilt;
        }
        return made;
    };
    const QVariantList ten = list(10);
    QVariantList withoutThird = ten;
    withoutThird.removeAt(2);
    QVariantList twoInserted = ten;
    twoInserted.insert(1, entry(20));
    twoInserted.insert(2, entry(21));
    QVariantList reversed = list(600);
    std::reverse(reversed.begin(), reversed.end());
    QVariantList replaced = ten;
    replaced[4] = entry(30);

    const struct
    {
        const char *name;
        QVariantList before;
        QVariantList after;
        ListRowsChange expected;
    } cases[] = {
        {"the same list", ten, ten, {false, 10, 0, 0, -1, -1}},
        {"pages of rows 3 to 5 written", ten, repaged(ten, 3, 6), {false, 10, 0, 0, 3, 5}},
        {"a row removed, the later ones on other pages", ten, repaged(withoutThird, 2, 9), {false, 2, 1, 0, 2, 8}},
        {"two rows inserted", ten, twoInserted, {false, 1, 0, 2, -1, -1}},
        {"a file replaced", ten, replaced, {false, 4, 1, 1, -1, -1}},
        {"the first rows", {}, list(3), {false, 0, 0, 3, -1, -1}},
        {"every row", ten, {}, {false, 0, 10, 0, -1, -1}},
        {"a long list reversed", list(600), reversed, {true, 0, 0, 0, -1, -1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ListRowsChange change = listRowsChange(c.before, c.after);
        EXPECT_EQ(change.reset, c.expected.reset);
        if (change.reset)
            continue;
        EXPECT_EQ(change.first, c.expected.first);
        EXPECT_EQ(change.removed, c.expected.removed);
        EXPECT_EQ(change.inserted, c.expected.inserted);
        EXPECT_EQ(change.changedFirst, c.expected.changedFirst);
        EXPECT_EQ(change.changedLast, c.expected.changedLast);
    }
}

// A flow writes the pages of the pictures it moved: the file list redraws those rows
// without a reset, and rows removed or inserted arrive as such, the tester checking that
// the rows around them keep their data.
TEST_F(PictureListModelTest, TheFileListFollowsFlowsAndRemovalsWithoutAReset)
{
    makeDocument(6);
    PictureListFileModel files(pictures(), root().imageCache());
    QAbstractItemModelTester tester(&files, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&files, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&files, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&files, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&files, &QAbstractItemModel::rowsInserted);
    const auto pageOf = [&](int row) { return files.index(row).data(EntryRole).toMap().value(k::picturePageIndex); };

    // One page fewer on the grid: the pictures after the first page move on.
    QVariantList list = pictures().folderFileList();
    for (int row = 2; row < 4; ++row) {
        QVariantMap entry = list.at(row).toMap();
        entry.insert(k::picturePageIndex, 5);
        list[row] = entry;
    }
    globals().setFolderFileListValue(list);
    const ListRowsChange pages = files.update();
    EXPECT_FALSE(pages.structural());
    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 2);
    EXPECT_EQ(changed.first().at(1).toModelIndex().row(), 3);
    EXPECT_EQ(pageOf(3).toInt(), 5);

    pictures().removeSelectedFiles({1, 4});
    files.update();
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(files.rowCount(), 4);
    EXPECT_EQ(files.index(1).data(Qt::ToolTipRole).toString(), picturePath(2));
    EXPECT_EQ(files.index(3).data(Qt::ToolTipRole).toString(), picturePath(5));

    list = pictures().folderFileList();
    list.insert(2, model::fileListEntry::create(picturePath(4)));
    setList(list);
    inserted.clear();
    files.update();
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(files.index(2).data(Qt::ToolTipRole).toString(), picturePath(4));

    // Sorted the other way round: too much for row moves.
    list = pictures().folderFileList();
    std::reverse(list.begin(), list.end());
    for (int i = 0; i < 600; ++i)
        list.append(model::fileListEntry::create(picturePath(0)));
    globals().setFolderFileListValue(list);
    EXPECT_TRUE(files.update().reset);
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(files.rowCount(), 605);
}

TEST(PictureRowsDrag, DataRoundTripsAndDamageIsRefused)
{
    EXPECT_EQ(decodePictureRows(encodePictureRows({5, 2, 2}), 10), (QList<int>{2, 5}));

    QByteArray hugeCount;
    {
        QDataStream stream(&hugeCount, QIODevice::WriteOnly);
        stream << quint32(0x7fffffff) << qint32(1);
    }
    const QByteArray tooLong = encodePictureRows({1}) + QByteArray(4, '\0');
    struct Case
    {
        const char *what;
        QByteArray data;
    };
    const Case cases[] = {
        {"empty data", QByteArray()},
        {"no positions", encodePictureRows({})},
        {"a position past the list", encodePictureRows({1, 10})},
        {"a negative position", encodePictureRows({-1})},
        {"a count the data cannot hold", hugeCount},
        {"a cut-off position", encodePictureRows({1, 2}).chopped(2)},
        {"bytes after the positions", tooLong},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(decodePictureRows(c.data, 10).has_value()) << c.what;
}

TEST(PictureRowsDrag, MovedRowsKeepTheirOrderAboveTheTarget)
{
    QVariantList list;
    for (int i = 0; i < 10; ++i)
        list.append(i);
    auto order = [](const QVariantList &values) {
        QList<int> result;
        for (const QVariant &v : values)
            result.append(v.toInt());
        return result;
    };
    struct Case
    {
        QList<int> rows;
        int target;
        int first;
        QList<int> expected;
    };
    const Case cases[] = {
        {{2, 5}, 8, 6, {0, 1, 3, 4, 6, 7, 2, 5, 8, 9}}, {{6, 7}, 1, 1, {0, 6, 7, 1, 2, 3, 4, 5, 8, 9}},
        {{3}, 3, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // onto its own place
        {{0}, 10, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}}, // below the last row
        {{0}, 99, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}}, // a target past the end clamps
        {{9}, -4, 0, {9, 0, 1, 2, 3, 4, 5, 6, 7, 8}}, // … and one before the start
    };
    for (const Case &c : cases) {
        int first = -1;
        EXPECT_EQ(order(movedPictureRows(list, c.rows, c.target, &first)), c.expected) << c.target;
        EXPECT_EQ(first, c.first) << c.target;
    }
}

TEST_F(PictureListModelTest, ARowDropMovesTheRowsAsOneUndoableStepInManualOrder)
{
    makeDocument(6);
    pictures().setGlobal(int(model::SortFileName), p::fileListSortAttribute);
    const QStringList before = paths();
    PictureListFileModel files(pictures(), root().imageCache());
    QSignalSpy dropped(&files, &PictureListFileModel::rowsDropped);

    std::unique_ptr<QMimeData> data(files.mimeData({files.index(1), files.index(4)}));
    ASSERT_TRUE(data);
    ASSERT_TRUE(files.dropMimeData(data.get(), Qt::MoveAction, 0, 0, {}));
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped.first().at(0).value<QList<int>>(), (QList<int>{1, 4}));
    EXPECT_EQ(dropped.first().at(1).toInt(), 0);

    const model::ListSelection selection = moveDraggedPictureRows(model(), {1, 4}, 0);
    EXPECT_EQ(paths(), (pathsOf({1, 4, 0, 2, 3, 5})));
    EXPECT_EQ(selection.fileRows, (QList<int>{0, 1}));
    EXPECT_EQ(pictures().restoreListRowSelections(), (QList<int>{0, 1}));
    EXPECT_EQ(pictures().getGlobal(p::fileListSortAttribute).toInt(), int(model::SortManual));
    ASSERT_EQ(undoStack().count(), 1);
    EXPECT_EQ(undoStack().undoText(), QStringLiteral("File List Change"));
    undoStack().undo();
    EXPECT_EQ(paths(), before);

    // A drag naming a position the list no longer has moves nothing.
    QMimeData stale;
    stale.setData(kPictureRowsMimeType, encodePictureRows({2, 6}));
    EXPECT_FALSE(files.dropMimeData(&stale, Qt::MoveAction, 0, 0, {}));
    EXPECT_EQ(dropped.size(), 1);
}

TEST_F(PictureListModelTest, DroppedFilesAreHandedOnAndOtherDataRefused)
{
    makeDocument(1);
    PictureListFileModel files(pictures(), root().imageCache());
    QSignalSpy dropped(&files, &PictureListFileModel::filesDropped);
    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile(folder()), QUrl(QStringLiteral("https://example.com/a.jpg"))});
    ASSERT_TRUE(files.dropMimeData(&urls, Qt::CopyAction, 0, 0, {}));
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped.first().at(0).toStringList(), QStringList{folder()});

    QMimeData text;
    text.setText(QStringLiteral("picture"));
    EXPECT_FALSE(files.canDropMimeData(&text, Qt::CopyAction, 0, 0, {}));
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.com/a.jpg"))});
    EXPECT_FALSE(files.canDropMimeData(&remote, Qt::CopyAction, 0, 0, {}));
}

} // namespace
} // namespace vellora::testing
