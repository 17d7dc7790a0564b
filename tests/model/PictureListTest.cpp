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
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace vellora::model {
namespace {

namespace k = keys::fileList;
namespace p = keys::pictures;
namespace pref = keys::preferences;
using testing::FakeUserInteraction;

// GoogleTest builds a new fixture object for each test, so each one gets its own temporary folder,
// which QTemporaryDir deletes with its contents at the end. The helpers work at two levels: png()
// and text() write real files and return absolute paths, while setList() fills the list directly,
// for tests in which the files need not exist.
class PictureListTest : public testing::ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // A fatal failure raised during SetUp keeps GoogleTest from running the test body, so no
        // body goes on to build paths on a folder that could not be created.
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
        // The write may still sit in QFile's buffer at this point. The destructor closes and
        // flushes the file as the helper returns, so callers can read the complete contents
        // straight away.
        file.write(bytes);
        return target;
    }

    // This is a reference to the live list, not a snapshot. Tests that compare before and after
    // must copy it into a QVariantList of their own first, and some tests write through it to
    // plant odd entries.
    QVariantList &list() { return globals().getFolderFileListValue(); }
    // The count is a setting stored apart from the list, so the two can disagree. Tests check it
    // beside list().size() to show that a command updated both.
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
        // Rows come out in ascending order, which lets the result be compared directly with
        // ListSelection::fileRows. An entry without the flag yields an invalid variant, reads as
        // false and counts as not selected.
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
            // An added file is expected to arrive selected, so the flag is overwritten here. Tests
            // then start with no row selected, and any flag seen later was set by the call under
            // test.
            entry.insert(k::rowSelected, false);
            entries.append(entry);
        }
        globals().setFolderFileListValue(entries);
        // Storing the list and storing its count are separate writes. Without this one, a test
        // would start with a count left over from earlier and its later count checks would prove
        // little.
        pictures().setGlobal(int(entries.size()), p::fileListCount);
    }

    QTemporaryDir m_dir;
};

TEST_F(PictureListTest, NewEntryHoldsExactlyTheRecordWithItsKinds)
{
    const QString file = png(QStringLiteral("one.png"));
    pictures().addOneFile(file);

    ASSERT_EQ(list().size(), 1);
    const QVariantMap entry = list().first().toMap();
    // QVariantMap::keys() returns its keys in ascending order, so the record's own key list has to
    // be sorted before the two can be compared. Equality of the whole lists catches a surplus key
    // as well as a missing one.
    QStringList keys = fileListEntry::recordKeys();
    keys.sort();
    EXPECT_EQ(entry.keys(), keys);

    // Each literal is written with the type the entry should hold: 0.0f for the offsets, int(0)
    // for the angle, qlonglong for the size. QVariant's own == may convert between number types
    // and call 0 and 0.0f equal, so the comparison goes through variantsIdentical instead.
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
    // The kind text depends on the platform, so it is compared with what the platform function
    // says about the same file rather than with a fixed string. The two dates depend on when the
    // file was written, so only their type is checked.
    EXPECT_EQ(entry.value(k::fileKindString).toString(), platform::fileKind(file));
    EXPECT_EQ(entry.value(k::modifiedDate).typeId(), QMetaType::QDateTime);
    EXPECT_EQ(entry.value(k::creationDate).typeId(), QMetaType::QDateTime);

    EXPECT_EQ(countSetting(), 1);
    EXPECT_TRUE(globals().pageModelFlags().fileListChanged);
    EXPECT_TRUE(globals().pageModelFlags().autoAddPagesRequested);
}

TEST(FileListEntryTest, ParentPathsAndTheFolderRunsTheyMake)
{
    // One trailing slash is ignored before the cut, so "/a/b/" gives "/a" just as "/a/b.jpg" does.
    // Only one separator is removed at the cut, so "/a//b.jpg" keeps a slash and gives "/a/". A
    // root path is its own parent, and a bare name has an empty one. Both variants of the function
    // must agree on each row.
    const struct
    {
        const char *path;
        const char *parent;
    } cases[] = {{"/a/b.jpg", "/a"}, {"/b.jpg", "/"}, {"b.jpg", ""},        {"/a/b/", "/a"}, {"/", "/"},
                 {"//", "/"},        {"", ""},        {"/a//b.jpg", "/a/"}, {"a/b", "a"}};
    for (const auto &c : cases) {
        EXPECT_EQ(fileListEntry::parentPath(QString::fromLatin1(c.path)), QLatin1String(c.parent)) << c.path;
        EXPECT_EQ(fileListEntry::parentPathView(QString::fromLatin1(c.path)), QLatin1String(c.parent)) << c.path;
    }

    // A folder met again after another one starts a new run.
    QVariantList list;
    // The entries hold nothing but a path, so the runs must follow from the paths alone. Rows 0
    // and 1 form "/a:2@0", row 2 forms "/b:1@2", row 3 opens "/a:1@3" although /a was met before,
    // and the bare name gives a run with an empty folder, ":1@4".
    for (const char *path : {"/a/1.jpg", "/a/2.jpg", "/b/1.jpg", "/a/3.jpg", "1.jpg"})
        list.append(QVariantMap{{k::filePath, QString::fromLatin1(path)}});
    const QVariantList runs = folderRunsOf(list);
    QStringList described;
    for (const QVariant &run : runs) {
        const QVariantMap map = run.toMap();
        // Folder, file count and first row are folded into one string, so a single list comparison
        // covers the number of runs, their order and their contents.
        described.append(QStringLiteral("%1:%2@%3")
                             .arg(map.value(keys::folderList::folderPath).toString(),
                                  map.value(keys::folderList::fileCount).toString(),
                                  map.value(keys::folderList::firstListRow).toString()));
    }
    EXPECT_EQ(described, (QStringList{QStringLiteral("/a:2@0"), QStringLiteral("/b:1@2"), QStringLiteral("/a:1@3"),
                                      QStringLiteral(":1@4")}));
}

