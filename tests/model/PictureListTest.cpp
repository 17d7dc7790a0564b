// The picture list: adding files and folders, removing, moving rows, folder runs and
// the "File List Change" undo step.
#include "support/FakeUserInteraction.h"
#include "support/ModelFixture.h"
#include "support/VariantCompare.h"

#include "model/FileListEntry.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/PicturesKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/FileAttributes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace vellora::model {
namespace {

namespace k = keys::fileList;
namespace p = keys::pictures;
namespace pref = keys::preferences;
using testing::FakeUserInteraction;

class PictureListTest : public testing::ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // A tiny valid PNG at the relative path (folders made as needed).
    QString png(const QString &relative)
    {
        const QString target = path(relative);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(target, "PNG"));
        return target;
    }

    QString text(const QString &relative, const QByteArray &bytes = "plain words\n")
    {
        const QString target = path(relative);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        QFile file(target);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return target;
    }

    QVariantList &list() { return globals().getFolderFileListValue(); }
    int countSetting() { return pictures().intValue(p::fileListCount); }

    // The listed paths relative to the temporary folder.
    QStringList listed()
    {
        QStringList names;
        for (const QVariant &entry : list())
            names.append(QDir(m_dir.path()).relativeFilePath(entry.toMap().value(k::filePath).toString()));
        return names;
    }

    QList<int> selectedFlags()
    {
        QList<int> rows;
        for (qsizetype row = 0; row < list().size(); ++row)
            if (list().at(row).toMap().value(k::rowSelected).toBool())
                rows.append(int(row));
        return rows;
    }

    // Entries for the paths, without reading any file.
    void setList(const QStringList &paths)
    {
        QVariantList entries;
        for (const QString &entryPath : paths) {
            QVariantMap entry = fileListEntry::create(entryPath);
            entry.insert(k::rowSelected, false);
            entries.append(entry);
        }
        globals().setFolderFileListValue(entries);
        pictures().setGlobal(int(entries.size()), p::fileListCount);
    }

    QTemporaryDir m_dir;
};

TEST_F(PictureListTest, NewEntryHoldsExactlyTheRecordWithItsKinds)
{
    const QString file = png("one.png");
    pictures().addOneFile(file);

    ASSERT_EQ(list().size(), 1);
    const QVariantMap entry = list().first().toMap();
    QStringList keys = fileListEntry::recordKeys();
    keys.sort();
    EXPECT_EQ(entry.keys(), keys);

    const QVariantMap fixed = {
        {k::filePath, file},
        {k::picturePageIndex, int(-1)},
        {k::exportFileWithChangedByUser, false},
        {k::rowSelected, true},
        {k::fileSizeNumber, qlonglong(QFileInfo(file).size())},
        {k::key_urlBookmarkFlowImage, QByteArray()},
        {k::pageItemKey_imageCustomOffsetX, 0.0f},
        {k::pageItemKey_imageCustomOffsetY, 0.0f},
        {k::pageItemKey_imageCustomAngle, int(0)},
        {k::pageItemKey_imageCustomScale, 100.0f},
        {k::pageItemKey_placementType, int(0)},
        {k::pageItemKey_imageCustomHasHorFlip, false},
        {k::pageItemKey_captionType, int(1)},
        {k::pageItemKey_captionText, QString()},
    };
    for (auto it = fixed.cbegin(); it != fixed.cend(); ++it)
        EXPECT_TRUE(testing::variantsIdentical(entry.value(it.key()), it.value())) << it.key().toStdString();
    EXPECT_EQ(entry.value(k::fileKindString).toString(), platform::fileKind(file));
    EXPECT_EQ(entry.value(k::modifiedDate).typeId(), QMetaType::QDateTime);
    EXPECT_EQ(entry.value(k::creationDate).typeId(), QMetaType::QDateTime);

    EXPECT_EQ(countSetting(), 1);
    EXPECT_TRUE(globals().pageModelFlags().fileListChanged);
    EXPECT_TRUE(globals().pageModelFlags().autoAddPagesRequested);
}

