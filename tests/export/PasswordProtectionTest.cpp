/*
 * Checks password protection of an exported PDF by running the filter on real files. The fixture
 * draws a one-page PDF with cairo in a temporary folder and keeps its bytes; the tests then call
 * applyPDFFilterToFile and judge the outcome through other eyes: qpdf for the encryption
 * parameters, poppler for who can open the file, and byte comparison for files that must not
 * change. Folder listings show whether anything was left behind. The tests cover protection in
 * place and from a drawn file to a separate destination.
 */
#include "export/PasswordProtection.h"
#include "export/ExportHistory.h"
#include "model/keys/OutputKeys.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <cairo-pdf.h>
#include <gtest/gtest.h>
#include <poppler.h>
#include <qpdf/QPDF.hh>

using namespace vellora;
using exporting::PdfFilterResult;
using vellora::testing::FileSizeLimit;
namespace keys = model::keys::output;

namespace {

// The PDF is complete only once the surface is finished, which its last release does. The context
// holds a reference to the surface, so both must be destroyed before the file is read.
void writePdf(const QString &path)
{
    cairo_surface_t *surface = cairo_pdf_surface_create(path.toUtf8().constData(), 200, 100);
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
    cairo_rectangle(cr, 10, 10, 50, 50);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// A file that cannot be opened gives the same empty array as an empty file, so SetUp insists that
// the original bytes are not empty; otherwise two failed reads would compare as equal.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QVariantMap outputSettings(bool encrypt, const QString &password)
{
    return {{keys::encrypt, encrypt}, {keys::pdfPassword, password}};
}

// Pages of the PDF as poppler sees it with the password (none: nullptr); -1 when it
// cannot be opened.
int popplerPages(const QString &path, const char *password)
{
    // Poppler takes a URI rather than a path; the encoded form escapes characters that a URI
    // cannot hold as they are.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    GError *error = nullptr;
    PopplerDocument *document = poppler_document_new_from_file(uri.constData(), password, &error);
    if (!document) {
        g_clear_error(&error);
        return -1;
    }
    const int pages = poppler_document_get_n_pages(document);
    g_object_unref(document);
    return pages;
}

class PasswordProtectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pdf = m_dir.filePath(QStringLiteral("Export.pdf"));
        writePdf(m_pdf);
        m_original = contents(m_pdf);
        ASSERT_FALSE(m_original.isEmpty());
    }
    QStringList folderEntries() const
    {
        // Hidden files are listed too, so that a leftover temporary file with a leading dot would
        // also break the comparison.
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
    QString m_pdf;
    QByteArray m_original;
};

} // namespace

TEST_F(PasswordProtectionTest, ProtectsWithAes256UnderTheOnePassword)
{
    QString error;
    ASSERT_EQ(exporting::applyPDFFilterToFile(m_pdf, outputSettings(true, QStringLiteral("secret")), &error),
              PdfFilterResult::Protected)
        << error.toStdString();

    // processFile has to come first: it reads the encryption dictionary with the password, and the
    // queries below report on what it found.
    QPDF pdf;
    pdf.processFile(m_pdf.toUtf8().constData(), "secret");
    int r = 0, p = 0, v = 0;
    QPDF::encryption_method_e streams{}, strings{}, files{};
    ASSERT_TRUE(pdf.isEncrypted(r, p, v, streams, strings, files));
    // Revision 6 with version 5 is the AES-256 scheme of PDF 2.0.
    EXPECT_EQ(r, 6);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(streams, QPDF::e_aesv3);
    EXPECT_EQ(strings, QPDF::e_aesv3);
    // The one password opens the file and is also its owner password.
    EXPECT_TRUE(pdf.userPasswordMatched());
    EXPECT_TRUE(pdf.ownerPasswordMatched());

    EXPECT_EQ(popplerPages(m_pdf, nullptr), -1);
    EXPECT_EQ(popplerPages(m_pdf, "wrong"), -1);
    EXPECT_EQ(popplerPages(m_pdf, "secret"), 1);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Export.pdf")});
}

TEST_F(PasswordProtectionTest, PasswordWithAccentsOpensTheFile)
{
    // The umlauts and the euro sign take two and three bytes in UTF-8, so this passes only if the
    // filter and the reader agree on the password's bytes.
    const QString password = QString::fromUtf8("pässwörd €");
    ASSERT_EQ(exporting::applyPDFFilterToFile(m_pdf, outputSettings(true, password)), PdfFilterResult::Protected);
    EXPECT_EQ(popplerPages(m_pdf, nullptr), -1);
    EXPECT_EQ(popplerPages(m_pdf, password.toUtf8().constData()), 1);
}

