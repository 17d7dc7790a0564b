// The picture list's texts, grid geometry, find and grid click selection as tables.
#include "workspace/PictureListText.h"
#include "model/keys/FileListKeys.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vellora::testing {
namespace {

using namespace workspace;
namespace k = model::keys::fileList;

// The line is built from parts that drop out. List type 0 leaves the folders out even when there
// are some (3 folders and 120 files read "120 files"), while types 1 and 2 name them. The file
// count stays even at zero; selected and overflown appear only above zero. A count of one takes
// the singular.
TEST(PictureListText, TotalsLine)
{
    struct Case
    {
        int listType, folders, files, selected, overflown;
        const char *expected;
    };
    const Case cases[] = {
        {1, 2, 5, 1, 2, "2 folders, 5 files, 1 selected, 2 overflown"},
        {2, 1, 1, 0, 0, "1 folder, 1 file"},
        {0, 3, 120, 0, 0, "120 files"},
        {0, 0, 0, 0, 0, "0 files"},
        {1, 0, 0, 0, 3, "0 folders, 0 files, 3 overflown"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pictureListTotals(c.listType, c.folders, c.files, c.selected, c.overflown),
                  QString::fromUtf8(c.expected))
            << c.expected;
}

TEST(PictureListText, InformationLinesFollowTheRowHeight)
{
    // The entry carries no path, since the state of the file is passed in separately and the test
    // needs nothing on disk.
    QVariantMap entry{{k::fileKindString, QStringLiteral("JPEG image")},
                      {k::fileSizeNumber, qlonglong(2048)},
                      {k::modifiedDate, QDateTime(QDate(2024, 3, 5), QTime(10, 30))}};
    struct Case
    {
        int height;
        qsizetype lines;
        qsizetype bars;
    };
    // The heights stand in pairs on both sides of the steps at 32, 60 and 100. Lines and bars add
    // up to three wherever text is shown: kind, size and date are all kept, and a taller row only
    // turns a " | " into a line break.
    for (const Case &c :
         {Case{31, 0, 0}, Case{32, 1, 2}, Case{59, 1, 2}, Case{60, 2, 1}, Case{99, 2, 1}, Case{100, 3, 0}}) {
        const QString info = pictureListInfoText(entry, ListFileState::Readable, c.height);
        // Empty text has no line break either, so without the check for it a row with no text
        // would count as one line.
        EXPECT_EQ(info.isEmpty() ? 0 : info.count(QLatin1Char('\n')) + 1, c.lines) << c.height;
        EXPECT_EQ(info.count(QStringLiteral(" | ")), c.bars) << c.height;
        if (c.lines > 0) {
            EXPECT_TRUE(info.startsWith(QStringLiteral("JPEG image"))) << c.height;
        }
    }
    // A file that is gone or cannot be read shows its notice instead, and nothing in low rows.
    EXPECT_EQ(pictureListInfoText(entry, ListFileState::Missing, 40), QStringLiteral(" \u26A0\uFE0F Missing Image"));
    EXPECT_EQ(pictureListInfoText(entry, ListFileState::Unreadable, 40),
              QStringLiteral(" \u26A0\uFE0F Unreadable Image"));
    EXPECT_TRUE(pictureListInfoText(entry, ListFileState::Missing, 31).isEmpty());
    // The font size steps at the same heights, 32 and 60, as the first two information lines.
    EXPECT_EQ(pictureListNameFontSize(31), 9);
    EXPECT_EQ(pictureListNameFontSize(32), 10);
    EXPECT_EQ(pictureListNameFontSize(60), 12);
}

TEST(PictureListText, PageBadgeAndFolderLevel)
{
    // An index of -1 and an absent one give the same symbol. Real indexes start at zero and are
    // shown one higher, so 0 reads "1".
    EXPECT_EQ(pictureListPageBadge({{k::picturePageIndex, -1}}), QStringLiteral("\u2666\uFE0F"));
    EXPECT_EQ(pictureListPageBadgeToolTip({{k::picturePageIndex, -1}}), QStringLiteral("No page for this image"));
    EXPECT_EQ(pictureListPageBadge({}), QStringLiteral("\u2666\uFE0F"));
    EXPECT_EQ(pictureListPageBadge({{k::picturePageIndex, 0}}), QStringLiteral("1"));
    EXPECT_EQ(pictureListPageBadgeToolTip({{k::picturePageIndex, 4}}), QStringLiteral("Page number"));

    // The expected levels match the pieces between the slashes: "/a/b" has an empty one, "a" and
    // "b". "/" has two empty ones, and an empty path counts as 0.
    EXPECT_EQ(pictureListFolderLevel(QStringLiteral("/a/b")), QStringLiteral("Level 3"));
    EXPECT_EQ(pictureListFolderLevel(QStringLiteral("/")), QStringLiteral("Level 2"));
    EXPECT_EQ(pictureListFolderLevel(QString()), QStringLiteral("Level 0"));
}

TEST(PictureListText, GridGeometry)
{
    struct Case
    {
        int width, rowSize, count, columns, rows;
    };
    // At row size 150 a column takes 115 and the grid another 16. A width of 361 therefore holds
    // three columns and 360 only two. Rows round up, so 7 entries in 3 columns need 3 rows, and an
    // empty list has columns but no rows.
    const Case cases[] = {
        {50, 150, 7, 1, 7}, // narrower than one cell: still one column
        {16 + 3 * 115, 150, 7, 3, 3}, {16 + 3 * 115 - 1, 150, 6, 2, 3},
        {100000, 80, 500, 100, 5}, // stops at 100 columns
        {400, 150, 0, 3, 0},
    };
    for (const Case &c : cases) {
        const PictureGridGeometry geometry = pictureGridGeometry(c.width, c.rowSize, c.count);
        EXPECT_EQ(geometry.columns, c.columns) << c.width;
        EXPECT_EQ(geometry.rows, c.rows) << c.width;
    }
}

TEST(PictureListText, FindIgnoresCaseAndLooksAtNamesOnly)
{
    // The second entry has the word in its folder only, and the third has its letters with hyphens
    // between them. Neither may match.
    const QVariantList list{QVariantMap{{k::filePath, QStringLiteral("/photos/Beach-Day.jpg")}},
                            QVariantMap{{k::filePath, QStringLiteral("/beach/tree.jpg")}},
                            QVariantMap{{k::filePath, QStringLiteral("/x/b-e-a-c-h.jpg")}},
                            QVariantMap{{k::filePath, QStringLiteral("/x/BEACH.png")}}};
    // The result holds positions in the list, in list order, not paths.
    EXPECT_EQ(pictureListFindMatches(list, QStringLiteral("BEACH")), (QList<int>{0, 3}));
    EXPECT_EQ(pictureListFindMatches(list, QStringLiteral("beach")), (QList<int>{0, 3}));
    // Every name contains the empty string, so an empty search needs its own answer: no matches
    // rather than the whole list.
    EXPECT_TRUE(pictureListFindMatches(list, QString()).isEmpty());
}

TEST(PictureListText, GridClickSelection)
{
    struct Case
    {
        // The positions selected before the click. The expected list is compared in order, so
        // results must come back ascending.
        QList<int> flagged;
        int index;
        bool shift, command;
        QList<int> expected;
    };
    const Case cases[] = {
        {{2, 3}, 5, false, false, {5}},               // a plain click selects the entry alone
        {{2, 3}, 9, false, false, {}},                // an empty cell past the end clears
        {{2, 3}, 3, false, true, {2}},                // Ctrl toggles a selected entry off
        {{2}, 6, false, true, {2, 6}},                // … and another on
        {{4, 6}, 1, true, false, {1, 2, 3, 4, 5, 6}}, // before the first: to the last selected
        {{4, 6}, 8, true, false, {4, 5, 6, 7, 8}},    // after it: from the first to the click
        {{}, 3, true, false, {3}},                    // nothing selected: the entry alone
    };
    // With 9 entries the valid positions are 0 to 8, which makes a click on 9 the empty cell.
    // Shift fills gaps too: 5 joins although only 4 and 6 were selected.
    for (const Case &c : cases)
        EXPECT_EQ(pictureGridClickSelection(c.flagged, c.index, 9, c.shift, c.command), c.expected) << c.index;
}

TEST(PictureListText, NearestExistingFolderOfAMissingFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only "a" is created. The search from a/gone/deeper must climb past two absent folders to
    // reach it.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a")));
    EXPECT_EQ(nearestExistingFolder(dir.filePath(QStringLiteral("a/gone/deeper/x.jpg"))),
              dir.filePath(QStringLiteral("a")));
    EXPECT_EQ(nearestExistingFolder(dir.filePath(QStringLiteral("a/x.jpg"))), dir.filePath(QStringLiteral("a")));
    // Nothing but the root is left: nothing opens.
    EXPECT_TRUE(nearestExistingFolder(QStringLiteral("/no-such-folder-h22/x.jpg")).isEmpty());
    // A bare file name has no folder part to climb, and the answer is empty rather than the
    // working directory.
    EXPECT_TRUE(nearestExistingFolder(QStringLiteral("x.jpg")).isEmpty());
}

} // namespace
} // namespace vellora::testing