TEST(FileListEntryTest, AnEntryBuiltFromGivenFactsIsTheSameRecordAndReadsNoFile)
{
    const QString nowhere = QStringLiteral("/no such folder/IMG_0001.JPG");
    const QDateTime modified(QDate(2026, 3, 14), QTime(9, 26, 53), Qt::UTC);
    const QDateTime created = modified.addDays(-2);
    const qint64 size = qint64(5) << 30; // beyond an int
    const QVariantMap entry =
        fileListEntry::createWith(nowhere, {QStringLiteral("JPEG image"), modified, created, size});

    QStringList keys = fileListEntry::recordKeys();
    keys.sort();
    EXPECT_EQ(entry.keys(), keys);
    EXPECT_EQ(entry.value(k::fileKindString), QVariant(QStringLiteral("JPEG image")));
    EXPECT_EQ(entry.value(k::modifiedDate), QVariant(modified));
    EXPECT_EQ(entry.value(k::creationDate), QVariant(created));
    EXPECT_TRUE(testing::variantsIdentical(entry.value(k::fileSizeNumber), QVariant(qlonglong(size))));

    // Everything that does not come from the file is what an added file gets.
    const QVariantMap added = fileListEntry::create(nowhere);
    for (const QString &key : keys) {
        if (key == k::fileKindString || key == k::modifiedDate || key == k::creationDate || key == k::fileSizeNumber)
            continue;
        EXPECT_TRUE(testing::variantsIdentical(entry.value(key), added.value(key))) << key.toStdString();
    }
}

// A folder with hidden files, a package, a subfolder holding a link back to its
// parent, and a file that is no picture.
class FolderWalkTest : public PictureListTest
{
protected:
    void SetUp() override
    {
        PictureListTest::SetUp();
        png("shots/IMG_10.png");
        png("shots/IMG_2.png");
        png("shots/img_3.png");
        png("shots/.dot.png");
        png("shots/secret.png");
        text("shots/.hidden", "secret.png\n");
        text("shots/notes.txt");
        png("shots/Bundle.app/inside.png");
        png("shots/sub/b.png");
        png("shots/sub/deeper/c.png");
        ASSERT_TRUE(QFile::link(path("shots"), path("shots/sub/back")));
        ASSERT_TRUE(QFile::link(path("shots/sub/deeper"), path("shots/sub/deeper/self")));
    }
};

TEST_F(FolderWalkTest, AddsVisiblePicturesInNameOrderAndEnds)
{
    struct Case { bool subfolders; int importType; QStringList expected; };
    const Case cases[] = {
        {true, 0, {"shots/IMG_2.png", "shots/img_3.png", "shots/IMG_10.png", "shots/sub/b.png",
                   "shots/sub/deeper/c.png"}},
        {false, 0, {"shots/IMG_2.png", "shots/img_3.png", "shots/IMG_10.png"}},
        {false, 1, {"shots/IMG_2.png", "shots/img_3.png", "shots/IMG_10.png", "shots/notes.txt"}},
    };
    for (const Case &c : cases) {
        globals().setFolderFileListValue({});
        preferences().setGlobal(c.subfolders, pref::list_includeSubfolders);
        preferences().setGlobal(c.importType, pref::list_documentListImportType);
        pictures().addFilesInFolder(path("shots"));
        EXPECT_EQ(listed(), c.expected) << "subfolders " << c.subfolders << ", import type " << c.importType;
        EXPECT_EQ(countSetting(), c.expected.size());
    }
}

