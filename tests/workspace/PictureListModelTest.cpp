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
