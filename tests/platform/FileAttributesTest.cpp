/*
 * Checks what is reported about a path: size as text, existence, dates, kind and whether it is a
 * picture. The tests make real files and folders in a temporary folder and compare the answers
 * with QFileInfo, with the MIME database or with fixed values. Combined readings are held against
 * the separate ones, so the two ways of asking cannot drift apart. Missing files and empty paths
 * run through most of the tests, because each function has a fallback for them.
 */
#include "platform/FileAttributes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

using namespace vellora::platform;

namespace {

class FileAttributes : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Returns the full path, so that a test can pass it straight on. The bytes reach the disk when
    // the QFile is destroyed on return. The check is not a fatal one because gtest allows those
    // only in functions that return void.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QString makeFolder(const QString &name) const
    {
        EXPECT_TRUE(QDir(m_dir.path()).mkpath(name));
        return path(name);
    }

    QTemporaryDir m_dir;
};

// The fallback date is the time of the call, which a test cannot know exactly, so five seconds
// either way are allowed.
void expectNow(const QDateTime &date)
{
    EXPECT_LE(qAbs(date.secsTo(QDateTime::currentDateTime())), 5);
}

} // namespace

TEST(FileSizeText, UnitsAndThresholds)
{
    struct Case
    {
        qint64 bytes;
        const char *text;
    };
    // The unit changes at 1023, not 1024: 1022 stays in bytes, while 1023 / 1024 = 0.999 is
    // already shown as 1.0 KB. Zero gives a dash, and GB is the largest unit, so 2048 GB is not
    // turned into a larger one.
    const Case cases[] = {
        {0, "-"},
        {1, "1 bytes"},
        {1022, "1022 bytes"},
        {1023, "1.0 KB"},
        {1536, "1.5 KB"},
        {1047551, "1023.0 KB"}, // 1022.999 KB is still below the step
        {1047552, "1.0 MB"},    // 1023 × 1024
        {5 * 1024 * 1024 + 512 * 1024, "5.5 MB"},
        {1072693248, "1.0 GB"}, // 1023 × 1024 × 1024
        {5368709120, "5.0 GB"},
        {2048LL * 1024 * 1024 * 1024, "2048.0 GB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stringFromFileSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

// Document packages such as .rtfd and .pages are folders on disk that count as files too, so both
// questions are answered with yes. The .photoslibrary folder has an extension as well but remains
// only a folder.
TEST_F(FileAttributes, ExistenceOfFilesFoldersAndPackages)
{
    const QString file = writeFile(QStringLiteral("a.txt"), "text");
    const QString folder = makeFolder(QStringLiteral("plain"));
    const QString rtfd = makeFolder(QStringLiteral("Notes.rtfd"));
    const QString pages = makeFolder(QStringLiteral("Letter.pages"));
    const QString other = makeFolder(QStringLiteral("Photos.photoslibrary"));

    struct Case
    {
        QString path;
        bool isFile;
        bool isFolder;
    };
    const Case cases[] = {
        {file, true, false},       {folder, false, true}, {rtfd, true, true},
        {pages, true, true},       {other, false, true},  {path(QStringLiteral("missing")), false, false},
        {QString(), false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(checkFileExistance(c.path), c.isFile) << c.path.toStdString();
        EXPECT_EQ(checkFolderExistance(c.path), c.isFolder) << c.path.toStdString();
    }
}

TEST_F(FileAttributes, DatesAndSizeOfAFile)
{
    const QString file = writeFile(QStringLiteral("a.txt"), "0123456789");
    // Whole seconds, so that the time read back compares equal even where the file system keeps no
    // fractions.
    const QDateTime modified(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    {
        // The block closes the handle before the dates are read back.
        QFile handle(file);
        ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
        ASSERT_TRUE(handle.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(fileModifiedDate(file), modified);
    EXPECT_EQ(fileSize(file), 10);

    // The birth time where the file system keeps one, else the modification time.
    const QDateTime birth = QFileInfo(file).birthTime();
    EXPECT_EQ(fileCreationDate(file), birth.isValid() ? birth : modified);
    // Setting the modification time to 2001 must not move the creation date, which is still the
    // moment the test wrote the file.
    if (birth.isValid())
        expectNow(fileCreationDate(file));

    const FileDatesAndSize together = fileDatesAndSize(file);
    EXPECT_EQ(together.modified, modified);
    // Compared with the separate reading, so it holds with or without a birth time.
    EXPECT_EQ(together.created, fileCreationDate(file));
    EXPECT_EQ(together.size, 10);
}

TEST_F(FileAttributes, UnreadableFilesGiveTheFallbacks)
{
    for (const QString &missing : {path(QStringLiteral("gone.jpg")), QString()}) {
        expectNow(fileCreationDate(missing));
        expectNow(fileModifiedDate(missing));
        EXPECT_EQ(fileSize(missing), 0);
        const FileDatesAndSize together = fileDatesAndSize(missing);
        expectNow(together.created);
        expectNow(together.modified);
        EXPECT_EQ(together.size, 0);
    }
}

// A new list entry reads its dates, size and kind from one status call: they are those
// the separate readings give, the files' own dates as QFileInfo tells them, the fallbacks
// where the file cannot be read.
TEST_F(FileAttributes, DatesSizeAndKindTogetherAreTheSeparateOnes)
{
    // Starts with a JPEG signature and goes on with plain text, so the kind can be told although
    // no picture could be decoded.
    const QString file = writeFile(QStringLiteral("Holiday.JPG"), "\xFF\xD8\xFF\xE0 not quite a picture");
    for (const QString &given :
         {file, makeFolder(QStringLiteral("folder")), path(QStringLiteral("gone.png")), QString()}) {
        SCOPED_TRACE(given.toStdString());
        const FileDatesSizeAndKind together = fileDatesSizeAndKind(given);
        EXPECT_EQ(together.kind, fileKind(given));
        const QFileInfo info(given);
        // For a path that cannot be read QFileInfo has no dates to compare with, so the fallbacks
        // are checked instead.
        if (given.isEmpty() || !info.exists()) {
            expectNow(together.datesAndSize.modified);
            expectNow(together.datesAndSize.created);
            EXPECT_EQ(together.datesAndSize.size, 0);
            continue;
        }
        EXPECT_EQ(together.datesAndSize.modified, info.lastModified());
        // Checked on its own because two QDateTime values are equal when they name the same
        // instant, even if one is in UTC and the other in local time.
        EXPECT_EQ(together.datesAndSize.modified.timeSpec(), Qt::LocalTime);
        EXPECT_EQ(together.datesAndSize.created, info.birthTime().isValid() ? info.birthTime() : info.lastModified());
        EXPECT_EQ(together.datesAndSize.size, info.size());
    }
}

TEST_F(FileAttributes, KindComesFromTheMimeDatabase)
{
    const QMimeDatabase database;
    // Kinds are descriptions from the installed MIME database, so the expected texts are looked up
    // there by type name and not spelled out. The check below keeps an empty description from
    // matching an equally empty answer.
    const QString jpegKind = database.mimeTypeForName(QStringLiteral("image/jpeg")).comment();
    ASSERT_FALSE(jpegKind.isEmpty());

    // A missing file still has the kind of its extension, whatever its case.
    EXPECT_EQ(fileKind(path(QStringLiteral("Holiday.JPG"))), jpegKind);
    // With neither a file nor an extension to go by, the kind is that of the general binary type.
    EXPECT_EQ(fileKind(path(QStringLiteral("no-extension"))),
              database.mimeTypeForName(QStringLiteral("application/octet-stream")).comment());
    EXPECT_EQ(fileKind(QString()), QStringLiteral("Unknown Kind"));

    // An existing file is judged by its content where the name says nothing.
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path(QStringLiteral("picture.data")), "PNG"));
    EXPECT_EQ(fileKind(path(QStringLiteral("picture.data"))),
              database.mimeTypeForName(QStringLiteral("image/png")).comment());
    EXPECT_EQ(fileKind(makeFolder(QStringLiteral("folder"))),
              database.mimeTypeForName(QStringLiteral("inode/directory")).comment());
}

TEST_F(FileAttributes, KindFollowsAFileRewrittenInPlace)
{
    // Kinds are remembered between calls; a file written again with other content under
    // the same name must not keep the kind it had.
    const QMimeDatabase database;
    const QString file = path(QStringLiteral("unnamed"));
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    const struct
    {
        const char *format;
        const char *mimeType;
    } rounds[] = {{"PNG", "image/png"}, {"JPEG", "image/jpeg"}, {"PNG", "image/png"}};
    // The change from PNG to JPEG and back also catches an answer remembered from the first round.
    // The second question in each round may be answered from memory and must still agree.
    for (const auto &round : rounds) {
        ASSERT_TRUE(image.save(file, round.format));
        const QString expected = database.mimeTypeForName(QLatin1String(round.mimeType)).comment();
        EXPECT_EQ(fileKind(file), expected) << round.format;
        EXPECT_EQ(fileKind(file), expected) << round.format << ", asked again";
    }
    // A file that went away has the kind of its name again.
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(fileKind(file), database.mimeTypeForName(QStringLiteral("application/octet-stream")).comment());
}

TEST_F(FileAttributes, PicturesAreImagesPostScriptAndPdf)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path(QStringLiteral("tiny.png")), "PNG"));
    ASSERT_TRUE(image.save(path(QStringLiteral("unnamed-png")), "PNG"));
    ASSERT_TRUE(image.save(path(QStringLiteral("tiny.jpg")), "JPEG"));

    const QByteArray pdfPath = path(QStringLiteral("page.pdf")).toLocal8Bit();
    // The size is in points, so the page is one inch square.
    cairo_surface_t *surface = cairo_pdf_surface_create(pdfPath.constData(), 72, 72);
    cairo_t *cr = cairo_create(surface);
    cairo_rectangle(cr, 10, 10, 20, 20);
    cairo_fill(cr);
    cairo_destroy(cr);
    // The PDF is completed when the last reference to the surface goes. The drawing context holds
    // one too, so both must be released before the file is examined.
    cairo_surface_destroy(surface);

    writeFile(QStringLiteral("drawing.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n");
    // The length is given because the bytes contain a zero, at which a plain string would end.
    // With the 20 zeros this makes 26 bytes, the size of a PSD header and no more.
    writeFile(QStringLiteral("layers.psd"), QByteArray("8BPS\x00\x01", 6) + QByteArray(20, '\0'));
    writeFile(QStringLiteral("notes.txt"), "just some words\n");

    struct Case
    {
        QString name;
        bool picture;
    };
    // The PNG without an extension must be known by its content. The missing PNG shows that a
    // picture's name is not enough.
    const Case cases[] = {
        {QStringLiteral("tiny.png"), true},    {QStringLiteral("unnamed-png"), true},
        {QStringLiteral("tiny.jpg"), true},    {QStringLiteral("page.pdf"), true},
        {QStringLiteral("drawing.eps"), true}, {QStringLiteral("layers.psd"), true},
        {QStringLiteral("notes.txt"), false},  {QStringLiteral("missing.png"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fileConformsToPicture(path(c.name)), c.picture) << c.name.toStdString();
    // A folder is no picture, even when its name ends like one.
    EXPECT_FALSE(fileConformsToPicture(makeFolder(QStringLiteral("pictures.png"))));
    EXPECT_FALSE(fileConformsToPicture(QString()));
}