TEST(FileListEntryTest, WithRecordKeysDropsOnlyKeysOutsideTheRecord)
{
    const QVariantMap record =
        fileListEntry::createWith(QStringLiteral("/p/a.jpg"), {QStringLiteral("JPEG image"), {}, {}, 7});
    // A record with two keys missing shows that filtering only takes away: it must come back just
    // as incomplete, with no defaults filled in for the caption text or the path.
    QVariantMap partial = record;
    partial.remove(k::pageItemKey_captionText);
    partial.remove(k::filePath);
    // Unknown keys sorting before, between and after the record's.
    const QStringList strays = {QStringLiteral("AAA"), QStringLiteral("modifiedDatf"), QStringLiteral("zzz")};
    for (const QVariantMap &kept : {record, partial}) {
        // With no stray key present the map has to come back unchanged, types included. The loop
        // below then adds one stray at a time, so a failure names the position in the key order
        // that was mishandled.
        EXPECT_TRUE(testing::variantsIdentical(fileListEntry::withRecordKeys(kept), kept));
        for (const QString &stray : strays) {
            QVariantMap entry = kept;
            entry.insert(stray, 1);
            EXPECT_TRUE(testing::variantsIdentical(fileListEntry::withRecordKeys(entry), kept)) << stray.toStdString();
        }
    }
}

TEST(FileListEntryTest, AnEntryBuiltFromGivenFactsIsTheSameRecordAndReadsNoFile)
{
    // Nothing exists at this path, so the dates, kind and size checked below can only come from
    // the facts handed in, not from the file system.
    const QString nowhere = QStringLiteral("/no such folder/IMG_0001.JPG");
    const QDateTime modified(QDate(2026, 3, 14), QTime(9, 26, 53), Qt::UTC);
    const QDateTime created = modified.addDays(-2);
    // The value is widened before the shift, which is therefore done in 64 bits and gives
    // 5,368,709,120. Stored as an int, the size would not survive, and the typed comparison below
    // would show it.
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
        // These four values describe the file itself and were given explicitly above, while
        // create() finds its own for a path with no file. The remaining keys are defaults and must
        // match in value and type, so that both ways of building an entry stay interchangeable.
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
        // The three names are chosen for their order. Plain character order would put IMG_10
        // before IMG_2 and the lower-case img_3 last; comparing digits as numbers and ignoring
        // case gives 2, 3, 10.
        png(QStringLiteral("shots/IMG_10.png"));
        png(QStringLiteral("shots/IMG_2.png"));
        png(QStringLiteral("shots/img_3.png"));
        png(QStringLiteral("shots/.dot.png"));
        png(QStringLiteral("shots/secret.png"));
        // The name secret.png looks ordinary; it is hidden only because the folder's .hidden file
        // lists it, one name per line. The walk therefore has to read that file, whereas .dot.png
        // is hidden by its leading dot.
        text(QStringLiteral("shots/.hidden"), "secret.png\n");
        text(QStringLiteral("shots/notes.txt"));
        // The picture inside has a normal, visible name, so it stays out of the results only if
        // the walk treats the .app folder as a package and does not enter it, even with subfolders
        // switched on.
        png(QStringLiteral("shots/Bundle.app/inside.png"));
        png(QStringLiteral("shots/sub/b.png"));
        png(QStringLiteral("shots/sub/deeper/c.png"));
        // QFile::link takes the target first and the link's own path second. A walk that followed
        // this link would enter shots again through shots/sub/back, over and over; the second link
        // does the same one level deeper, pointing at its own folder.
        ASSERT_TRUE(QFile::link(path(QStringLiteral("shots")), path(QStringLiteral("shots/sub/back"))));
        ASSERT_TRUE(
            QFile::link(path(QStringLiteral("shots/sub/deeper")), path(QStringLiteral("shots/sub/deeper/self"))));
    }
};

TEST_F(FolderWalkTest, AddsVisiblePicturesInNameOrderAndEnds)
{
    struct Case
    {
        bool subfolders;
        int importType;
        QStringList expected;
    };
    // The first case also fixes the order between levels: a folder's own files come before those
    // of its subfolders. The last case accepts other file types, which adds notes.txt but still
    // leaves out the hidden files and the package.
    const Case cases[] = {
        {true,
         0,
         {QStringLiteral("shots/IMG_2.png"), QStringLiteral("shots/img_3.png"), QStringLiteral("shots/IMG_10.png"),
          QStringLiteral("shots/sub/b.png"), QStringLiteral("shots/sub/deeper/c.png")}},
        {false,
         0,
         {QStringLiteral("shots/IMG_2.png"), QStringLiteral("shots/img_3.png"), QStringLiteral("shots/IMG_10.png")}},
        {false,
         1,
         {QStringLiteral("shots/IMG_2.png"), QStringLiteral("shots/img_3.png"), QStringLiteral("shots/IMG_10.png"),
          QStringLiteral("shots/notes.txt")}},
    };
    for (const Case &c : cases) {
        // Only the list is emptied; the count setting keeps the previous case's value. Files still
        // listed would be taken as duplicates, and the count check at the end of the loop shows
        // that adding files overwrites the old number.
        globals().setFolderFileListValue({});
        preferences().setGlobal(c.subfolders, pref::list_includeSubfolders);
        preferences().setGlobal(c.importType, pref::list_documentListImportType);
        pictures().addFilesInFolder(path(QStringLiteral("shots")));
        EXPECT_EQ(listed(), c.expected) << "subfolders " << c.subfolders << ", import type " << c.importType;
        EXPECT_EQ(countSetting(), c.expected.size());
    }
}

