/*
 * Checks drawing through cairo into PDF files, PDFs in memory and images, by reopening the results
 * and probing their pixels. A target is created, pages are begun and drawn on through cr(), and
 * finish() completes the output. For a file, the tests demand that nothing appears at the target
 * path, and that an older file there stays intact, until finish() succeeds. Poppler reads back
 * page counts, sizes and metadata, and the pdfimages tool, where present, tells how pictures were
 * embedded.
 */
#include "platform/RenderTarget.h"
#include "platform/PdfPicture.h"
#include "platform/PictureLoader.h"
#include "support/RenderFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <poppler.h>

using namespace vellora::platform;
using namespace vellora::testing;

namespace {

// Page sizes are in points of 1/72 inch: A4 is 210 × 297 mm, and 210 / 25.4 × 72 = 595.2756.
const QSizeF kA4(595.2756, 841.8898);
const QSizeF kLetter(612, 792);

// What readPdf() found in a file. A page count of 0 also stands for a file that could not be
// opened.
struct PdfFacts
{
    int pages = 0;
    std::vector<QSizeF> sizes;
    QString title, author, keywords, creator;
};

// Takes over a string allocated by GLib and frees it. Null, which poppler returns for a field that
// isn't set, becomes an empty string.
QString takeString(gchar *text)
{
    const QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    return result;
}

PdfFacts readPdf(const QString &path)
{
    PdfFacts facts;
    // Poppler wants a URI, not a path. Encoding turns the space in "Contact Sheet.v2.pdf" into
    // %20.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    PopplerDocument *document = poppler_document_new_from_file(uri.constData(), nullptr, nullptr);
    if (!document)
        return facts;
    facts.pages = poppler_document_get_n_pages(document);
    for (int i = 0; i < facts.pages; ++i) {
        PopplerPage *page = poppler_document_get_page(document, i);
        double w = 0, h = 0;
        poppler_page_get_size(page, &w, &h);
        facts.sizes.emplace_back(w, h);
        // Each page is a reference owned by the caller, separate from the document's own, and has
        // to be given back.
        g_object_unref(page);
    }
    facts.title = takeString(poppler_document_get_title(document));
    facts.author = takeString(poppler_document_get_author(document));
    facts.keywords = takeString(poppler_document_get_keywords(document));
    facts.creator = takeString(poppler_document_get_creator(document));
    g_object_unref(document);
    return facts;
}

void fillRect(cairo_t *cr, const QRectF &rect, double r, double g, double b)
{
    cairo_set_source_rgb(cr, r, g, b);
    cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_fill(cr);
}

QStringList filesIn(const QString &folder)
{
    // Hidden and system entries are listed too, so a leftover temporary file with a dot name would
    // make the folder checks fail.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The "enc" column of `pdfimages -list` for every image of the file; nothing when the
// tool is missing.
std::optional<QStringList> embeddedImageEncodings(const QString &pdfPath)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfPath});
    // A tool that doesn't start, takes over 30 seconds or reports an error counts like a missing
    // one. Callers can thus tell "could not look" from an empty list, which means "no images".
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return std::nullopt;
    QStringList encodings;
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
    // The first two lines are the column titles and a row of dashes.
    for (const QString &line : lines.mid(2)) {
        // Columns are padded with runs of spaces; simplified() shrinks each run to one, so the
        // ninth field has index 8. The empty piece after the last newline has too few columns and
        // is passed over.
        const QStringList columns = line.simplified().split(u' ');
        if (columns.size() > 8)
            encodings << columns.at(8);
    }
    return encodings;
}

} // namespace

