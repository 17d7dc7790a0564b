// Sorting the picture list: the attributes, both orders, the two-level folder sort,
// the sort commands and the selection kept through a sort.
#include "support/ModelFixture.h"

#include "model/FileListEntry.h"
#include "model/PictureSort.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/PicturesKeys.h"

#include <QDir>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>

namespace vellora::model {
namespace {

namespace k = keys::fileList;
namespace p = keys::pictures;

// Counts from noon on 1 January 2020, so day(1) is 2 January and a larger n is always the later
// date.
QDateTime day(int n)
{
    return QDateTime(QDate(2020, 1, 1).addDays(n), QTime(12, 0));
}

// The trailing arguments may be left out: kind is then an empty string, size 0 and both dates are
// null QDateTime values. The map carries just the columns the sorts here read, plus the selection
// flag, so it is not a full list record.
QVariantMap entry(const QString &path, const QString &kind = {}, qlonglong size = 0, const QDateTime &modified = {},
                  const QDateTime &created = {})
{
    return {{k::filePath, path},         {k::fileKindString, kind},  {k::fileSizeNumber, size},
            {k::modifiedDate, modified}, {k::creationDate, created}, {k::rowSelected, false}};
}

// Orders are compared by path alone, so each test list needs distinct paths for a swap of two rows
// to show.
QStringList pathsOf(const QVariantList &list)
{
    QStringList paths;
    for (const QVariant &item : list)
        paths.append(item.toMap().value(k::filePath).toString());
    return paths;
}

TEST(PictureSortKeys, FileAttributesInBothOrders)
{
    // The input order b, a, c differs from every ascending order expected below, so a sort that
    // did nothing would fail each case. For file names, plain text comparison would put IMG_10
    // before IMG_2 and the lower-case img_1 last; the expected 1, 2, 10 needs digits read as
    // numbers and case ignored.
    const QVariantList list = {
        entry(QStringLiteral("/b/IMG_10.jpg"), QStringLiteral("Beta"), 300, day(3), day(1)),
        entry(QStringLiteral("/a/IMG_2.jpg"), QStringLiteral("alpha"), 1000, day(1), day(2)),
        entry(QStringLiteral("/c/img_1.jpg"), QStringLiteral("Gamma"), 20, day(2), {}), // no creation date: oldest
    };
    struct Case
    {
        int attribute;
        QStringList ascending;
    };
    // Sizes show the value comparison: 20, 300, 1000 ascending, where text comparison would give
    // 1000, 20, 300. For the creation date, c has a null date and comes before day(1) and day(2).
    const Case cases[] = {
        {SortFileName,
         {QStringLiteral("/c/img_1.jpg"), QStringLiteral("/a/IMG_2.jpg"), QStringLiteral("/b/IMG_10.jpg")}},
        {SortPath, {QStringLiteral("/a/IMG_2.jpg"), QStringLiteral("/b/IMG_10.jpg"), QStringLiteral("/c/img_1.jpg")}},
        {SortKind,
         {QStringLiteral("/a/IMG_2.jpg"), QStringLiteral("/b/IMG_10.jpg"),
          QStringLiteral("/c/img_1.jpg")}}, // case-insensitive
        {SortSize,
         {QStringLiteral("/c/img_1.jpg"), QStringLiteral("/b/IMG_10.jpg"),
          QStringLiteral("/a/IMG_2.jpg")}}, // by value, not text
        {SortModified,
         {QStringLiteral("/a/IMG_2.jpg"), QStringLiteral("/c/img_1.jpg"), QStringLiteral("/b/IMG_10.jpg")}},
        {SortCreated,
         {QStringLiteral("/c/img_1.jpg"), QStringLiteral("/b/IMG_10.jpg"), QStringLiteral("/a/IMG_2.jpg")}},
        {SortFolderPath,
         {QStringLiteral("/a/IMG_2.jpg"), QStringLiteral("/b/IMG_10.jpg"), QStringLiteral("/c/img_1.jpg")}},
    };
    for (const Case &c : cases) {
        QVariantList sorted = list;
        sortFileListRows(sorted, 0, sorted.size(), c.attribute, SortAscending);
        EXPECT_EQ(pathsOf(sorted), c.ascending) << c.attribute;
        // The descending sort starts from the ascending result, not from the input. The keys
        // differ within every attribute, so the exact mirror image is the only correct answer;
        // entries with equal keys would make that expectation doubtful.
        sortFileListRows(sorted, 0, sorted.size(), c.attribute, SortDescending);
        QStringList descending = c.ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(pathsOf(sorted), descending) << c.attribute;
    }
}

TEST(PictureSortKeys, UnknownAttributesOrdersAndRangesLeaveTheListAlone)
{
    // The rows z, a, m are out of order by path, so a path sort that ran over all three by mistake
    // would be noticed.
    const QVariantList list = {entry(QStringLiteral("/z")), entry(QStringLiteral("/a")), entry(QStringLiteral("/m"))};
    struct Case
    {
        int attribute;
        int order;
        qsizetype first;
        qsizetype count;
    };
    // Fields are attribute, order, first, count. The first three cases have no usable attribute,
    // the next two an order other than 0 or 1. Then come the ranges: first 2 with count 5 would
    // end at 7 in a list of 3, first -1 starts before the list, and count 1 has nothing to
    // compare.
    const Case cases[] = {
        {SortManual, 0, 0, 3}, {12, 0, 0, 3},       {-1, 0, 0, 3},        {SortPath, 2, 0, 3},
        {SortPath, -1, 0, 3},  {SortPath, 0, 2, 5}, {SortPath, 0, -1, 2}, {SortPath, 0, 0, 1},
    };
    for (const Case &c : cases) {
        QVariantList sorted = list;
        sortFileListRows(sorted, c.first, c.count, c.attribute, c.order);
        // Whole records are compared here, not just paths, so a changed field inside a row would
        // fail as well.
        EXPECT_EQ(sorted, list) << c.attribute << " " << c.order << " " << c.first << " " << c.count;
    }
}

TEST(PictureSortKeys, EqualKeysKeepTheirOrderFromSortToSort)
{
    // Only /x/0 has size 1, so it moves to the front. The other three tie at 5 and have to keep
    // their order 1, 2, 3, which calls for a stable sort.
    QVariantList list = {entry(QStringLiteral("/x/1"), {}, 5), entry(QStringLiteral("/x/2"), {}, 5),
                         entry(QStringLiteral("/x/0"), {}, 1), entry(QStringLiteral("/x/3"), {}, 5)};
    // The second round sorts the already sorted list and must change nothing, so repeating a sort
    // command does not shuffle ties.
    for (int round = 0; round < 2; ++round) {
        sortFileListRows(list, 0, list.size(), SortSize, SortAscending);
        EXPECT_EQ(pathsOf(list), (QStringList{QStringLiteral("/x/0"), QStringLiteral("/x/1"), QStringLiteral("/x/2"),
                                              QStringLiteral("/x/3")}));
    }
}

TEST(PictureSortKeys, FolderLevelKeysAndPadding)
{
    // The number counts the pieces between slashes including the empty one before the first slash:
    // "", Volumes, Photos, Pictures make 4, and "", a, b make 3. Zeros fill it to six digits so
    // that comparing keys as text agrees with comparing depths; unpadded, 10 would come before 9.
    // The folder's name follows and decides between folders of equal depth.
    EXPECT_EQ(folderLevelSortKey(QStringLiteral("/Volumes/Photos/Pictures")), QStringLiteral("000004-Pictures"));
    EXPECT_EQ(folderLevelSortKey(QStringLiteral("/a/b")), QStringLiteral("000003-b"));
    struct Case
    {
        QString text;
        int width;
        QString padded;
    };
    // Width is a minimum: 1234 is longer than 3 and is returned whole, never cut. Empty text with
    // width 2 becomes zeros only.
    const Case cases[] = {{QStringLiteral("7"), 3, QStringLiteral("007")},
                          {QStringLiteral("1234"), 3, QStringLiteral("1234")},
                          {QStringLiteral(""), 2, QStringLiteral("00")},
                          {QString(), 0, QStringLiteral("")}};
    for (const Case &c : cases)
        EXPECT_EQ(stringAddingLeadingZeros(c.text, c.width), c.padded) << c.text.toStdString();
    // QString treats null and empty as equal, so the table's last case cannot tell them apart.
    // This line pins down that null input comes back as an empty, non-null string.
    EXPECT_FALSE(stringAddingLeadingZeros(QString(), 0).isNull());
}

TEST(PictureSortTwoLevels, FoldersGroupAndFilesSortInsideEachRun)
{
    // The parents are /a/b/c, /a/b, /a/b/c, /a/b and /q/b, so no two neighbours share a folder and
    // each group has to be brought together by the folder sort. /a/b and /q/b have the same name
    // and depth, which makes their level keys equal.
    const QVariantList list = {entry(QStringLiteral("/a/b/c/x.png")), entry(QStringLiteral("/a/b/y10.png")),
                               entry(QStringLiteral("/a/b/c/w.png")), entry(QStringLiteral("/a/b/y2.png")),
                               entry(QStringLiteral("/q/b/k.png"))};
    struct Case
    {
        const char *name;
        FileListSortSettings settings;
        QStringList expected;
    };
    // Settings read as list type, file attribute and order, folder attribute and order. With level
    // keys, /a/b and /q/b tie at 000003-b, yet k.png stays after y2 and y10: a run ends where the
    // folder path changes, not where the key does. Descending puts /q/b ahead of /a/b despite that
    // tie. With folder order 5 no grouping happens, every run is one row long, and sorting inside
    // runs leaves the list as it was.
    const Case cases[] = {
        {"folder level, names",
         {1, SortFileName, SortAscending, SortFolderLevel, SortAscending},
         {QStringLiteral("/a/b/y2.png"), QStringLiteral("/a/b/y10.png"), QStringLiteral("/q/b/k.png"),
          QStringLiteral("/a/b/c/w.png"), QStringLiteral("/a/b/c/x.png")}},
        {"folder level descending, names descending",
         {1, SortFileName, SortDescending, SortFolderLevel, SortDescending},
         {QStringLiteral("/a/b/c/x.png"), QStringLiteral("/a/b/c/w.png"), QStringLiteral("/q/b/k.png"),
          QStringLiteral("/a/b/y10.png"), QStringLiteral("/a/b/y2.png")}},
        {"grid groups too",
         {2, SortFileName, SortAscending, SortFolderPath, SortAscending},
         {QStringLiteral("/a/b/y2.png"), QStringLiteral("/a/b/y10.png"), QStringLiteral("/a/b/c/w.png"),
          QStringLiteral("/a/b/c/x.png"), QStringLiteral("/q/b/k.png")}},
        {"files view ignores folders",
         {0, SortFileName, SortAscending, SortFolderLevel, SortAscending},
         {QStringLiteral("/q/b/k.png"), QStringLiteral("/a/b/c/w.png"), QStringLiteral("/a/b/c/x.png"),
          QStringLiteral("/a/b/y2.png"), QStringLiteral("/a/b/y10.png")}},
        {"folders only",
         {1, SortManual, SortAscending, SortFolderName, SortAscending},
         {QStringLiteral("/a/b/y10.png"), QStringLiteral("/a/b/y2.png"), QStringLiteral("/q/b/k.png"),
          QStringLiteral("/a/b/c/x.png"), QStringLiteral("/a/b/c/w.png")}},
        {"bad folder order keeps runs, sorts files",
         {1, SortFileName, SortAscending, SortFolderPath, 5},
         {QStringLiteral("/a/b/c/x.png"), QStringLiteral("/a/b/y10.png"), QStringLiteral("/a/b/c/w.png"),
          QStringLiteral("/a/b/y2.png"), QStringLiteral("/q/b/k.png")}},
        {"manual", {1, SortManual, SortAscending, SortManual, SortAscending}, pathsOf(list)},
    };
    for (const Case &c : cases) {
        QVariantList sorted = list;
        sortFileList(sorted, c.settings);
        EXPECT_EQ(pathsOf(sorted), c.expected) << c.name;
    }
}

// Folder dates come from the folders themselves; some folders no longer exist.
TEST(PictureSortFolderDates, MissingFoldersTakeOneFixedPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString older = dir.filePath(QStringLiteral("older"));
    const QString newer = dir.filePath(QStringLiteral("newer"));
    ASSERT_TRUE(QDir().mkpath(older) && QDir().mkpath(newer));
    // Sets access and modification time alike, in seconds since the epoch. ASSERT_EQ works only in
    // a function returning void, and a failure leaves just the lambda, not the test around it.
    auto setModified = [](const QString &folder, qint64 seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
    };
    setModified(older, 1'000'000'000);
    setModified(newer, 1'600'000'000);

    QVariantList list;
    // The rows cycle through newer, gone and older, so all groups start interleaved. The missing
    // rows alternate between two folders, gone1 for i = 1 and gone0 for i = 4, and neither is ever
    // created.
    for (int i = 0; i < 40; ++i) {
        const QString folder =
            i % 3 == 0 ? newer : (i % 3 == 1 ? dir.filePath(QStringLiteral("gone%1")).arg(i % 2) : older);
        list.append(entry(QStringLiteral("%1/f%2.png").arg(folder).arg(i)));
    }
    // Reduces a sorted list to its sequence of folder groups, with gone0 and gone1 counted as one.
    // Only the previous entry is compared, so a group torn into two places appears twice and
    // raises the count above three.
    auto folderOrder = [](const QVariantList &sorted) {
        QStringList folders;
        for (const QString &path : pathsOf(sorted)) {
            const QString folder = QFileInfo(fileListEntry::parentPath(path)).fileName();
            const QString kind = folder.startsWith(QStringLiteral("gone")) ? QStringLiteral("gone") : folder;
            if (folders.isEmpty() || folders.last() != kind)
                folders.append(kind);
        }
        return folders;
    };
    // Creation times cannot be set through utimensat, so this loop checks for both attributes only
    // that the groups hold together and where the missing folders go.
    for (int attribute : {SortFolderModified, SortFolderCreated}) {
        QVariantList sorted = list;
        sortFileListRows(sorted, 0, sorted.size(), attribute, SortAscending);
        const QStringList ascending = folderOrder(sorted);
        // Stops the test before first() is called on a list that might be empty.
        ASSERT_EQ(ascending.size(), 3) << attribute;
        EXPECT_EQ(ascending.first(), QStringLiteral("gone")) << attribute;
        // Rows of one folder have equal keys, so a second sort must return the very same records
        // in the same places.
        QVariantList again = sorted;
        sortFileListRows(again, 0, again.size(), attribute, SortAscending);
        EXPECT_EQ(again, sorted) << attribute;
        // Missing folders move to the end when the order is reversed: they rank as older than any
        // existing folder instead of being pinned to the top.
        sortFileListRows(sorted, 0, sorted.size(), attribute, SortDescending);
        EXPECT_EQ(folderOrder(sorted).last(), QStringLiteral("gone")) << attribute;
    }
    // Modification times were set explicitly, 1'000'000'000 before 1'600'000'000, so here the full
    // order of the groups can be checked.
    QVariantList byModified = list;
    sortFileListRows(byModified, 0, byModified.size(), SortFolderModified, SortAscending);
    EXPECT_EQ(folderOrder(byModified),
              (QStringList{QStringLiteral("gone"), QStringLiteral("older"), QStringLiteral("newer")}));
}

class PictureSortCommandTest : public testing::ModelTest
{
protected:
    // Replaces the model's stored picture list. The numbers in flagged are row positions in paths
    // before any sort; rows not named there get a false flag.
    void setList(const QStringList &paths, const QList<int> &flagged = {})
    {
        QVariantList list;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            QVariantMap item = entry(paths.at(i));
            item.insert(k::rowSelected, flagged.contains(int(i)));
            list.append(item);
        }
        globals().setFolderFileListValue(list);
    }
    QStringList paths() { return pathsOf(globals().getFolderFileListValue()); }
};

TEST_F(PictureSortCommandTest, MenuItemsStoreTheirSettings)
{
    struct Case
    {
        bool folderMenu;
        int item;
        QString key;
        int value;
    };
    // Attribute items map by a fixed offset: the file menu subtracts 2 (item 8 gives 6), the
    // folder menu adds 4 (item 3 gives 7). Order items give 0 for ascending and 1 for descending.
    // Reordering a menu therefore shifts what is stored.
    const Case cases[] = {
        {false, 2, p::fileListSortAttribute, 0},   {false, 3, p::fileListSortAttribute, 1},
        {false, 8, p::fileListSortAttribute, 6},   {false, 10, p::fileListSortOrderType, 0},
        {false, 11, p::fileListSortOrderType, 1},  {true, 3, p::folderListSortAttribute, 7},
        {true, 7, p::folderListSortAttribute, 11}, {true, 9, p::folderListSortOrderType, 0},
        {true, 10, p::folderListSortOrderType, 1},
    };
    for (const Case &c : cases) {
        // No case expects -5, so a match afterwards proves that the action wrote the value. The
        // flags are cleared after this call, so that only the menu action can account for the one
        // checked below.
        pictures().setGlobal(int(-5), c.key);
        globals().pageModelFlags() = {};
        if (c.folderMenu)
            pictures().folderListSortPopUpAction(c.item, {});
        else
            pictures().handleSortMenuSelection(c.item, {});
        EXPECT_EQ(pictures().getGlobal(c.key), QVariant(c.value)) << c.key.toStdString() << " " << c.item;
        EXPECT_TRUE(globals().pageModelFlags().fileListChanged);
    }

    // Items without a setting store nothing but still sort.
    setList({QStringLiteral("/d/IMG_10.png"), QStringLiteral("/d/IMG_2.png")});
    pictures().setGlobal(int(SortFileName), p::fileListSortAttribute);
    pictures().setGlobal(int(SortAscending), p::fileListSortOrderType);
    pictures().setGlobal(int(0), p::listType);
    // Copied after the three settings are in place, so any later difference comes from the two
    // menu calls. Item 9 lies between the attribute and order items of the file menu, item 8
    // between those of the folder menu.
    const QVariantMap settings = globals().getPicturesValue();
    pictures().handleSortMenuSelection(9, {});
    pictures().folderListSortPopUpAction(8, {});
    EXPECT_EQ(globals().getPicturesValue(), settings);
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("/d/IMG_2.png"), QStringLiteral("/d/IMG_10.png")}));
}