// Special files: a pipe that nobody writes to would stop a reader for good.
TEST_F(PictureListTest, PipesInAFolderAreNeverOpened)
{
    png(QStringLiteral("pipes/a.png"));
    // The walk looks for a .hidden file in the folder and reads names from it. With a pipe in its
    // place, opening it for reading would block until a writer appeared, so a mistake here shows
    // up as a hanging test, not as a failed expectation.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipes/.hidden"))).constData(), 0600), 0);
    // This pipe has a picture's name, so a check of its contents to find out the type would block
    // in the same way.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipes/stream.png"))).constData(), 0600), 0);
    for (const int importType : {0, 1}) {
        globals().setFolderFileListValue({});
        preferences().setGlobal(importType, pref::list_documentListImportType);
        pictures().addFilesInFolder(path(QStringLiteral("pipes")));
        const QStringList names = listed();
        EXPECT_TRUE(names.contains(QStringLiteral("pipes/a.png"))) << importType;
        // Only the pictures-only setting fixes the exact result, with the pipe left out. For
        // import type 1 the test asks no more than that the call returns and that the real picture
        // is listed.
        if (importType == 0) {
            EXPECT_EQ(names, QStringList{QStringLiteral("pipes/a.png")});
        }
    }
}

TEST_F(FolderWalkTest, DroppedPathsSkipPackagesAndMissingPathsAndSelectWhatTheyList)
{
    preferences().setGlobal(false, pref::list_includeSubfolders);
    // The first path lies in the folder dropped below and the second belongs to no file, which
    // setList allows. Together they show that a file met again keeps its row, and that unrelated
    // rows stay where they are.
    setList({path(QStringLiteral("shots/IMG_10.png")), path(QStringLiteral("elsewhere.png"))});
    const QString single = png(QStringLiteral("single.png"));

    const ListSelection selection = pictures().importFlowImagesFromFilePaths({path(QStringLiteral("shots/Bundle.app")),
                                                                              path(QStringLiteral("missing.png")),
                                                                              path(QStringLiteral("shots")), single});

    // Manual order: what was listed stays first, the rest follows in the order added.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("shots/IMG_10.png"), QStringLiteral("elsewhere.png"),
                                     QStringLiteral("shots/IMG_2.png"), QStringLiteral("shots/img_3.png"),
                                     QStringLiteral("single.png")}));
    // Row 0 is IMG_10.png, already listed but met again in the dropped folder, so it is selected
    // too. Row 1 was not part of the drop and is left out. Rows 2 and 3 come from the folder and
    // row 4 is the single file; the package and the missing path add nothing.
    EXPECT_EQ(selection.fileRows, (QList<int>{0, 2, 3, 4}));
    EXPECT_EQ(selectedFlags(), selection.fileRows);
    EXPECT_EQ(countSetting(), 5);
    EXPECT_TRUE(globals().pageModelFlags().fileListChanged); // the next refresh flows them
    EXPECT_EQ(undoStack().count(), 1);
    EXPECT_EQ(undoStack().undoText(), QStringLiteral("File List Change"));
    // QUndoStack takes a new limit only while it is empty, so the limit has to be in place before
    // the first step is pushed.
    EXPECT_EQ(undoStack().undoLimit(), 50);
    // QUndoStack::push calls redo() on the command at once. The list already holds the new entries
    // by then, so that first call must not apply them again or send a list notification.
    EXPECT_EQ(events.count(ListChange::Entries), 0); // pushing ran no redo

    // A copy of the whole entries, selection flags included. Redo is compared with this and not
    // just with the paths.
    const QVariantList added = list();
    undoStack().undo();
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("shots/IMG_10.png"), QStringLiteral("elsewhere.png")}));
    EXPECT_EQ(countSetting(), 2);
    undoStack().redo();
    EXPECT_EQ(list(), added);
    EXPECT_EQ(countSetting(), 5);
}