TEST(RenderTarget, PdfFileAppearsWholeWithPagesAndMetadata)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Contact Sheet.v2.pdf"));
    // The title comes from the file name with only the last suffix removed, so "Contact
    // Sheet.v2.pdf" gives "Contact Sheet.v2".
    PdfMetadata metadata = PdfMetadata::forPath(path);
    metadata.author = QStringLiteral("Ana Pérez");
    metadata.keywords = QStringLiteral("travel, 2024");
    QString error;
    auto target = RenderTarget::createPdfFile(path, kA4, metadata, &error);
    ASSERT_TRUE(target) << error.toStdString();

    ASSERT_TRUE(target->beginPage(kA4));
    fillRect(target->cr(), QRectF(10, 10, 50, 50), 0, 0, 0);
    ASSERT_TRUE(target->beginPage(kLetter)); // ends the first page
    fillRect(target->cr(), QRectF(10, 10, 50, 50), 0, 0, 0);
    target->endPage();
    EXPECT_FALSE(QFile::exists(path)) << "visible before it is complete";

    ASSERT_TRUE(target->finish(&error)) << error.toStdString();
    // The exact listing also shows that no temporary file is left beside the result.
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("Contact Sheet.v2.pdf")});

    const PdfFacts facts = readPdf(path);
    ASSERT_EQ(facts.pages, 2);
    EXPECT_NEAR(facts.sizes[0].width(), kA4.width(), 0.01);
    EXPECT_NEAR(facts.sizes[0].height(), kA4.height(), 0.01);
    EXPECT_NEAR(facts.sizes[1].width(), 612, 0.01);
    EXPECT_NEAR(facts.sizes[1].height(), 792, 0.01);
    EXPECT_EQ(facts.title, QStringLiteral("Contact Sheet.v2"));
    EXPECT_EQ(facts.creator, QStringLiteral("Quennel Vellora Pro 8"));
    EXPECT_EQ(facts.author, QStringLiteral("Ana Pérez"));
    EXPECT_EQ(facts.keywords, QStringLiteral("travel, 2024"));
}

TEST(RenderTarget, EmptyMetadataFieldsAreLeftOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("print.pdf"));
    auto target = RenderTarget::createPdfFile(path, kLetter, PdfMetadata::forPath(path));
    ASSERT_TRUE(target);
    // This page is never ended explicitly; finish() has to close it for the file to count one
    // page.
    target->beginPage();
    ASSERT_TRUE(target->finish());
    const PdfFacts facts = readPdf(path);
    EXPECT_EQ(facts.pages, 1);
    EXPECT_EQ(facts.title, QStringLiteral("print"));
    EXPECT_TRUE(facts.author.isEmpty());
    EXPECT_TRUE(facts.keywords.isEmpty());
}

TEST(RenderTarget, UnfinishedRenderLeavesNothingAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("new.pdf"));
    const QString existing = dir.filePath(QStringLiteral("old.pdf"));
    {
        QFile old(existing);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous export");
    }
    // Each target is destroyed at the end of its round, with one page complete and a second one
    // open. The first path had no file before and must have none afterwards; the second must keep
    // its old bytes.
    for (const QString &path : {fresh, existing}) {
        auto target = RenderTarget::createPdfFile(path, kA4, PdfMetadata::forPath(path));
        ASSERT_TRUE(target);
        target->beginPage();
        fillRect(target->cr(), QRectF(0, 0, 100, 100), 1, 0, 0);
        target->beginPage();
        // Dropped without finish(): a stopped or failed export.
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("old.pdf")});
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("previous export"));
}

TEST(RenderTarget, FinishedRenderReplacesAnExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    // Three pages in the old file against one in the new make it clear which of them is read.
    ASSERT_TRUE(writeTestPdf(path, {kLetter, kLetter, kLetter}));
    auto target = RenderTarget::createPdfFile(path, kA4, PdfMetadata::forPath(path));
    ASSERT_TRUE(target);
    target->beginPage();
    EXPECT_EQ(readPdf(path).pages, 3) << "the old file stays until the new one is complete";
    ASSERT_TRUE(target->finish());
    EXPECT_EQ(readPdf(path).pages, 1);
    EXPECT_EQ(filesIn(dir.path()).size(), 1);
}

