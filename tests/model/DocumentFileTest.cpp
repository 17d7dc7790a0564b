// Document files read from disk: the checks in order, repairs of older and damaged files,
// and the template form.
#include "support/FileSizeLimit.h"
#include "support/ModelFixture.h"
#include "support/VariantCompare.h"

#include "model/AppDocuments.h"
#include "model/DocumentFile.h"
#include "model/FileListEntry.h"
#include "model/PageModel.h"
#include "model/keys/AreaNames.h"
#include "model/keys/DocumentFileKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PageInfoKeys.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PicturesKeys.h"
#include "platform/KeyedArchive.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>

namespace vellora::model {
namespace {

namespace area = keys::area;
namespace item = keys::pageItem;

// Each test gets a temporary folder of its own beside the model state that ModelTest sets up. A
// test takes the default document, changes it, turns it into bytes with archived() and reads those
// with readDocumentBytes(), or puts bytes on disk with writeBytes() and reads them through
// readDocumentFile().
class DocumentFileTest : public testing::ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs with
        // paths into a folder that was not created.
        ASSERT_TRUE(m_dir.isValid());
    }

    // The whole-document dictionary of the defaults.
    QVariantMap defaultDocument() { return appDocuments().dictionaryForEntireDocument(); }

    // Returns the path of the file written. Truncate replaces earlier contents, so calls with the
    // default name reuse one file, and the local QFile closes on return, which flushes the bytes
    // before the caller reads the path.
    QString writeBytes(const QByteArray &bytes, const QString &name = QStringLiteral("file.vldoc"))
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // EXPECT_TRUE is used because the ASSERT macros need a function returning void. A failed
    // encoding therefore marks the test as failed and hands back empty bytes instead of stopping
    // here.
    QByteArray archived(const QVariant &root)
    {
        const auto bytes = platform::encodeKeyedArchive(root);
        EXPECT_TRUE(bytes.ok());
        return bytes.ok() ? bytes.value() : QByteArray();
    }

    // Removes the folder and what the test wrote in it when the fixture is destroyed.
    QTemporaryDir m_dir;
};

// The document with its page count and grid replaced.
QVariant withGrid(QVariantMap document, const QVariant &pages, const QVariant &rows, const QVariant &columns)
{
    // toMap() gives a copy, so each changed area has to be inserted into the document again or the
    // change would be lost. The values stay QVariants so that a test can pass NaN or 1e9 as it is.
    QVariantMap output = document.value(area::output).toMap();
    output.insert(keys::output::numberOfPages, pages);
    document.insert(area::output, output);
    QVariantMap layout = document.value(area::document).toMap();
    layout.insert(keys::document::rowCount, rows);
    layout.insert(keys::document::columnCount, columns);
    document.insert(area::document, layout);
    return document;
}

// One way to spoil the default document and the failure that reading it has to report.
struct Refusal
{
    const char *name;
    // Takes the map by value, so a case may change it freely, and returns a QVariant because the
    // root need not be a dictionary at all.
    std::function<QVariant(QVariantMap)> change;
    OpenErrorCode code;
    const char *message;
    const char *informative;
};