// Names that are not UTF-8 cannot be held as text (nor stored in a document): such
// files are left out, and the user is told which, whether met in a folder or given.
TEST_F(PictureListTest, FilesWhoseNamesAreNotTextAreLeftOutAndNamed)
{
    png(QStringLiteral("mixed/a.png"));
    png(QStringLiteral("mixed/b.png"));
    png(QStringLiteral("plain/c.png"));
    const QByteArray folder = QFile::encodeName(path(QStringLiteral("mixed")));
    // The names are built and opened as raw bytes, because a QString cannot carry them unchanged.
    // O_EXCL makes the open fail if the name already exists. The assertion leaves only the lambda,
    // but it still marks the test as failed.
    const auto rawFile = [](const QByteArray &target) {
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0) << target.toStdString();
        ::close(fd);
    };
    // The byte E9 would have to start a multi-byte sequence in UTF-8, and the dot after it cannot
    // continue one, so the name is invalid. The dot also ends the hex escape, which would
    // otherwise take in further hex digits; the "r" does the same in the folder name below.
    rawFile(folder + "/caf\xe9.png");
    rawFile(folder + "/.h\xe9.png"); // hidden: passed over as any hidden file
    ASSERT_EQ(::mkdir((folder + "/d\xfcr").constData(), 0700), 0);
    rawFile(folder + "/d\xfcr/inside.png");
    // The user is shown the name as far as it can be decoded, with U+FFFD in place of the bad
    // byte. A folder is named with a slash at its end, which tells it apart from a file.
    const QString undecodable = QString::fromUtf8("caf\uFFFD.png");
    const QString undecodableFolder = QString::fromUtf8("d\uFFFDr/");

    struct Case
    {
        const char *name;
        QStringList given;
        bool subfolders;
        QStringList added;
        QStringList toldOf; // empty: no word
    };
    // Without subfolders the undecodable folder would not have been entered anyway, so only the
    // file is reported. The third case hands in a name that was already decoded with loss, and the
    // valid folder given beside it must still be added.
    const Case cases[] = {
        {"folder with subfolders",
         {path(QStringLiteral("mixed"))},
         true,
         {QStringLiteral("mixed/a.png"), QStringLiteral("mixed/b.png")},
         {undecodable, undecodableFolder}},
        {"folder without subfolders",
         {path(QStringLiteral("mixed"))},
         false,
         {QStringLiteral("mixed/a.png"), QStringLiteral("mixed/b.png")},
         {undecodable}},
        {"chosen or dropped file",
         {QFile::decodeName(folder + "/caf\xe9.png"), path(QStringLiteral("plain"))},
         true,
         {QStringLiteral("plain/c.png")},
         {undecodable}},
        {"plain folder", {path(QStringLiteral("plain"))}, true, {QStringLiteral("plain/c.png")}, {}},
    };
    for (const Case &c : cases) {
        globals().setFolderFileListValue({});
        preferences().setGlobal(c.subfolders, pref::list_includeSubfolders);
        // The fake keeps its records across cases, so each case compares with the number it
        // started from. One import may raise the count by one at most: two names left out share a
        // single message.
        const int sheets = user().count(FakeUserInteraction::Kind::AlertSheet);
        pictures().importFlowImagesFromFilePaths(c.given);
        EXPECT_EQ(listed(), c.added) << c.name;
        if (c.toldOf.isEmpty()) {
            EXPECT_EQ(user().count(FakeUserInteraction::Kind::AlertSheet), sheets) << c.name;
            continue;
        }
        ASSERT_EQ(user().count(FakeUserInteraction::Kind::AlertSheet), sheets + 1) << c.name;
        const QString message = user().last(FakeUserInteraction::Kind::AlertSheet)->message;
        EXPECT_TRUE(message.contains(QStringLiteral("not valid UTF-8"))) << message.toStdString();
        for (const QString &name : c.toldOf)
            EXPECT_TRUE(message.contains(name)) << c.name << ": " << message.toStdString();
        // The hidden file also has an undecodable name, but it would not have been added in any
        // case, so naming it would only confuse the user.
        EXPECT_FALSE(message.contains(QStringLiteral(".h\uFFFD"))) << message.toStdString();
    }
    // Names no QString reaches are removed by their bytes, or the temporary folder stays.
    for (const QByteArray name : {"/d\xfcr/inside.png", "/.h\xe9.png", "/caf\xe9.png"})
        ::unlink((folder + name).constData());
    ::rmdir((folder + "/d\xfcr").constData());
}

// Two spellings of one file make one entry, whichever way they come in; a link is
// never followed, so ".." after a link stays (it leads where the link's target is).
TEST_F(PictureListTest, PathsAreCleanedAsTheyEnterTheList)
{
    const QString picture = png(QStringLiteral("x/a.png"));
    png(QStringLiteral("x/sub/b.png"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("x/sub")), path(QStringLiteral("link"))));
    const QString root = m_dir.path();
    // Going back through the real folder x/sub can be worked out on the text. Through the link it
    // cannot: /link/../a.png leads to x/a.png on disk, while removing the ".." from the text would
    // give a.png in the root folder. In the last row, ".." at the top of the file system stays at
    // the top.
    const struct
    {
        QString given;
        QString clean;
    } cases[] = {
        {root + QStringLiteral("/x//a.png"), picture},
        {root + QStringLiteral("/x/./a.png"), picture},
        {root + QStringLiteral("/x/sub/../a.png"), picture},
        {root + QStringLiteral("//x/a.png/"), picture},
        {root + QStringLiteral("/x/sub/../../x/a.png"), picture},
        {root + QStringLiteral("/link/../a.png"), root + QStringLiteral("/link/../a.png")},
        {root + QStringLiteral("/link/b.png"), root + QStringLiteral("/link/b.png")},
        {QStringLiteral("/../") + root.mid(1) + QStringLiteral("/x/a.png"), picture},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Pictures::cleanPicturePath(c.given), c.clean) << qPrintable(c.given);

    // Dropped or chosen paths, folders, single files and inserted files.
    pictures().importFlowImagesFromFilePaths({root + QStringLiteral("/x//a.png"), root + QStringLiteral("/x/./a.png"),
                                              root + QStringLiteral("/x/sub/../a.png")});
    EXPECT_EQ(listed(), QStringList{QStringLiteral("x/a.png")});
    globals().setFolderFileListValue({});
    preferences().setGlobal(true, pref::list_includeSubfolders);
    // The folder itself is given in an unclean form, and the paths built from it must come out
    // clean. The two calls that follow name files the folder has already supplied, so they add
    // nothing, and the insertion at row 0 does not move b.png.
    pictures().addFilesInFolder(root + QStringLiteral("/x/./"));
    pictures().addOneFile(root + QStringLiteral("//x/a.png"));
    pictures().insertOneFile(root + QStringLiteral("/x/sub/./b.png"), 0);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("x/a.png"), QStringLiteral("x/sub/b.png")}));
    // listed() cannot show a doubled slash, because QDir::relativeFilePath cleans the path it is
    // given. The stored text has to be looked at directly.
    for (const QVariant &entry : list())
        EXPECT_FALSE(entry.toMap().value(k::filePath).toString().contains(QStringLiteral("//")));
    // The question is asked with an unclean spelling as well, so the lookup must clean its
    // argument before comparing it.
    EXPECT_TRUE(pictures().fileIsAlreadyInList(root + QStringLiteral("/x/sub/../a.png")));

    // A document's list as it is opened.
    QVariantList stored{
        QVariantMap{{k::filePath, QString(root + QStringLiteral("/x//sub/./b.png"))}, {k::fileSizeNumber, 9}},
        QVariantMap{{k::filePath, picture}}};
    // The list is changed in place. Only the paths may change: the size of 9 stored beside the
    // first one has to survive, and the second, already clean, stays as it is.
    Pictures::cleanFileListPaths(stored);
    EXPECT_EQ(stored.at(0).toMap().value(k::filePath).toString(), root + QStringLiteral("/x/sub/b.png"));
    EXPECT_EQ(stored.at(0).toMap().value(k::fileSizeNumber), QVariant(9));
    EXPECT_EQ(stored.at(1).toMap().value(k::filePath).toString(), picture);
}