TEST_F(PasswordProtectionTest, LeavesTheFileAsDrawnUnlessAPasswordIsSetAndOn)
{
    struct Case
    {
        bool encrypt;
        QString password;
    };
    // The three combinations that lack either the switch or a non-empty password; the fourth, with
    // both, is the protecting case of the other tests.
    const Case cases[] = {{false, QStringLiteral("secret")}, {true, QStringLiteral("")}, {false, QStringLiteral("")}};
    for (const Case &c : cases) {
        EXPECT_EQ(exporting::applyPDFFilterToFile(m_pdf, outputSettings(c.encrypt, c.password)),
                  PdfFilterResult::NotRequested);
        EXPECT_EQ(contents(m_pdf), m_original);
        EXPECT_EQ(popplerPages(m_pdf, nullptr), 1);
    }
}

TEST_F(PasswordProtectionTest, FailureIsReportedAndLeavesTheFileUntouched)
{
    // The history row of such a file does not read "OK".
    EXPECT_EQ(exporting::exportErrorMessage(exporting::PdfNotProtected),
              QStringLiteral("Cannot protect the PDF file with a password."));

    const QVariantMap protect = outputSettings(true, QStringLiteral("secret"));
    QString error;

    // Nothing at the path: reported, and nothing is created there.
    const QString missing = m_dir.filePath(QStringLiteral("Missing.pdf"));
    EXPECT_EQ(exporting::applyPDFFilterToFile(missing, protect, &error), PdfFilterResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));

    // Not a PDF.
    const QString text = m_dir.filePath(QStringLiteral("Notes.pdf"));
    {
        // The inner scope closes the file, so its text is on disk before the filter reads it.
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a pdf at all");
    }
    EXPECT_EQ(exporting::applyPDFFilterToFile(text, protect), PdfFilterResult::Failed);
    EXPECT_EQ(contents(text), QByteArray("not a pdf at all"));
    // Removed so that the folder listing further down can expect Export.pdf alone.
    QFile::remove(text);

    // The protected copy cannot be written.
    {
        // The limit lives only for this one call; the later protection with "first" has to write
        // its result again.
        FileSizeLimit limit;
        // Drops the text left by the missing file, which would otherwise satisfy the check for a
        // reason below.
        error.clear();
        EXPECT_EQ(exporting::applyPDFFilterToFile(m_pdf, protect, &error), PdfFilterResult::Failed);
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(contents(m_pdf), m_original);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Export.pdf")}); // no temporary file left

    // Already protected under another password: cannot be read, stays as it is.
    ASSERT_EQ(exporting::applyPDFFilterToFile(m_pdf, outputSettings(true, QStringLiteral("first"))),
              PdfFilterResult::Protected);
    // Encrypted bytes, not m_original, are the reference from here on, as the first protection
    // replaced the file.
    const QByteArray protectedOnce = contents(m_pdf);
    EXPECT_EQ(exporting::applyPDFFilterToFile(m_pdf, protect), PdfFilterResult::Failed);
    EXPECT_EQ(contents(m_pdf), protectedOnce);
    EXPECT_EQ(popplerPages(m_pdf, "first"), 1);
}

// The export draws a protected file under another name and protects it into place: the
// export name never holds an unprotected copy, and an earlier file there stays until
// the protected one is complete.
TEST_F(PasswordProtectionTest, ProtectsADrawnFileIntoPlaceOrLeavesTheEarlierOne)
{
    const QString destination = m_dir.filePath(QStringLiteral("Final.pdf"));
    {
        QFile earlier(destination);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    const QVariantMap protect = outputSettings(true, QStringLiteral("secret"));
    QString error;
    {
        FileSizeLimit full;
        // With a separate destination the source is drawn input and the destination is what must
        // survive a failure, here the seven bytes "earlier".
        EXPECT_EQ(exporting::applyPDFFilterToFile(m_pdf, destination, protect, &error), PdfFilterResult::Failed);
    }
    EXPECT_EQ(error, QStringLiteral("File too large")); // the system's reason, not a bare failure
    EXPECT_EQ(contents(destination), QByteArray("earlier"));

    // The same call without the limit succeeds from the same source, so the failed attempt did not
    // use up the drawn file.
    EXPECT_EQ(exporting::applyPDFFilterToFile(m_pdf, destination, protect), PdfFilterResult::Protected);
    EXPECT_EQ(popplerPages(destination, nullptr), -1);
    EXPECT_EQ(popplerPages(destination, "secret"), 1);
    EXPECT_EQ(contents(m_pdf), m_original); // the drawn file is only read
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("Export.pdf"), QStringLiteral("Final.pdf")}));
}