// A document with two defects shows which check comes first: version 8.01 without File Naming must
// report the newer version, not the missing dictionary. The user then learns the real cause, as a
// newer version may well arrange its areas differently.
TEST_F(DocumentFileTest, ChecksInOrderWithTheirMessages)
{
    const char *formatted = "Error opening document. File is not properly formatted.";
    // The grid cases fail for different reasons. 9999 pages of 4 x 6 make 239,976 cells, too many
    // although each side is short, while kMaximumGridSide + 1 rows of one column are few cells but
    // too long a side. NaN has to be refused as well, although it compares false with any limit.
    const Refusal cases[] = {
        {"not a dictionary",
         [](QVariantMap) {
             return QVariant(QVariantList{1, 2});
         },
         OpenErrorCode::NotADocument, "Error opening document.",
         "The file does not appear to be a valid Vellora Pro document. (-2)"},
        {"no version",
         [](QVariantMap d) {
             d.remove(keys::documentFile::documentVersion);
             return QVariant(d);
         },
         OpenErrorCode::NoVersion, formatted, "No version found (-3)"},
        {"version as text",
         [](QVariantMap d) {
             d.insert(keys::documentFile::documentVersion, QStringLiteral("8.0"));
             return QVariant(d);
         },
         OpenErrorCode::NoVersion, formatted, "No version found (-3)"},
        {"newer version, areas missing too",
         [](QVariantMap d) {
             d.insert(keys::documentFile::documentVersion, 8.01);
             d.remove(area::fileNaming);
             return QVariant(d);
         },
         OpenErrorCode::NewerVersion, "Error loading document. Document was saved with a newer version of Vellora Pro.",
         "(-4)"},
        {"no File Naming",
         [](QVariantMap d) {
             d.remove(area::fileNaming);
             return QVariant(d);
         },
         OpenErrorCode::DictionaryMissing, "Error loading document.", "Dictionary missing.(-5)"},
        {"Document is a string",
         [](QVariantMap d) {
             d.insert(area::document, QStringLiteral("Document"));
             return QVariant(d);
         },
         OpenErrorCode::DictionaryMissing, "Error loading document.", "Dictionary missing.(-5)"},
        {"File List is a dictionary",
         [](QVariantMap d) {
             d.insert(area::folderFileList, QVariantMap{{QStringLiteral("a"), 1}});
             return QVariant(d);
         },
         OpenErrorCode::DictionaryMissing, "Error loading document.", "Dictionary missing.(-5)"},
        {"a grid no page can hold", [](QVariantMap d) { return withGrid(d, 1, 2'000'000'000, 1); },
         OpenErrorCode::GridTooLarge, formatted, "The pages hold more frames than can be laid out. (-6)"},
        {"rows of NaN", [](QVariantMap d) { return withGrid(d, 1, std::nan(""), 3); }, OpenErrorCode::GridTooLarge,
         formatted, "The pages hold more frames than can be laid out. (-6)"},
        {"every side allowed, but too many cells on all the pages",
         [](QVariantMap d) { return withGrid(d, 9999, 4, 6); }, OpenErrorCode::GridTooLarge, formatted,
         "The pages hold more frames than can be laid out. (-6)"},
        {"a side longer than the largest page holds frames",
         [](QVariantMap d) { return withGrid(d, 1, kMaximumGridSide + 1, 1); }, OpenErrorCode::GridTooLarge, formatted,
         "The pages hold more frames than can be laid out. (-6)"},
        {"one page of 2000 x 2000", [](QVariantMap d) { return withGrid(d, 1, 2000, 2000); },
         OpenErrorCode::GridTooLarge, formatted, "The pages hold more frames than can be laid out. (-6)"},
    };
    // The loop stops at the first document that is accepted by mistake, since its failure fields
    // would mean nothing. Wrong codes or texts are reported and the loop goes on; the case name in
    // the output tells which one it was.
    for (const Refusal &refusal : cases) {
        // The default document is built anew for each case, so no change carries over to the next.
        const DocumentReadResult read = readDocumentBytes(archived(refusal.change(defaultDocument())));
        ASSERT_FALSE(read.ok()) << refusal.name;
        EXPECT_EQ(read.failure.code, refusal.code) << refusal.name;
        EXPECT_EQ(read.failure.message, QString::fromUtf8(refusal.message)) << refusal.name;
        EXPECT_EQ(read.failure.informative, QString::fromUtf8(refusal.informative)) << refusal.name;
    }
}

// The kind of number does not matter: double, float and int versions all open. 8.0 opens here
// while 8.01 is refused above, so the comparison has to be exact enough to tell these two apart.
TEST_F(DocumentFileTest, OlderVersionsOpen)
{
    for (const QVariant &version : {QVariant(7.5), QVariant(8.0), QVariant(int(6)), QVariant(7.5f)}) {
        QVariantMap document = defaultDocument();
        document.insert(keys::documentFile::documentVersion, version);
        EXPECT_TRUE(readDocumentBytes(archived(document)).ok()) << version.toDouble();
    }
}

TEST_F(DocumentFileTest, GridsWithinTheLimitsOpen)
{
    struct Grid
    {
        QVariant pages, rows, columns;
    };
    // The products lie close to the cell limit: 9999 x 4 x 5 is 199,980 and 447 x 447 is 199,809.
    // With 1e9 pages the product would be 20,000,000,000, so that grid opens because the page
    // count is cut down before the cells are counted. Zero rows give zero cells.
    const Grid grids[] = {
        {9999, 4, 5},               // just under the cells of all pages
        {1, 447, 447},              // nearly every cell on one page
        {1, kMaximumGridSide, 138}, // the longest side
        {1e9, 4, 5},                // the page count is brought to the maximum first
        {1, 0, 3},                  // an empty grid is no burden
    };
    for (const Grid &grid : grids) {
        const QVariant document = withGrid(defaultDocument(), grid.pages, grid.rows, grid.columns);
        EXPECT_TRUE(readDocumentBytes(archived(document)).ok())
            << grid.pages.toDouble() << " pages of " << grid.rows.toDouble() << " x " << grid.columns.toDouble();
    }
}

TEST_F(DocumentFileTest, BytesThatAreNoArchiveGiveTheInvalidDocumentMessage)
{
    const QByteArray whole = archived(defaultDocument());
    // A binary property list is read from its trailer, the last 32 bytes, which says where the
    // objects are. Cutting one byte therefore spoils the whole file, and the bare header
    // "bplist00" has no trailer to start from.
    const QList<std::pair<const char *, QByteArray>> cases = {
        {"plain text", QByteArrayLiteral("These are my notes, saved under the wrong name.\n")},
        {"empty", QByteArray()},
        {"header only", QByteArrayLiteral("bplist00")},
        {"truncated to half", whole.left(whole.size() / 2)},
        {"trailer cut", whole.left(whole.size() - 1)},
    };
    // These cases go through a real file, each overwriting the one before, so reading from disk
    // and decoding are tested together.
    for (const auto &[name, bytes] : cases) {
        const DocumentReadResult read = readDocumentFile(writeBytes(bytes));
        ASSERT_FALSE(read.ok()) << name;
        EXPECT_EQ(read.failure.code, OpenErrorCode::NotADocument) << name;
        EXPECT_EQ(read.failure.message, QStringLiteral("Error opening document.")) << name;
    }
    // A missing file and a path that is a folder give the same code as unreadable contents, so
    // callers need no separate case for a failed open.
    EXPECT_EQ(readDocumentFile(m_dir.filePath(QStringLiteral("missing.vldoc"))).failure.code,
              OpenErrorCode::NotADocument);
    EXPECT_EQ(readDocumentFile(m_dir.path()).failure.code, OpenErrorCode::NotADocument);
}

TEST_F(DocumentFileTest, DamagedBytesNeverCrashAndAcceptedOnesAreSafe)
{
    const QByteArray whole = archived(defaultDocument());
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = whole;
        // One to eight bytes are overwritten, as bounded(8) gives 0 to 7. Positions may repeat and
        // a new byte may equal the old one, so a round can also leave the archive as it was.
        const int flips = 1 + int(random.bounded(8));
        for (int i = 0; i < flips; ++i)
            bytes[int(random.bounded(bytes.size()))] = char(random.bounded(256));
        const DocumentReadResult read = readDocumentBytes(bytes);
        // Refusing damaged bytes is a right answer, so there is nothing more to check in that
        // round.
        if (!read.ok())
            continue;
        // Whatever survived holds every area with its kind.
        for (const QString &name :
             {area::document, area::pictures, area::captions, area::output, area::pageInfo, area::fileNaming})
            ASSERT_EQ(read.document->value(name).typeId(), QMetaType::QVariantMap) << name.toStdString();
        // The file list is the one area kept as a list; the six above are dictionaries. Code that
        // uses an opened document may rely on these kinds without testing them again.
        ASSERT_EQ(read.document->value(area::folderFileList).typeId(), QMetaType::QVariantList);
    }
}

TEST_F(DocumentFileTest, ValuesOfTheWrongKindAndMissingKeysTakeTheirDefaults)
{
    // Damages several areas at once. None of this is reason to refuse the document: the areas
    // themselves are present and of the right kind, and just the values inside them need repair.
    QVariantMap document = defaultDocument();
    QVariantMap layout = document.value(area::document).toMap();
    layout.insert(keys::document::rowCount, QStringLiteral("four"));
    layout.remove(keys::document::columnCount);
    layout.insert(QStringLiteral("someLaterKey"), 12); // kept: a later version's setting
    document.insert(area::document, layout);
    QVariantMap pageInfo = document.value(area::pageInfo).toMap();
    // The first page is a string and the second an empty dictionary, so the array holds one
    // element of the wrong kind and one that lacks its keys.
    pageInfo.insert(keys::pageInfo::pageInfoArray, QVariantList{QStringLiteral("page"), QVariantMap()});
    document.insert(area::pageInfo, pageInfo);
    QVariantMap naming = document.value(area::fileNaming).toMap();
    // Slot 3 gets a string and slot 8 is removed. Both must come back from the defaults, which
    // makes the whole area equal to the default one below.
    naming.insert(QStringLiteral("3"), QStringLiteral("slot"));
    naming.remove(QStringLiteral("8"));
    document.insert(area::fileNaming, naming);
    document.insert(
        area::folderFileList,
        QVariantList{QStringLiteral("stray"), QVariantMap{{keys::fileList::filePath, QStringLiteral("//p/./a.jpg")},
                                                          {keys::fileList::fileSizeNumber, int(1234)}}});

    const DocumentReadResult read = readDocumentBytes(archived(document));
    ASSERT_TRUE(read.ok());
    const QVariantMap defaults = defaultDocument();
    const QVariantMap readLayout = read.document->value(area::document).toMap();
    // Text in place of a number and a missing key end alike: the rows fall back to 4 and the
    // columns to 3.
    EXPECT_EQ(readLayout.value(keys::document::rowCount), QVariant(int(4)));
    EXPECT_EQ(readLayout.value(keys::document::columnCount), QVariant(int(3)));
    EXPECT_EQ(readLayout.value(QStringLiteral("someLaterKey")), QVariant(int(12)));
    const QVariantList pages =
        read.document->value(area::pageInfo).toMap().value(keys::pageInfo::pageInfoArray).toList();
    // A page of the wrong kind is replaced where it stands, not dropped, so the pages after it
    // keep their indices. The file list below is treated differently: its stray string is removed
    // and one entry remains.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(testing::variantsIdentical(pages.at(0), makeRegularPageInfo()));
    EXPECT_TRUE(testing::variantsIdentical(read.document->value(area::fileNaming), defaults.value(area::fileNaming)));

    const QVariantList list = read.document->value(area::folderFileList).toList();
    ASSERT_EQ(list.size(), 1);
    const QVariantMap entry = list.at(0).toMap();
    EXPECT_EQ(entry.value(keys::fileList::filePath).toString(), QStringLiteral("/p/a.jpg")); // one spelling a path
    // The size was stored as an int and comes back as a 64-bit number, the kind a large file
    // needs.
    EXPECT_EQ(entry.value(keys::fileList::fileSizeNumber).typeId(), QMetaType::LongLong);
    EXPECT_EQ(entry.value(keys::fileList::pageItemKey_captionType), QVariant(int(1)));
}

// Works on the list alone, without a document. The stored caption type 3 must survive, though the
// default is 1, and the added values must have the right kinds: float offsets and scale, int angle
// and placement.
TEST(NormalizeFileList, AddsOnlyMissingPictureKeysWithTheirKinds)
{
    namespace f = keys::fileList;
    QVariantList list{QVariantMap{{f::filePath, QStringLiteral("/p/a.jpg")}, {f::pageItemKey_captionType, int(3)}},
                      QVariant(QStringLiteral("not an entry"))};
    normalizeFileListArrayIfNeeded(list);
    const QVariantMap entry = list.at(0).toMap();
    EXPECT_TRUE(testing::variantsIdentical(entry, QVariantMap{{f::filePath, QStringLiteral("/p/a.jpg")},
                                                              {f::pageItemKey_captionType, int(3)},
                                                              {f::pageItemKey_imageCustomOffsetX, 0.0f},
                                                              {f::pageItemKey_imageCustomOffsetY, 0.0f},
                                                              {f::pageItemKey_imageCustomAngle, int(0)},
                                                              {f::pageItemKey_imageCustomScale, 100.0f},
                                                              {f::pageItemKey_placementType, int(0)},
                                                              {f::pageItemKey_captionText, QString()},
                                                              {f::pageItemKey_imageCustomHasHorFlip, false}}));
    // Normalizing leaves an element that is no dictionary in its place. Removing such elements is
    // a separate step of reading a document.
    EXPECT_EQ(list.at(1), QVariant(QStringLiteral("not an entry")));
}

TEST_F(DocumentFileTest, TemplateFormHoldsNoPicturesAndNoPassword)
{
    QVariantMap document = defaultDocument();
    document.insert(area::folderFileList,
                    QVariantList{QVariantMap{{keys::fileList::filePath, QStringLiteral("/a.jpg")}}});
    // The stored count is set to 1 to match the list, so that the check for 0 below proves it was
    // reset along with the list.
    QVariantMap pictures = document.value(area::pictures).toMap();
    pictures.insert(keys::pictures::fileListCount, 1);
    document.insert(area::pictures, pictures);
    QVariantMap outputArea = document.value(area::output).toMap();
    outputArea.insert(keys::output::pdfPassword, QStringLiteral("secret"));
    outputArea.insert(keys::output::encrypt, true);
    document.insert(area::output, outputArea);

    int stripperCalls = 0;
    // The caller supplies the function that strips the pages. This one returns them unchanged and
    // counts its calls, so the test covers the areas that templateDocumentFrom() clears itself.
    const QVariantMap form = templateDocumentFrom(document, [&](const QVariantList &pages) {
        ++stripperCalls;
        return pages;
    });
    EXPECT_EQ(stripperCalls, 1);
    EXPECT_TRUE(form.value(area::folderFileList).toList().isEmpty());
    EXPECT_EQ(form.value(area::pictures).toMap().value(keys::pictures::fileListCount), QVariant(int(0)));
    // The password and the encrypt switch are cleared together, so the template does not ask for
    // encryption with an empty password.
    EXPECT_EQ(form.value(area::output).toMap().value(keys::output::pdfPassword), QVariant(QString()));
    EXPECT_EQ(form.value(area::output).toMap().value(keys::output::encrypt), QVariant(false));
    // The document it came from keeps its own.
    EXPECT_EQ(document.value(area::output).toMap().value(keys::output::pdfPassword),
              QVariant(QStringLiteral("secret")));
}

TEST_F(DocumentFileTest, WritingReplacesWholeOrLeavesTheOldFile)
{
    const QString path = writeBytes(QByteArrayLiteral("previous contents"));
    QVariantMap unsupported = defaultDocument();
    // A QPointF has no place in the archive, so this write fails because of the contents, while
    // the disk and the path are in order.
    unsupported.insert(QStringLiteral("odd"), QVariant::fromValue(QPointF(1, 2)));
    QString error;
    EXPECT_FALSE(writeDocumentFile(path, unsupported, &error));
    EXPECT_FALSE(error.isEmpty());
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArrayLiteral("previous contents"));
    // Closed so that the same QFile can be opened again after the next failed write; open() fails
    // on a file that is already open.
    old.close();

    // Folders missing on the way to the file are not created; the write fails and says why.
    EXPECT_FALSE(
        writeDocumentFile(m_dir.filePath(QStringLiteral("no/such/folder/x.vldoc")), defaultDocument(), &error));
    EXPECT_FALSE(error.isEmpty());

    // A full disk: the save fails and the previous file stays, whole.
    {
        // Lives just for this block, so the limit is gone before the files are read and the last
        // write has to succeed.
        testing::FileSizeLimit full;
        // Cleared so that the text of the failure before cannot pass for a message from this one.
        error.clear();
        EXPECT_FALSE(writeDocumentFile(path, defaultDocument(), &error));
    }
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArrayLiteral("previous contents"));
    old.close();

    // After three failures the same path takes a good document, which replaces the old contents
    // and reads back identical.
    ASSERT_TRUE(writeDocumentFile(path, defaultDocument(), &error)) << error.toStdString();
    const DocumentReadResult read = readDocumentFile(path);
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(testing::variantsIdentical(*read.document, defaultDocument()));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1); // no temporary left behind
}