// Special files: a pipe that nobody writes to would stop a reader for good.
TEST_F(PictureListTest, PipesInAFolderAreNeverOpened)
{
    png("pipes/a.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipes/.hidden")).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipes/stream.png")).constData(), 0600), 0);
    for (const int importType : {0, 1}) {
        globals().setFolderFileListValue({});
        preferences().setGlobal(importType, pref::list_documentListImportType);
        pictures().addFilesInFolder(path("pipes"));
        const QStringList names = listed();
        EXPECT_TRUE(names.contains("pipes/a.png")) << importType;
        if (importType == 0) {
            EXPECT_EQ(names, QStringList{"pipes/a.png"});
        }
    }
}

TEST_F(FolderWalkTest, DroppedPathsSkipPackagesAndMissingPathsAndSelectWhatTheyList)
{
    preferences().setGlobal(false, pref::list_includeSubfolders);
    setList({path("shots/IMG_10.png"), path("elsewhere.png")});
    const QString single = png("single.png");

    const ListSelection selection = pictures().importFlowImagesFromFilePaths(
        {path("shots/Bundle.app"), path("missing.png"), path("shots"), single});

    // Manual order: what was listed stays first, the rest follows in the order added.
    EXPECT_EQ(listed(), (QStringList{"shots/IMG_10.png", "elsewhere.png", "shots/IMG_2.png", "shots/img_3.png",
                                     "single.png"}));
    EXPECT_EQ(selection.fileRows, (QList<int>{0, 2, 3, 4}));
    EXPECT_EQ(selectedFlags(), selection.fileRows);
    EXPECT_EQ(countSetting(), 5);
    EXPECT_TRUE(globals().pageModelFlags().fileListChanged); // the next refresh flows them
    EXPECT_EQ(undoStack().count(), 1);
    EXPECT_EQ(undoStack().undoText(), QStringLiteral("File List Change"));
    EXPECT_EQ(undoStack().undoLimit(), 50);
    EXPECT_EQ(events.count(ListChange::Entries), 0); // pushing ran no redo

    const QVariantList added = list();
    undoStack().undo();
    EXPECT_EQ(listed(), (QStringList{"shots/IMG_10.png", "elsewhere.png"}));
    EXPECT_EQ(countSetting(), 2);
    undoStack().redo();
    EXPECT_EQ(list(), added);
    EXPECT_EQ(countSetting(), 5);
}

// Two spellings of one file make one entry, whichever way they come in; a link is
// never followed, so ".." after a link stays (it leads where the link's target is).
TEST_F(PictureListTest, PathsAreCleanedAsTheyEnterTheList)
{
    const QString picture = png("x/a.png");
    png("x/sub/b.png");
    ASSERT_TRUE(QFile::link(path("x/sub"), path("link")));
    const QString root = m_dir.path();
    const struct { QString given; QString clean; } cases[] = {
        {root + "/x//a.png", picture},
        {root + "/x/./a.png", picture},
        {root + "/x/sub/../a.png", picture},
        {root + "//x/a.png/", picture},
        {root + "/x/sub/../../x/a.png", picture},
        {root + "/link/../a.png", root + "/link/../a.png"},
        {root + "/link/b.png", root + "/link/b.png"},
        {"/../" + root.mid(1) + "/x/a.png", picture},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Pictures::cleanPicturePath(c.given), c.clean) << qPrintable(c.given);

    // Dropped or chosen paths, folders, single files and inserted files.
    pictures().importFlowImagesFromFilePaths({root + "/x//a.png", root + "/x/./a.png", root + "/x/sub/../a.png"});
    EXPECT_EQ(listed(), QStringList{"x/a.png"});
    globals().setFolderFileListValue({});
    preferences().setGlobal(true, pref::list_includeSubfolders);
    pictures().addFilesInFolder(root + "/x/./");
    pictures().addOneFile(root + "//x/a.png");
    pictures().insertOneFile(root + "/x/sub/./b.png", 0);
    EXPECT_EQ(listed(), (QStringList{"x/a.png", "x/sub/b.png"}));
    for (const QVariant &entry : list())
        EXPECT_FALSE(entry.toMap().value(k::filePath).toString().contains("//"));
    EXPECT_TRUE(pictures().fileIsAlreadyInList(root + "/x/sub/../a.png"));

    // A document's list as it is opened.
    QVariantList stored{QVariantMap{{k::filePath, QString(root + "/x//sub/./b.png")}, {k::fileSizeNumber, 9}},
                        QVariantMap{{k::filePath, picture}}};
    Pictures::cleanFileListPaths(stored);
    EXPECT_EQ(stored.at(0).toMap().value(k::filePath).toString(), root + "/x/sub/b.png");
    EXPECT_EQ(stored.at(0).toMap().value(k::fileSizeNumber), QVariant(9));
    EXPECT_EQ(stored.at(1).toMap().value(k::filePath).toString(), picture);
}