TEST(RenderTarget, FailedCompletionLeavesNoFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("export"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/sheet.pdf");
    auto target = RenderTarget::createPdfFile(path, kA4, PdfMetadata::forPath(path));
    ASSERT_TRUE(target);
    target->beginPage();
    ASSERT_TRUE(QDir(folder).removeRecursively()); // the export folder goes away mid-render
    QString error;
    EXPECT_FALSE(target->finish(&error));
    EXPECT_FALSE(error.isEmpty());
    // A repeated finish() must not turn the failure into a success. The error argument may be left
    // out.
    EXPECT_FALSE(target->finish()) << "the first result stands";
    EXPECT_FALSE(QFile::exists(path));
}

TEST(RenderTarget, UnusableTargetsFailWithoutFiles)
{
    QTemporaryDir dir;
    QString error;
    // Only this case asks for an error text; the others rest on the null result. The closing check
    // makes sure that the refused page size didn't leave an x.pdf behind.
    EXPECT_FALSE(
        RenderTarget::createPdfFile(dir.filePath(QStringLiteral("missing/folder/x.pdf")), kA4, PdfMetadata(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(RenderTarget::createPdfFile(dir.filePath(QStringLiteral("x.pdf")), QSizeF(0, 100), PdfMetadata()));
    EXPECT_FALSE(RenderTarget::createPdfInMemory(QSizeF(-1, 100)));
    EXPECT_FALSE(RenderTarget::createImage(QSize(0, 10), 1.0));
    EXPECT_FALSE(RenderTarget::createImage(QSize(10, 10), 0.0));
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

TEST(RenderTarget, PageCoordinatesRunFromTheTopLeftDownward)
{
    auto target = RenderTarget::createPdfInMemory(kLetter);
    ASSERT_TRUE(target);
    ASSERT_TRUE(target->beginPage());
    fillRect(target->cr(), QRectF(0, 0, 100, 50), 0, 0, 0);     // top-left block
    fillRect(target->cr(), QRectF(512, 742, 100, 50), 1, 0, 0); // bottom-right block
    ASSERT_TRUE(target->finish());
    // The bytes are fetched after finish(), once the document is complete.
    const QByteArray pdf = target->pdfData();
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    const auto reopened = PdfPicture::openData(pdf);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->pageSize(), kLetter);
    // The first 40 bytes still carry the PDF header, but a document cut off there must not open.
    EXPECT_FALSE(PdfPicture::openData(pdf.left(40)));

    // At 72 dpi one pixel is one point, so the drawing coordinates can be probed as they are.
    const QImage page = rasterizePdfPage(pdf, 0, 72);
    ASSERT_EQ(page.size(), QSize(612, 792));
    EXPECT_EQ(qGray(page.pixel(20, 20)), 0);
    EXPECT_EQ(qGray(page.pixel(20, 60)), 255);  // below the block: paper
    // PDF's own origin is at the bottom left. Without the flip, the black block would cover y 742
    // to 792 and be hit here.
    EXPECT_EQ(qGray(page.pixel(20, 770)), 255); // bottom-left: paper
    EXPECT_TRUE(isReddish(page.pixel(600, 780)));
}

TEST(RenderTarget, ImageTargetScalesPointsToPixelsAndClearsEachPage)
{
    // 200 × 100 pixels at 2 pixels per point make a page of 100 × 50 points. The square of 10
    // points below thus fills pixels 0 to 19, with (19, 19) just inside and (21, 21) just outside.
    auto target = RenderTarget::createImage(QSize(200, 100), 2.0);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->pageSize(), QSizeF(100, 50));
    ASSERT_TRUE(target->beginPage());
    fillRect(target->cr(), QRectF(0, 0, 10, 10), 1, 0, 0);
    target->endPage();
    QImage image = target->image();
    ASSERT_EQ(image.size(), QSize(200, 100));
    EXPECT_TRUE(isReddish(image.pixel(19, 19)));
    EXPECT_EQ(qAlpha(image.pixel(21, 21)), 0);

    // Nothing is drawn on this second page, so red at (5, 5) could only be left over from the
    // first.
    ASSERT_TRUE(target->beginPage());
    target->endPage();
    EXPECT_EQ(qAlpha(target->image().pixel(5, 5)), 0);
}

TEST(RenderTarget, SurfacesDrawStretchedAndTiled)
{
    // A 2 × 1 picture: red then blue.
    QImage tile(2, 1, QImage::Format_ARGB32_Premultiplied);
    tile.setPixel(0, 0, qRgb(255, 0, 0));
    tile.setPixel(1, 0, qRgb(0, 0, 255));
    const CairoSurface surface = surfaceForImage(tile);
    ASSERT_TRUE(surface);

    auto target = RenderTarget::createImage(QSize(80, 40), 1.0);
    ASSERT_TRUE(target->beginPage());
    // Each source pixel is stretched to 20 × 20, with the seam at x = 20. The probes at 5 and 35
    // keep away from it, as filtering may blend the colours there.
    target->drawSurface(surface, QRectF(0, 0, 40, 20));
    // The first rectangle sets the size and origin of one tile, the second the area to fill: 40 ×
    // 20 holds four columns and two rows. In each tile the first 5 points are red and the rest
    // blue, so 41 is red and 48 blue. The blue probes at y = 35 lie in the second row.
    paintSurfaceTiled(target->cr(), surface.get(), QRectF(40, 20, 10, 10), QRectF(40, 20, 40, 20));
    target->endPage();
    const QImage image = target->image();
    EXPECT_TRUE(isReddish(image.pixel(5, 10)));
    EXPECT_TRUE(isBluish(image.pixel(35, 10)));
    // This point lies outside both drawn areas and must stay transparent.
    EXPECT_EQ(qAlpha(image.pixel(5, 30)), 0);
    // Tiles repeat every 10 points from (40, 20): red then blue halves.
    for (int x : {41, 51, 61, 71})
        EXPECT_TRUE(isReddish(image.pixel(x, 25))) << x;
    for (int x : {48, 58, 68, 78})
        EXPECT_TRUE(isBluish(image.pixel(x, 35))) << x;
}

TEST(RenderTarget, JpegPicturesAreEmbeddedAsJpegOthersAreNot)
{
    QTemporaryDir dir;
    const QString jpegPath = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(writeQuadrantJpeg(jpegPath, {800, 600}));
    const QString pdfPath = dir.filePath(QStringLiteral("out.pdf"));
    {
        auto target = RenderTarget::createPdfFile(pdfPath, kA4, PdfMetadata::forPath(pdfPath));
        ASSERT_TRUE(target);
        target->beginPage();
        // The same photo is drawn twice: at quality 80 with JPEG bytes attached, at y = 50, and at
        // quality 0 without them, at y = 400. Exactly one of the two embedded images must then be
        // a JPEG.
        for (int quality : {80, 0}) {
            DecodeRequest request;
            request.box = QSize(400, 300);
            request.jpegQuality = quality;
            // The picture goes out of scope before the page ends: the target keeps it.
            const Picture picture = PictureLoader::decode(jpegPath, request);
            ASSERT_TRUE(picture.ok());
            EXPECT_EQ(picture.jpegData().isEmpty(), quality == 0);
            target->drawSurface(picture.surface(), QRectF(50, quality ? 50 : 400, 200, 150));
        }
        ASSERT_TRUE(target->finish());
    }
    const auto encodings = embeddedImageEncodings(pdfPath);
    // Skipping leaves the test at this point, so the colour checks below run only where the tool
    // gave a list.
    if (!encodings)
        GTEST_SKIP() << "pdfimages is not installed";
    ASSERT_EQ(encodings->size(), 2);
    EXPECT_EQ(encodings->count(QStringLiteral("jpeg")), 1) << encodings->join(u',').toStdString();

    const QImage page = rasterizePdfPage(pdfPath, 0, 72);
    // The upper copy covers (50, 50) to (250, 200). The probes sit 10 points inside its red
    // top-left and blue bottom-right corners, which shows that it is neither flipped nor cropped.
    EXPECT_TRUE(isReddish(page.pixel(60, 60)));
    EXPECT_TRUE(isBluish(page.pixel(240, 190)));
    EXPECT_TRUE(isReddish(page.pixel(60, 410)));
}

TEST(RenderTarget, PdfPicturesDrawAsVectorsOrPixels)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("art.pdf"));
    // A 200 × 100 page whose left half is green; the right half paints nothing.
    ASSERT_TRUE(writeTestPdf(source, {QSizeF(200, 100)},
                             [](cairo_t *cr, int) { fillRect(cr, QRectF(0, 0, 100, 100), 0, 1, 0); }));
    auto pdf = PdfPicture::open(source);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->pageSize(), QSizeF(200, 100));

    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    auto target = RenderTarget::createPdfFile(out, kLetter, PdfMetadata::forPath(out));
    target->beginPage();
    // The black backdrop tells bare areas from white paper.
    fillRect(target->cr(), QRectF(0, 0, 612, 792), 0, 0, 0);
    // The last argument asks for white paper beneath the drawing. At twice its size the page has
    // its green half at x 100 to 300 and its empty half at 300 to 500, so x = 150 probes the first
    // and x = 450 the second.
    pdf->paint(target->cr(), QRectF(100, 100, 400, 200), false);
    pdf->paint(target->cr(), QRectF(100, 400, 400, 200), true);
    ASSERT_TRUE(target->finish());

    const QImage page = rasterizePdfPage(out, 0, 72);
    EXPECT_GT(qGreen(page.pixel(150, 200)), 200);
    EXPECT_EQ(qGray(page.pixel(450, 200)), 0) << "no paper: the black shows through";
    EXPECT_EQ(qGray(page.pixel(450, 500)), 255) << "paper asked for";
    if (const auto encodings = embeddedImageEncodings(out)) {
        EXPECT_TRUE(encodings->isEmpty()) << "vector drawing embeds no image";
    }

    // The same page as pixels: green fills the left 20 of 40 columns. The empty half is
    // transparent without paper and white with it.
    const QImage pixels = pdf->rasterize(QSize(40, 20), false);
    ASSERT_EQ(pixels.size(), QSize(40, 20));
    EXPECT_GT(qGreen(pixels.pixel(5, 10)), 200);
    EXPECT_EQ(qAlpha(pixels.pixel(35, 10)), 0);
    EXPECT_EQ(qGray(pdf->rasterize(QSize(40, 20), true).pixel(35, 10)), 255);
}