TEST_F(PictureListTest, AddFilesAddsTheChosenFilesAndFoldersAsOneUndoableStep)
{
    // The file 2.png is written before 1.png, so finding 1 before 2 in the list shows ordering by
    // name and not by creation.
    png(QStringLiteral("picked/2.png"));
    png(QStringLiteral("picked/1.png"));
    const QString other = png(QStringLiteral("other.png"));
    const QString already = png(QStringLiteral("already.png"));
    pictures().importFlowImagesFromFilePaths({other, already}); // an earlier step; both rows selected
    ASSERT_EQ(undoStack().count(), 1);
    events.clear();
    // The answer to the file chooser has to be queued before the action runs, since the action
    // asks for it during the call. It mixes a folder, a missing path, a file already listed and a
    // new one.
    user().chosenFiles.enqueue({path(QStringLiteral("picked")), path(QStringLiteral("missing.png")), already,
                                png(QStringLiteral("single.png"))});

    const std::optional<ListSelection> selection = pictures().addFilesButtonAction();

    ASSERT_TRUE(selection.has_value());
    EXPECT_EQ(listed(),
              (QStringList{QStringLiteral("other.png"), QStringLiteral("already.png"), QStringLiteral("picked/1.png"),
                           QStringLiteral("picked/2.png"), QStringLiteral("single.png")}));
    // The rows chosen now, the listed one included; the other row is no longer selected.
    EXPECT_EQ(selection->fileRows, (QList<int>{1, 2, 3, 4}));
    // The five rows form three folder runs: the temporary folder at rows 0 and 1, picked at rows 2
    // and 3, and the temporary folder again at row 4. Each run holds at least one chosen row, so
    // all three are selected.
    EXPECT_EQ(selection->folderRows, (QList<int>{0, 1, 2}));
    EXPECT_EQ(selectedFlags(), selection->fileRows);
    EXPECT_EQ(countSetting(), 5);
    ASSERT_NE(user().last(FakeUserInteraction::Kind::ChooseFiles), nullptr);
    EXPECT_EQ(user().last(FakeUserInteraction::Kind::ChooseFiles)->message,
              QStringLiteral("Choose files and/or folders. Use Shift or Ctrl for multiple selections:"));
    // The list is sorted and shown before the chooser opens.
    EXPECT_EQ(events.order.value(0), QStringLiteral("list Entries|Order"));
    EXPECT_TRUE(globals().pageModelFlags().fileListChanged);

    ASSERT_EQ(undoStack().count(), 1); // the earlier step went with the emptied stack
    EXPECT_EQ(undoStack().undoText(), QStringLiteral("File List Change"));
    // Undo leads back to the two files listed when the action began, not to the empty list before
    // the first import, because that step is no longer on the stack.
    undoStack().undo();
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("other.png"), QStringLiteral("already.png")}));
    EXPECT_EQ(countSetting(), 2);
}

TEST_F(PictureListTest, CancellingAddFilesOnlyDeselectsTheRows)
{
    pictures().importFlowImagesFromFilePaths({png(QStringLiteral("a.png"))}); // an earlier step; the row selected
    ASSERT_EQ(selectedFlags(), QList<int>{0});
    // The import above raised the flags and sent notifications. Both are reset so that the checks
    // below see only what the cancelled action did.
    globals().pageModelFlags() = {};
    events.clear();

    // No files were queued for the chooser, which stands for the user cancelling. The empty
    // optional lets a caller tell this apart from a selection that merely contains no rows.
    EXPECT_FALSE(pictures().addFilesButtonAction().has_value());

    EXPECT_EQ(user().count(FakeUserInteraction::Kind::ChooseFiles), 1);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("a.png")});
    EXPECT_TRUE(selectedFlags().isEmpty());
    EXPECT_EQ(events.order, QStringList{QStringLiteral("list Entries|Order")});
    EXPECT_FALSE(globals().pageModelFlags().fileListChanged);
    EXPECT_EQ(undoStack().count(), 1); // the stack is emptied only when files were chosen
}

TEST_F(PictureListTest, ImportTypeDecidesWhetherOtherFilesAreAccepted)
{
    const QString notes = text(QStringLiteral("notes.txt"));
    struct Case
    {
        int importType;
        int entries;
        bool flagged;
    };
    // Type 0 takes pictures only and refuses the text file without raising the changed flag; types
    // 1 and 2 both accept it. The flags are cleared in each round, or the flag from an accepted
    // file would carry over.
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
    const QString file = png(QStringLiteral("a.png"));
    // The file sits at row 1 and not at row 0, so the selection check shows that its own entry was
    // found, and not simply the first one.
    setList({png(QStringLiteral("first.png")), file});
    globals().pageModelFlags() = {};

    pictures().addOneFile(file);

    EXPECT_EQ(list().size(), 2);
    EXPECT_EQ(selectedFlags(), QList<int>{1});
    // The flag goes up although no entry was added, so callers cannot take it as proof that the
    // list grew.
    EXPECT_TRUE(globals().pageModelFlags().fileListChanged);
    EXPECT_TRUE(pictures().fileIsAlreadyInList(file));
    EXPECT_FALSE(pictures().fileIsAlreadyInList(path(QStringLiteral("other.png"))));
}