// A document with a picture list and cells whose stored page holds `cells` cells of a
// 2 x 2 grid (those beyond it outside the grid, as a damaged file may have them).
QVariantMap withPicturesAndCells(QVariantMap document, int cells)
{
    QVariantList list;
    for (int i = 0; i < 3; ++i)
        list.append(fileListEntry::create(QStringLiteral("/pictures/Trip %1/IMG_%2.jpg").arg(i).arg(i * 7)));
    document.insert(area::folderFileList, list);
    QVariantMap page = makeRegularPageInfo();
    for (int i = 0; i < cells; ++i) {
        // Two cells go into each row: with six cells, numbers 4 and 5 land in row 2, outside the 2
        // x 2 grid whose rows are 0 and 1.
        QVariantMap cell = newPageItem();
        cell.insert(item::pictureFilePath, QStringLiteral("/pictures/%1.jpg").arg(i));
        page.insert(pageItemKey(i / 2, i % 2), cell);
    }
    QVariantMap pageInfo = document.value(area::pageInfo).toMap();
    pageInfo.insert(keys::pageInfo::pageInfoArray, QVariantList{page});
    document.insert(area::pageInfo, pageInfo);
    return withGrid(document, 1, 2, 2).toMap();
}

// Writing and reading must draw the line at the same place. If saving allowed more than opening
// does, a user could save a document and not get it back.
TEST_F(DocumentFileTest, SaveWritesWhatOpenAcceptsAndNothingElse)
{
    const QVariantMap document = withPicturesAndCells(defaultDocument(), 6);
    // The limits are measured from this very document, so each case sits exactly on a limit or one
    // step beyond it.
    const qint64 values = archiveValueCount(document);
    const qsizetype bytes = archived(document).size();

    struct Case
    {
        const char *name;
        qint64 maxValues;
        qsizetype maxBytes;
        qint64 maxCells;
        bool fits;
    };
    // In the last case the grid needs 4 cells and the limit is 5, yet the page stores 6. It must
    // be refused, so the stored cells count and not just the grid.
    const Case cases[] = {
        {"exactly at every limit", values, bytes, 6, true},
        {"one value too many", values - 1, bytes, 6, false},
        {"one byte too many", values, bytes - 1, 6, false},
        {"one stored cell too many, though outside the grid", values, bytes, 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentFileLimits limits;
        limits.archive.maxValues = c.maxValues;
        limits.archive.maxBytes = c.maxBytes;
        limits.pageModel.maximumCells = c.maxCells;
        // Written anew for each case, because a save that succeeds replaces it and a refused one
        // must leave it untouched.
        const QString path = writeBytes(QByteArrayLiteral("the earlier, good file"));

        QString error;
        EXPECT_EQ(writeDocumentFile(path, document, &error, limits), c.fits);
        // Reads bytes that were encoded without these limits, so the reader is tested by itself
        // and not through what the writer let pass.
        EXPECT_EQ(readDocumentBytes(archived(document), limits).ok(), c.fits);
        if (c.fits) {
            const DocumentReadResult read = readDocumentFile(path, limits);
            ASSERT_TRUE(read.ok());
            EXPECT_EQ(read.document->value(area::folderFileList).toList().size(), 3);
        } else {
            // The three limits share one message, which tells the user what to do and not which
            // limit was hit.
            EXPECT_EQ(error, QStringLiteral("The document is too large to be saved. Remove some pages or pictures "
                                            "and try again."));
            QFile earlier(path);
            ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
            EXPECT_EQ(earlier.readAll(), QByteArrayLiteral("the earlier, good file"));
        }
    }
}

TEST_F(DocumentFileTest, TheLargestAllowedDocumentSavesAndOpensAgain)
{
    // The real limits scaled down a hundredfold: the same values and bytes per cell.
    constexpr qint64 cells = kMaximumCellCount / 100;
    DocumentFileLimits limits;
    limits.pageModel.maximumCells = cells;
    limits.archive.maxValues = platform::plist::Limits{}.maxValues / 100;
    limits.archive.maxBytes = platform::plist::Limits{}.maxBytes / 100;
    // The flow gets the same cell limit as the file checks, so it stops adding pages where saving
    // would begin to refuse.
    output().setPageModelLimits(limits.pageModel);
    output().setCaptionComposer([](const QString &path, qint64 sequence, qint64 page) {
        return QStringLiteral("%1 — picture %2 of the trip, page %3")
            .arg(path.section(u'/', -1))
            .arg(sequence)
            .arg(page);
    });

    // Every cell holds a picture of its own, with a long path, a caption and a frame angle;
    // the flow adds pages until the cells are used up and no further.
    globals().getDocumentValue().insert(keys::document::rowCount, 10);
    globals().getDocumentValue().insert(keys::document::columnCount, 10);
    globals().getDocumentValue().insert(keys::document::pictureFrameAngleRandomize, true);
    QVariantList list;
    // The loop includes i == cells, so there is one picture more than there are cells. Picture 142
    // becomes Day 1/IMG_00142.jpg.
    for (qint64 i = 0; i <= cells; ++i)
        list.append(fileListEntry::create(
            QStringLiteral("/home/someone/Pictures/2026/Summer holiday in the mountains/Day %1/IMG_%2.jpg")
                .arg(i / 100)
                .arg(i, 5, 10, QLatin1Char('0'))));
    globals().setFolderFileListValue(list);
    // Lets the flow add pages as the pictures need them, while the next flag asks for new frame
    // angles, so that the cells carry an angle to be stored too.
    globals().pageModelFlags().autoAddPagesRequested = true;
    globals().pageModelFlags().frameAnglesNeedReset = true;
    output().updatePageInfoArray();
    // A page of 10 x 10 holds 100 cells, so the cells are used up after cells / 100 pages. The one
    // picture left over stays in the list with page index -1.
    ASSERT_EQ(output().pageCount(), cells / 100);
    EXPECT_EQ(list.size(), cells + 1);
    EXPECT_EQ(globals().getFolderFileListValue().last().toMap().value(keys::fileList::picturePageIndex), -1);

    // The flow works on the page array in memory. It has to be put into the page info first, since
    // the next line builds the document from the current state, which is no longer the default.
    globals().getPageInfoValue().insert(keys::pageInfo::pageInfoArray, output().inMemoryPageArray());
    const QVariantMap document = defaultDocument();
    const QString path = m_dir.filePath(QStringLiteral("largest.vldoc"));
    QString error;
    ASSERT_TRUE(writeDocumentFile(path, document, &error, limits)) << error.toStdString();
    const DocumentReadResult read = readDocumentFile(path, limits);
    ASSERT_TRUE(read.ok()) << read.failure.informative.toStdString();
    EXPECT_TRUE(testing::variantsIdentical(*read.document, document));

    // One more page of that grid is more than the page model holds: neither saved nor opened.
    const QVariantMap over = withGrid(document, int(cells / 100) + 1, 10, 10).toMap();
    EXPECT_FALSE(writeDocumentFile(path, over, &error, limits));
    EXPECT_EQ(readDocumentBytes(archived(over), limits).failure.code, OpenErrorCode::GridTooLarge);
}

} // namespace
} // namespace vellora::model