TEST_F(PictureListTest, AddFilesAddsTheChosenFilesAndFoldersAsOneUndoableStep)
{
    png("picked/2.png");
    png("picked/1.png");
    const QString other = png("other.png");
    const QString already = png("already.png");
    pictures().importFlowImagesFromFilePaths({other, already}); // an earlier step; both rows selected
    ASSERT_EQ(undoStack().count(), 1);
    events.clear();
    user().chosenFiles.enqueue({path("picked"), path("missing.png"), already, png("single.png")});

    const std::optional<ListSelection> selection = pictures().addFilesButtonAction();

    ASSERT_TRUE(selection.has_value());
    EXPECT_EQ(listed(), (QStringList{"other.png", "already.png", "picked/1.png", "picked/2.png", "single.png"}));
    // The rows chosen now, the listed one included; the other row is no longer selected.
    EXPECT_EQ(selection->fileRows, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(selection->folderRows, (QList<int>{0, 1, 2}));
    EXPECT_EQ(selectedFlags(), selection->fileRows);
    EXPECT_EQ(countSetting(), 5);
    ASSERT_NE(user().last(FakeUserInteraction::Kind::ChooseFiles), nullptr);
    EXPECT_EQ(user().last(FakeUserInteraction::Kind::ChooseFiles)->message,
              QStringLiteral("Choose files and/or folders. Use Shift/Command keys for multiple selections:"));
    // The list is sorted and shown before the chooser opens.
    EXPECT_EQ(events.order.value(0), QStringLiteral("list Entries|Order"));
    EXPECT_TRUE(globals().pageModelFlags().fileListChanged);

    ASSERT_EQ(undoStack().count(), 1); // the earlier step went with the emptied stack
    EXPECT_EQ(undoStack().undoText(), QStringLiteral("File List Change"));
    undoStack().undo();
    EXPECT_EQ(listed(), (QStringList{"other.png", "already.png"}));
    EXPECT_EQ(countSetting(), 2);
}

TEST_F(PictureListTest, CancellingAddFilesOnlyDeselectsTheRows)
{
    pictures().importFlowImagesFromFilePaths({png("a.png")}); // an earlier step; the row selected
    ASSERT_EQ(selectedFlags(), QList<int>{0});
    globals().pageModelFlags() = {};
    events.clear();

    EXPECT_FALSE(pictures().addFilesButtonAction().has_value());

    EXPECT_EQ(user().count(FakeUserInteraction::Kind::ChooseFiles), 1);
    EXPECT_EQ(listed(), QStringList{"a.png"});
    EXPECT_TRUE(selectedFlags().isEmpty());
    EXPECT_EQ(events.order, QStringList{"list Entries|Order"});
    EXPECT_FALSE(globals().pageModelFlags().fileListChanged);
    EXPECT_EQ(undoStack().count(), 1); // the stack is emptied only when files were chosen
}

TEST_F(PictureListTest, ImportTypeDecidesWhetherOtherFilesAreAccepted)
{
    const QString notes = text("notes.txt");
    struct Case { int importType; int entries; bool flagged; };
    for (const Case &c : {Case{0, 0, false}, Case{1, 1, true}, Case{2, 1, true}}) {
        globals().setFolderFileListValue({});
        globals().pageModelFlags() = {};
        preferences().setGlobal(c.importType, pref::list_documentListImportType);
        pictures().addOneFile(notes);
        EXPECT_EQ(list().size(), c.entries) << c.importType;
        EXPECT_EQ(globals().pageModelFlags().fileListChanged, c.flagged) << c.importType;
    }
}

TEST_F(PictureListTest, AddingAListedFileSelectsItsEntryAndStillMarksTheListChanged)
{
    const QString file = png("a.png");
    setList({png("first.png"), file});
    globals().pageModelFlags() = {};

    pictures().addOneFile(file);

    EXPECT_EQ(list().size(), 2);
    EXPECT_EQ(selectedFlags(), QList<int>{1});
    EXPECT_TRUE(globals().pageModelFlags().fileListChanged);
    EXPECT_TRUE(pictures().fileIsAlreadyInList(file));
    EXPECT_FALSE(pictures().fileIsAlreadyInList(path("other.png")));
}

TEST_F(PictureListTest, InsertingOutsideTheListAppends)
{
    struct Case { qsizetype index; QStringList expected; };
    const Case cases[] = {
        {0, {"new.png", "a.png", "b.png"}},
        {1, {"a.png", "new.png", "b.png"}},
        {2, {"a.png", "b.png", "new.png"}},
        {3, {"a.png", "b.png", "new.png"}},
        {-1, {"a.png", "b.png", "new.png"}},
    };
    const QString added = text("new.png", "not even a picture"); // inserting tests no type
    for (const Case &c : cases) {
        setList({path("a.png"), path("b.png")});
        pictures().insertOneFile(added, c.index);
        EXPECT_EQ(listed(), c.expected) << c.index;
        EXPECT_EQ(countSetting(), 3);
        pictures().insertOneFile(added, 0); // already listed: nothing moves
        EXPECT_EQ(listed(), c.expected) << c.index;
    }
}

TEST_F(PictureListTest, RemovingRowsIsOneUndoableStep)
{
    QStringList paths;
    for (int i = 0; i < 10; ++i)
        paths.append(path(QStringLiteral("p%1.png").arg(i)));
    setList(paths);
    const QVariantList before = list();

    const ListSelection left = pictures().removeSelectedFilesAction({{5, 2, 99}, {}});

    EXPECT_TRUE(left.fileRows.isEmpty());
    EXPECT_EQ(list().size(), 8);
    EXPECT_EQ(countSetting(), 8);
    EXPECT_FALSE(listed().contains("p2.png") || listed().contains("p5.png"));
    EXPECT_TRUE(selectedFlags().isEmpty());
    EXPECT_TRUE(globals().pageModelFlags().fileListChanged);
    EXPECT_GE(events.count(PageChange::ItemSelection), 1); // the frames' selection is emptied
    const QVariantList after = list();

    ASSERT_EQ(undoStack().count(), 1);
    undoStack().undo();
    EXPECT_EQ(list(), before);
    EXPECT_EQ(countSetting(), 10);
    EXPECT_GE(events.count(ListChange::Entries), 1);
    undoStack().redo();
    EXPECT_EQ(list(), after);
    EXPECT_EQ(countSetting(), 8);
}

TEST_F(PictureListTest, RedoBringsBackTheListAsItWasBeforeTheUndo)
{
    pictures().importFlowImagesFromFilePaths({png("c.png"), png("a.png"), png("b.png")});
    ASSERT_EQ(listed(), (QStringList{"c.png", "a.png", "b.png"}));
    // Sorting and moving register no step of their own.
    pictures().handleSortMenuSelection(3, {}); // by file name
    pictures().handleMoveRowsDown({{0}, {}});
    const QVariantList beforeUndo = list();
    ASSERT_EQ(listed(), (QStringList{"b.png", "a.png", "c.png"}));

    undoStack().undo();
    EXPECT_TRUE(list().isEmpty());
    undoStack().redo();
    EXPECT_EQ(list(), beforeUndo);
    EXPECT_EQ(countSetting(), 3);
    undoStack().undo();
    EXPECT_TRUE(list().isEmpty());
    EXPECT_EQ(countSetting(), 0);
}

TEST_F(PictureListTest, CommandsWithoutSelectionBeepAndChangeNothing)
{
    setList({path("a/1.png"), path("a/2.png")});
    const QVariantList before = list();
    const ListSelection none{{7}, {4}}; // rows outside the list count as none
    struct Case { const char *name; std::function<ListSelection()> run; };
    const Case cases[] = {
        {"remove files", [&] { return pictures().removeSelectedFilesAction(none); }},
        {"remove folders", [&] { return pictures().removeSelectedFolders(none); }},
        {"move up", [&] { return pictures().handleMoveRowsUp(none); }},
        {"move down", [&] { return pictures().handleMoveRowsDown(none); }},
    };
    for (const Case &c : cases) {
        const int beeps = user().count(FakeUserInteraction::Kind::Beep);
        EXPECT_EQ(c.run(), none) << c.name;
        EXPECT_EQ(user().count(FakeUserInteraction::Kind::Beep), beeps + 1) << c.name;
        EXPECT_EQ(list(), before) << c.name;
    }
    EXPECT_EQ(undoStack().count(), 0);
}

TEST_F(PictureListTest, RemovingAFolderUndoesToTheListJustBeforeIt)
{
    png("A/1.png");
    png("A/2.png");
    png("B/1.png");
    pictures().importFlowImagesFromFilePaths({path("A")});
    pictures().importFlowImagesFromFilePaths({path("B")});
    const QVariantList withBoth = list();

    pictures().initEnclosedFolderArray();
    ASSERT_EQ(pictures().enclosedFolderArray().size(), 2);
    pictures().removeSelectedFolders({{}, {1}});
    EXPECT_EQ(listed(), (QStringList{"A/1.png", "A/2.png"}));
    EXPECT_EQ(countSetting(), 2);

    ASSERT_EQ(undoStack().count(), 1);
    undoStack().undo();
    EXPECT_EQ(list(), withBoth);
    EXPECT_EQ(countSetting(), 3);

    undoStack().redo();
    pictures().removeAllFolders();
    EXPECT_TRUE(list().isEmpty());
    EXPECT_EQ(countSetting(), 0);
    EXPECT_EQ(events.count(ListChange::Thumbnails), 1);
    undoStack().undo();
    EXPECT_EQ(listed(), (QStringList{"A/1.png", "A/2.png"}));
}

TEST_F(PictureListTest, RemoveAllAndUndoRestoresTheListAndItsCount)
{
    setList({path("x.png"), path("y.png")});
    const QVariantList before = list();
    pictures().setListHadEntries(true);
    pictures().removeAllFiles();
    EXPECT_TRUE(list().isEmpty());
    EXPECT_EQ(countSetting(), 0);
    EXPECT_FALSE(pictures().listHadEntries());
    undoStack().undo();
    EXPECT_EQ(list(), before);
    EXPECT_EQ(countSetting(), 2);
}

TEST_F(PictureListTest, InvalidEntriesGoButFilesThatVanishedStay)
{
    const QString gone = path("gone.png");
    setList({png("kept.png"), gone, path("folder")});
    QDir().mkpath(path("folder"));
    list().append(QVariantMap{{k::picturePageIndex, int(-1)}}); // no path at all

    pictures().removeInvalidFilesFromFileList();

    EXPECT_EQ(listed(), (QStringList{"kept.png", "gone.png"}));
    EXPECT_EQ(countSetting(), 2);
}

TEST_F(PictureListTest, FolderRunsFollowTheListOrder)
{
    setList({"/A/1.png", "/B/1.png", "/A/2.png", "/B/2.png", "/B/3.png"});
    pictures().initEnclosedFolderArray();
    const QVariantList &runs = pictures().enclosedFolderArray();
    ASSERT_EQ(runs.size(), 4);
    const int counts[] = {1, 1, 1, 2};
    const int firsts[] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        const QVariantMap run = runs.at(i).toMap();
        EXPECT_EQ(run.value(keys::folderList::folderPath).toString(), i % 2 ? "/B" : "/A");
        EXPECT_EQ(run.value(keys::folderList::fileCount).toInt(), counts[i]);
        EXPECT_EQ(run.value(keys::folderList::firstListRow).toInt(), firsts[i]);
    }
    EXPECT_EQ(pictures().getFolderListRowByFileListRow(4), 3);
    EXPECT_EQ(pictures().getFolderListRowByFileListRow(9), 0);
    EXPECT_EQ(pictures().folderRowsForFileRows({0, 3, 4}), (QList<int>{0, 3}));
}