TEST_F(PictureListTest, InsertingOutsideTheListAppends)
{
    struct Case
    {
        qsizetype index;
        QStringList expected;
    };
    // Index 2 equals the size of the list and is an ordinary append. Indexes 3 and -1 lie outside
    // it and also append, so an index out of range neither fails nor loses the file.
    const Case cases[] = {
        {0, {QStringLiteral("new.png"), QStringLiteral("a.png"), QStringLiteral("b.png")}},
        {1, {QStringLiteral("a.png"), QStringLiteral("new.png"), QStringLiteral("b.png")}},
        {2, {QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("new.png")}},
        {3, {QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("new.png")}},
        {-1, {QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("new.png")}},
    };
    const QString added = text(QStringLiteral("new.png"), "not even a picture"); // inserting tests no type
    for (const Case &c : cases) {
        setList({path(QStringLiteral("a.png")), path(QStringLiteral("b.png"))});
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

    // The rows are out of order and one does not exist. Removing row 2 first would shift the old
    // row 5 to row 4, so the command must allow for that; the check that both p2 and p5 are gone
    // depends on it. Row 99 is ignored.
    const ListSelection left = pictures().removeSelectedFilesAction({{5, 2, 99}, {}});

    EXPECT_TRUE(left.fileRows.isEmpty());
    EXPECT_EQ(list().size(), 8);
    EXPECT_EQ(countSetting(), 8);
    EXPECT_FALSE(listed().contains(QStringLiteral("p2.png")) || listed().contains(QStringLiteral("p5.png")));
    EXPECT_TRUE(selectedFlags().isEmpty());
    EXPECT_TRUE(globals().pageModelFlags().fileListChanged);
    EXPECT_GE(events.count(PageChange::ItemSelection), 1); // the frames' selection is emptied
    const QVariantList after = list();

    ASSERT_EQ(undoStack().count(), 1);
    undoStack().undo();
    // Whole entries are compared, so undo has to restore the two files at their old rows with all
    // their values, not just bring back their paths.
    EXPECT_EQ(list(), before);
    EXPECT_EQ(countSetting(), 10);
    EXPECT_GE(events.count(ListChange::Entries), 1);
    undoStack().redo();
    EXPECT_EQ(list(), after);
    EXPECT_EQ(countSetting(), 8);
}

TEST_F(PictureListTest, RedoBringsBackTheListAsItWasBeforeTheUndo)
{
    pictures().importFlowImagesFromFilePaths(
        {png(QStringLiteral("c.png")), png(QStringLiteral("a.png")), png(QStringLiteral("b.png"))});
    ASSERT_EQ(listed(), (QStringList{QStringLiteral("c.png"), QStringLiteral("a.png"), QStringLiteral("b.png")}));
    // Sorting and moving register no step of their own.
    pictures().handleSortMenuSelection(3, {}); // by file name
    // Sorting by name gives a, b, c; moving row 0 down by one gives b, a, c. The undo step on the
    // stack still dates from the import, so it knows nothing of this order when it is made.
    pictures().handleMoveRowsDown({{0}, {}});
    const QVariantList beforeUndo = list();
    ASSERT_EQ(listed(), (QStringList{QStringLiteral("b.png"), QStringLiteral("a.png"), QStringLiteral("c.png")}));

    undoStack().undo();
    EXPECT_TRUE(list().isEmpty());
    // Undo drops the sorting and the move along with the import. For redo to bring back b, a, c
    // rather than the imported c, a, b, the step must keep the list as it stands at the moment of
    // the undo.
    undoStack().redo();
    EXPECT_EQ(list(), beforeUndo);
    EXPECT_EQ(countSetting(), 3);
    undoStack().undo();
    EXPECT_TRUE(list().isEmpty());
    EXPECT_EQ(countSetting(), 0);
}

TEST_F(PictureListTest, CommandsWithoutSelectionBeepAndChangeNothing)
{
    setList({path(QStringLiteral("a/1.png")), path(QStringLiteral("a/2.png"))});
    const QVariantList before = list();
    // The list has two rows in one folder, so file row 7 and folder row 4 match nothing. The
    // selection is returned unchanged, stale rows included, and each refused command beeps exactly
    // once.
    const ListSelection none{{7}, {4}}; // rows outside the list count as none
    struct Case
    {
        const char *name;
        std::function<ListSelection()> run;
    };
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
    png(QStringLiteral("A/1.png"));
    png(QStringLiteral("A/2.png"));
    png(QStringLiteral("B/1.png"));
    pictures().importFlowImagesFromFilePaths({path(QStringLiteral("A"))});
    pictures().importFlowImagesFromFilePaths({path(QStringLiteral("B"))});
    const QVariantList withBoth = list();

    // The folder runs are kept in an array of their own, built on request from the current list.
    // Folder rows are indexes into it: here row 0 is A and row 1 is B.
    pictures().initEnclosedFolderArray();
    ASSERT_EQ(pictures().enclosedFolderArray().size(), 2);
    pictures().removeSelectedFolders({{}, {1}});
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("A/1.png"), QStringLiteral("A/2.png")}));
    EXPECT_EQ(countSetting(), 2);

    // Two imports and a removal have run, yet only one step is left. Each of these commands
    // replaces the step before it, so undo reaches back exactly one command.
    ASSERT_EQ(undoStack().count(), 1);
    undoStack().undo();
    EXPECT_EQ(list(), withBoth);
    EXPECT_EQ(countSetting(), 3);

    // Redo removes B again, so removing all folders starts from A alone. That is why the last undo
    // brings back the two files of A and not all three. The notification count covers the whole
    // test, as the events are not cleared on the way.
    undoStack().redo();
    pictures().removeAllFolders();
    EXPECT_TRUE(list().isEmpty());
    EXPECT_EQ(countSetting(), 0);
    EXPECT_EQ(events.count(ListChange::Thumbnails), 1);
    undoStack().undo();
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("A/1.png"), QStringLiteral("A/2.png")}));
}