TEST_F(PictureSortCommandTest, TheSelectedPicturesStaySelected)
{
    // Only the attribute is set; the expected a, b, c relies on the stored order being ascending
    // by default.
    pictures().setGlobal(int(SortFileName), p::fileListSortAttribute);
    struct Case
    {
        int listType;
        ListSelection given;
        QList<int> flagged;
        QList<int> expected;
    };
    const Case cases[] = {
        // Files view: the given rows count; "c" and "a" are selected, they end at 2 and 0.
        {0, {{0, 2}, {}}, {1}, {0, 2}},
        // Grid view: the flags are the selection, whatever rows are given.
        {2, {{0}, {}}, {1}, {1}},
    };
    for (const Case &c : cases) {
        pictures().setGlobal(c.listType, p::listType);
        // The list is rebuilt for each case, since the sort changes both the row order and
        // possibly the flags.
        setList({QStringLiteral("/f/c.png"), QStringLiteral("/f/b.png"), QStringLiteral("/f/a.png")}, c.flagged);
        const ListSelection result = pictures().handleSortFileList(c.given);
        EXPECT_EQ(paths(),
                  (QStringList{QStringLiteral("/f/a.png"), QStringLiteral("/f/b.png"), QStringLiteral("/f/c.png")}));
        // In the first case the flag on b is ignored and c and a trade rows 0 and 2. In the second
        // the given row 0 is ignored and the flagged b stays in the middle, at row 1.
        EXPECT_EQ(result.fileRows, c.expected) << c.listType;
        // All three pictures lie in /f, so the folder list has one row and it is the selected one
        // in both cases.
        EXPECT_EQ(result.folderRows, QList<int>{0}) << c.listType;
        // Asking for the selection separately has to give the same rows, so it outlives the value
        // returned by the sort.
        EXPECT_EQ(pictures().restoreListRowSelections(), c.expected) << c.listType;
    }
}

} // namespace
} // namespace vellora::model