TEST_F(PictureListTest, MovingRowsStaysInsideTheListAndTheFolderRun)
{
    // Two runs: /A rows 0-2, /B rows 3-4.
    const QStringList start = {"/A/0", "/A/1", "/A/2", "/B/3", "/B/4"};
    struct Case
    {
        const char *name;
        int listType;
        bool down;
        ListSelection selection;
        QStringList expected; // empty: refused with a beep
        QList<int> rows;
    };
    const Case cases[] = {
        {"files down", 0, true, {{0, 1}, {}}, {"/A/2", "/A/0", "/A/1", "/B/3", "/B/4"}, {1, 2}},
        {"files down across folders", 0, true, {{2}, {}}, {"/A/0", "/A/1", "/B/3", "/A/2", "/B/4"}, {3}},
        {"files down last row", 0, true, {{4}, {}}, {}, {}},
        {"files up", 0, false, {{2, 4}, {}}, {"/A/0", "/A/2", "/A/1", "/B/4", "/B/3"}, {1, 3}},
        {"files up first row", 0, false, {{0}, {}}, {}, {}},
        {"grid as files", 2, true, {{3}, {}}, {"/A/0", "/A/1", "/A/2", "/B/4", "/B/3"}, {4}},
        {"folders down in run", 1, true, {{0}, {0}}, {"/A/1", "/A/0", "/A/2", "/B/3", "/B/4"}, {1}},
        {"folders down end of run", 1, true, {{2}, {0}}, {}, {}},
        {"folders down without folder", 1, true, {{0}, {}}, {}, {}},
        {"folders up start of run", 1, false, {{3}, {1}}, {}, {}},
        {"folders up in run", 1, false, {{4}, {1}}, {"/A/0", "/A/1", "/A/2", "/B/4", "/B/3"}, {3}},
    };
    for (const Case &c : cases) {
        setList(start);
        pictures().setGlobal(c.listType, p::listType);
        pictures().setGlobal(int(1), p::fileListSortAttribute);
        pictures().setGlobal(int(7), p::folderListSortAttribute);
        const int beeps = user().count(FakeUserInteraction::Kind::Beep);
        const ListSelection result =
            c.down ? pictures().handleMoveRowsDown(c.selection) : pictures().handleMoveRowsUp(c.selection);
        QStringList order;
        for (const QVariant &entry : list())
            order.append(entry.toMap().value(k::filePath).toString());
        if (c.expected.isEmpty()) {
            EXPECT_EQ(user().count(FakeUserInteraction::Kind::Beep), beeps + 1) << c.name;
            EXPECT_EQ(order, start) << c.name;
            EXPECT_EQ(result, c.selection) << c.name;
            continue;
        }
        EXPECT_EQ(order, c.expected) << c.name;
        EXPECT_EQ(result.fileRows, c.rows) << c.name;
        EXPECT_EQ(selectedFlags(), c.rows) << c.name;
        EXPECT_EQ(pictures().intValue(p::fileListSortAttribute), 0) << c.name;
        EXPECT_EQ(pictures().intValue(p::folderListSortAttribute), c.listType == 1 ? 7 : 0) << c.name;
    }
    EXPECT_EQ(undoStack().count(), 0); // moving registers no undo step

    // The count setting only mirrors the list: a stale one moves nothing past the end.
    pictures().setGlobal(int(0), p::listType);
    globals().getPicturesValue().insert(p::fileListCount, int(99));
    const int beeps = user().count(FakeUserInteraction::Kind::Beep);
    pictures().handleMoveRowsDown({{4}, {}});
    EXPECT_EQ(user().count(FakeUserInteraction::Kind::Beep), beeps + 1);
    EXPECT_EQ(list().size(), 5);
}