TEST_F(PictureListTest, RemoveAllAndUndoRestoresTheListAndItsCount)
{
    setList({path(QStringLiteral("x.png")), path(QStringLiteral("y.png"))});
    const QVariantList before = list();
    // Set to true beforehand so that the false expected below can only come from removing all
    // files.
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
    const QString gone = path(QStringLiteral("gone.png"));
    // Three kinds of entry are mixed here: an existing picture, a path with no file behind it, and
    // a path that becomes a folder on the next line. The folder goes and the missing file stays,
    // so absence alone does not make an entry invalid.
    setList({png(QStringLiteral("kept.png")), gone, path(QStringLiteral("folder"))});
    QDir().mkpath(path(QStringLiteral("folder")));
    // This goes straight into the live list and leaves the count setting at 3 while the list holds
    // 4 entries. The expected count of 2 must therefore come from the entries that remain, not
    // from subtracting the removed ones from the old number.
    list().append(QVariantMap{{k::picturePageIndex, int(-1)}}); // no path at all

    pictures().removeInvalidFilesFromFileList();

    EXPECT_EQ(listed(), (QStringList{QStringLiteral("kept.png"), QStringLiteral("gone.png")}));
    EXPECT_EQ(countSetting(), 2);
}

TEST_F(PictureListTest, FolderRunsFollowTheListOrder)
{
    setList({QStringLiteral("/A/1.png"), QStringLiteral("/B/1.png"), QStringLiteral("/A/2.png"),
             QStringLiteral("/B/2.png"), QStringLiteral("/B/3.png")});
    pictures().initEnclosedFolderArray();
    const QVariantList &runs = pictures().enclosedFolderArray();
    ASSERT_EQ(runs.size(), 4);
    // Folders A, B and A again make one-file runs at rows 0, 1 and 2, and the two neighbouring B
    // files at rows 3 and 4 share the fourth run. The same folder can thus appear several times,
    // so its path alone does not identify a run.
    const int counts[] = {1, 1, 1, 2};
    const int firsts[] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        const QVariantMap run = runs.at(i).toMap();
        EXPECT_EQ(run.value(keys::folderList::folderPath).toString(),
                  i % 2 ? QStringLiteral("/B") : QStringLiteral("/A"));
        EXPECT_EQ(run.value(keys::folderList::fileCount).toInt(), counts[i]);
        EXPECT_EQ(run.value(keys::folderList::firstListRow).toInt(), firsts[i]);
    }
    EXPECT_EQ(pictures().getFolderListRowByFileListRow(4), 3);
    // A row beyond the list maps to run 0, which is also the correct answer for row 0. A caller
    // that needs to tell the two apart must check the row first.
    EXPECT_EQ(pictures().getFolderListRowByFileListRow(9), 0);
    // Rows 3 and 4 belong to the same run, so that run is reported once.
    EXPECT_EQ(pictures().folderRowsForFileRows({0, 3, 4}), (QList<int>{0, 3}));
}