TEST_F(PictureListTest, EntryWritesKeepTheRecordAndIgnoreStaleRows)
{
    setList({path("a.png"), path("b.png")});
    QVariantMap odd = list().at(1).toMap();
    odd.insert(QStringLiteral("strayKey"), 5);
    odd.remove(k::key_urlBookmarkFlowImage);
    list()[1] = odd;
    globals().clearSettingsChanged();

    pictures().setFolderFileListGlobal(int(3), k::picturePageIndex, 1);
    const QVariantMap written = list().at(1).toMap();
    EXPECT_FALSE(written.contains(QStringLiteral("strayKey")));
    EXPECT_FALSE(written.contains(k::key_urlBookmarkFlowImage));
    EXPECT_EQ(written.value(k::picturePageIndex), QVariant(int(3)));
    EXPECT_TRUE(globals().settingsChanged());

    const QVariantList before = list();
    pictures().setFolderFileListGlobal(int(3), k::picturePageIndex, 2);
    pictures().setFolderFileListGlobal(int(3), k::picturePageIndex, -1);
    pictures().forceReloadOfOneFileRecordInfo(path("a.png"), 5);
    EXPECT_EQ(list(), before);
}

TEST_F(PictureListTest, ManualPlacementTravelsAndOverflowIsCounted)
{
    setList({path("a.png"), path("b.png"), path("c.png")});
    pictures().setFolderFileListGlobal(int(0), k::picturePageIndex, 0);
    EXPECT_EQ(pictures().numberOfOverflownImages(), 2);

    const QVariantMap pageItem = {
        {k::pageItemKey_imageCustomOffsetX, 4.5f}, {k::pageItemKey_imageCustomScale, 150.0f},
        {k::pageItemKey_imageCustomHasHorFlip, true}, {k::pageItemKey_placementType, int(1)}};
    pictures().saveManualPlacementValuesForImageIndex(2, pageItem);
    const QVariantMap entry = list().at(2).toMap();
    EXPECT_TRUE(testing::variantsIdentical(entry.value(k::pageItemKey_imageCustomOffsetX), 4.5f));
    EXPECT_TRUE(testing::variantsIdentical(entry.value(k::pageItemKey_imageCustomScale), 150.0f));
    EXPECT_EQ(entry.value(k::pageItemKey_imageCustomHasHorFlip), QVariant(true));
    EXPECT_EQ(entry.value(k::pageItemKey_placementType), QVariant(int(0))); // not copied

    // Re-reading the file keeps the picture's own values.
    const QString file = png("c.png");
    pictures().forceReloadOfOneFileRecordInfo(file, 2);
    const QVariantMap reloaded = list().at(2).toMap();
    EXPECT_EQ(reloaded.value(k::pageItemKey_imageCustomScale), QVariant(150.0f));
    EXPECT_EQ(reloaded.value(k::fileSizeNumber).toLongLong(), QFileInfo(file).size());
}

} // namespace
} // namespace vellora::model