TEST_F(PictureListTest, MovingRowsStaysInsideTheListAndTheFolderRun)
{
    // Two runs: /A rows 0-2, /B rows 3-4.
    const QStringList start = {QStringLiteral("/A/0"), QStringLiteral("/A/1"), QStringLiteral("/A/2"),
                               QStringLiteral("/B/3"), QStringLiteral("/B/4")};
    struct Case
    {
        const char *name;
        int listType;
        bool down;
        ListSelection selection;
        QStringList expected; // empty: refused with a beep
        QList<int> rows;
    };
    // For "files down", rows 0 and 1 move as a block and /A/2 passes above them; moving row 0
    // first would only swap the two with each other. List type 1 adds two limits: a folder must be
    // selected, and a file may not leave its run. So row 2, the end of /A, is refused there but
    // crosses into /B under type 0.
    const Case cases[] = {
        {"files down",
         0,
         true,
         {{0, 1}, {}},
         {QStringLiteral("/A/2"), QStringLiteral("/A/0"), QStringLiteral("/A/1"), QStringLiteral("/B/3"),
          QStringLiteral("/B/4")},
         {1, 2}},
        {"files down across folders",
         0,
         true,
         {{2}, {}},
         {QStringLiteral("/A/0"), QStringLiteral("/A/1"), QStringLiteral("/B/3"), QStringLiteral("/A/2"),
          QStringLiteral("/B/4")},
         {3}},
        {"files down last row", 0, true, {{4}, {}}, {}, {}},
        {"files up",
         0,
         false,
         {{2, 4}, {}},
         {QStringLiteral("/A/0"), QStringLiteral("/A/2"), QStringLiteral("/A/1"), QStringLiteral("/B/4"),
          QStringLiteral("/B/3")},
         {1, 3}},
        {"files up first row", 0, false, {{0}, {}}, {}, {}},
        {"grid as files",
         2,
         true,
         {{3}, {}},
         {QStringLiteral("/A/0"), QStringLiteral("/A/1"), QStringLiteral("/A/2"), QStringLiteral("/B/4"),
          QStringLiteral("/B/3")},
         {4}},
        {"folders down in run",
         1,
         true,
         {{0}, {0}},
         {QStringLiteral("/A/1"), QStringLiteral("/A/0"), QStringLiteral("/A/2"), QStringLiteral("/B/3"),
          QStringLiteral("/B/4")},
         {1}},
        {"folders down end of run", 1, true, {{2}, {0}}, {}, {}},
        {"folders down without folder", 1, true, {{0}, {}}, {}, {}},
        {"folders up start of run", 1, false, {{3}, {1}}, {}, {}},
        {"folders up in run",
         1,
         false,
         {{4}, {1}},
         {QStringLiteral("/A/0"), QStringLiteral("/A/1"), QStringLiteral("/A/2"), QStringLiteral("/B/4"),
          QStringLiteral("/B/3")},
         {3}},
    };
    for (const Case &c : cases) {
        setList(start);
        pictures().setGlobal(c.listType, p::listType);
        // Values other than 0 are set so that the reset to manual order can be seen. A successful
        // move clears the file sorting. The folder sorting is cleared too, except under list type
        // 1, where it must still be 7.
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
    // The last case left list type 1, so type 0 is set first; otherwise the missing folder would
    // cause the beep. The wrong count is then written straight into the settings. Row 4 is the
    // last of five, and a command that trusted the 99 would try to swap it with a row that does
    // not exist.
    globals().getPicturesValue().insert(p::fileListCount, int(99));
    const int beeps = user().count(FakeUserInteraction::Kind::Beep);
    pictures().handleMoveRowsDown({{4}, {}});
    EXPECT_EQ(user().count(FakeUserInteraction::Kind::Beep), beeps + 1);
    EXPECT_EQ(list().size(), 5);
}

TEST_F(PictureListTest, EntryWritesKeepTheRecordAndIgnoreStaleRows)
{
    setList({path(QStringLiteral("a.png")), path(QStringLiteral("b.png"))});
    QVariantMap odd = list().at(1).toMap();
    // The entry is made irregular both ways, with one key too many and one too few. A write must
    // drop the stray key but not restore the missing one, so setting one value does not quietly
    // fill in others.
    odd.insert(QStringLiteral("strayKey"), 5);
    odd.remove(k::key_urlBookmarkFlowImage);
    list()[1] = odd;
    // Cleared after the direct edits above, so the flag checked further down can only come from
    // the write under test.
    globals().clearSettingsChanged();

    pictures().setFolderFileListGlobal(int(3), k::picturePageIndex, 1);
    const QVariantMap written = list().at(1).toMap();
    EXPECT_FALSE(written.contains(QStringLiteral("strayKey")));
    EXPECT_FALSE(written.contains(k::key_urlBookmarkFlowImage));
    EXPECT_EQ(written.value(k::picturePageIndex), QVariant(int(3)));
    EXPECT_TRUE(globals().settingsChanged());

    const QVariantList before = list();
    // Row 2 is just past the end, row -1 just before the start, and the reload asks for row 5. All
    // three must leave the list untouched, since callers may hold row numbers from before the list
    // shrank.
    pictures().setFolderFileListGlobal(int(3), k::picturePageIndex, 2);
    pictures().setFolderFileListGlobal(int(3), k::picturePageIndex, -1);
    pictures().forceReloadOfOneFileRecordInfo(path(QStringLiteral("a.png")), 5);
    EXPECT_EQ(list(), before);
}

TEST_F(PictureListTest, ManualPlacementTravelsAndOverflowIsCounted)
{
    setList({path(QStringLiteral("a.png")), path(QStringLiteral("b.png")), path(QStringLiteral("c.png"))});
    // Giving the first picture page index 0 makes it the only placed one. The other two still have
    // the -1 of a new entry, which is what counts as overflown, so the result is 2.
    pictures().setFolderFileListGlobal(int(0), k::picturePageIndex, 0);
    EXPECT_EQ(pictures().numberOfOverflownImages(), 2);

    const QVariantMap pageItem = {{k::pageItemKey_imageCustomOffsetX, 4.5f},
                                  {k::pageItemKey_imageCustomScale, 150.0f},
                                  {k::pageItemKey_imageCustomHasHorFlip, true},
                                  {k::pageItemKey_placementType, int(1)}};
    // The offset, scale and flip are copied from the page item into the entry at row 2. The
    // placement type is given as 1 but must stay 0 there, so the item is not merged as a whole.
    pictures().saveManualPlacementValuesForImageIndex(2, pageItem);
    const QVariantMap entry = list().at(2).toMap();
    EXPECT_TRUE(testing::variantsIdentical(entry.value(k::pageItemKey_imageCustomOffsetX), 4.5f));
    EXPECT_TRUE(testing::variantsIdentical(entry.value(k::pageItemKey_imageCustomScale), 150.0f));
    EXPECT_EQ(entry.value(k::pageItemKey_imageCustomHasHorFlip), QVariant(true));
    EXPECT_EQ(entry.value(k::pageItemKey_placementType), QVariant(int(0))); // not copied

    // Re-reading the file keeps the picture's own values.
    const QString file = png(QStringLiteral("c.png"));
    pictures().forceReloadOfOneFileRecordInfo(file, 2);
    const QVariantMap reloaded = list().at(2).toMap();
    EXPECT_EQ(reloaded.value(k::pageItemKey_imageCustomScale), QVariant(150.0f));
    EXPECT_EQ(reloaded.value(k::fileSizeNumber).toLongLong(), QFileInfo(file).size());
}

} // namespace
} // namespace vellora::model
