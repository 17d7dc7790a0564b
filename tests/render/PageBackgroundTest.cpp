// Page renders, backgrounds and margin guides, checked on rasterised pages.
#include "render/PageBackground.h"
#include "model/keys/DocumentKeys.h"
#include "platform/ColorArchive.h"
#include "platform/PdfPicture.h"
#include "render/ImageCache.h"
#include "render/MarginGuides.h"
#include "render/PageContext.h"
#include "support/RenderFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cairo.h>
#include <gtest/gtest.h>

using namespace vellora::render;
namespace model = vellora::model;
using vellora::testing::isBluish;
using vellora::testing::isReddish;
using vellora::testing::rasterizePdfPage;
namespace d = vellora::model::keys::document;

namespace {

// In points. Pages are rasterised at one pixel per point, so a probe's pixel coordinates are also
// its distance in points from the top-left corner.
const QSizeF kPage(200, 300);

// Accepts 246 to 255 in each channel, which leaves some room for rounding in the rasteriser. Alpha
// is not looked at.
bool isWhite(QRgb p)
{
    return qRed(p) > 245 && qGreen(p) > 245 && qBlue(p) > 245;
}

// The page of a finished preview render, rasterised at 72 dpi onto white paper. A
// pixel poppler leaves unpainted is white as well, so "unpainted" tests use a
// background under the page (see pageIsUnpainted).
QImage raster(const RenderContext &context)
{
    return rasterizePdfPage(previewPDFData(context), 0, 72);
}

// Whether the page's PDF leaves the point unpainted: rasterised without paper, where
// nothing is drawn stays transparent.
bool pageIsUnpainted(const QByteArray &pdf, const QPoint &probe)
{
    // A PDF that cannot be opened counts as painted, so a test that expects an unpainted point
    // fails instead of passing on missing data.
    auto picture = vellora::platform::PdfPicture::openData(pdf);
    if (!picture)
        return false;
    const QImage image = picture->rasterize(QSize(int(kPage.width()), int(kPage.height())), false);
    // Only full transparency counts as unpainted; a pixel that is covered even slightly does not.
    return qAlpha(image.pixel(probe)) == 0;
}

// PNG keeps its density in whole dots per metre: 72 dpi comes back a hair off.
void expectNear(const QSizeF &actual, const QSizeF &expected)
{
    // 2835 dots per metre are about 72.009 dpi, so 100 pixels come back as about 99.988 points,
    // well inside the tolerance.
    EXPECT_NEAR(actual.width(), expected.width(), 0.05);
    EXPECT_NEAR(actual.height(), expected.height(), 0.05);
}

// Builds a document with the same page size as kPage, so margins measured from the right or bottom
// edge agree with the rendered page. A value passed for a key already present replaces the
// default.
QVariantMap documentWith(std::initializer_list<std::pair<QString, QVariant>> values)
{
    QVariantMap document{{d::width, 200.0f}, {d::height, 300.0f}};
    for (const auto &[key, value] : values)
        document.insert(key, value);
    return document;
}

// Gives each test its own temporary folder with a two-coloured picture. The colours show which
// half of the picture landed on a probe, and so reveal wrong scaling or placement that a plain
// picture would hide.
class PageBackgroundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a folder the picture has nowhere to go, so the test stops here.
        ASSERT_TRUE(m_dir.isValid());
        // 100 × 50 pixels at 72 dpi: 100 × 50 points, red left half, blue right half.
        m_picture = m_dir.filePath(QStringLiteral("background.png"));
        QImage image(100, 50, QImage::Format_RGB32);
        // The whole image starts blue; the loop then paints columns 0 to 49 red, which puts the
        // seam at x = 50.
        image.fill(QColor(0, 0, 255));
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                image.setPixel(x, y, qRgb(255, 0, 0));
        image.setDotsPerMeterX(2835); // 72 dpi
        image.setDotsPerMeterY(2835);
        ASSERT_TRUE(image.save(m_picture));
    }

    // A finished render of the background alone.
    RenderContext render(const PageBackgroundSettings &settings, OutputType type, RenderFlags flags,
                         const BackgroundImage &image = {})
    {
        // The steps have a fixed order: open, set type and flags, draw, end. The type and flags
        // must be in place before the background is drawn, and the document must be ended before a
        // caller reads its bytes.
        RenderContext context;
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning a context cannot do.
        EXPECT_EQ(createPDFInMemoryForPreview(context, kPage), PdfOpenResult::Opened);
        context.outputType = type;
        context.flags = flags;
        addPDFPageBackground(context, settings, image);
        EXPECT_TRUE(endPDFDocument(context));
        return context;
    }

    // Removes the folder and the files in it when the fixture is destroyed, so nothing a test
    // writes here outlives it.
    QTemporaryDir m_dir;
    QString m_picture;
};

} // namespace

TEST_F(PageBackgroundTest, PreviewIsWhiteWithoutABackgroundAndExportUnpainted)
{
    // The same settings are rendered twice, so the difference between white and unpainted comes
    // from the output type and flags alone.
    const auto off = PageBackgroundSettings::fromDocument(documentWith({{d::backgroundOn, false}}));
    const RenderContext preview = render(off, OutputType::Preview, RenderFlag::PreviewImages);
    EXPECT_FALSE(pageIsUnpainted(previewPDFData(preview), QPoint(100, 150))) << "preview paints white";
    const RenderContext exported = render(off, OutputType::SinglePdf, {});
    EXPECT_TRUE(pageIsUnpainted(previewPDFData(exported), QPoint(100, 150)));

    // A picture background without a picture: white in the preview, nothing in an export.
    const auto noPicture = PageBackgroundSettings::fromDocument(
        documentWith({{d::backgroundOn, true}, {d::backgroundType, 1}, {d::backgroundImageSpecified, false}}));
    // No image is passed, so render() uses its empty default, as a caller without a picture would.
    EXPECT_FALSE(pageIsUnpainted(previewPDFData(render(noPicture, OutputType::Preview, RenderFlag::PreviewImages)),
                                 QPoint(100, 150)));
    EXPECT_TRUE(pageIsUnpainted(previewPDFData(render(noPicture, OutputType::SinglePdf, {})), QPoint(100, 150)));
}

TEST_F(PageBackgroundTest, ColourFillsThePageOpaque)
{
    // If the alpha of 40 were used, red over white paper would come out near (255, 215, 215), a
    // pale pink.
    QColor translucentRed(255, 0, 0, 40); // its own alpha is not used
    auto settings = PageBackgroundSettings::fromDocument(
        documentWith({{d::backgroundOn, true},
                      {d::backgroundType, 0},
                      {d::backgroundColor, vellora::platform::archivedDataForObject(translucentRed)}}));
    // The flags are empty, so the preview case also shows that a colour fill does not depend on
    // the PreviewImages flag.
    for (OutputType type : {OutputType::Preview, OutputType::SinglePdf, OutputType::Printing}) {
        const QImage page = raster(render(settings, type, {}));
        ASSERT_FALSE(page.isNull());
        // Two points near opposite corners show that the fill reaches across the page and not just
        // part of it.
        EXPECT_TRUE(isReddish(page.pixel(2, 2))) << int(type);
        EXPECT_TRUE(isReddish(page.pixel(197, 297))) << int(type);
    }
    // A colour that cannot be read, or none at all, fills the page black.
    for (const QVariant &damaged : {QVariant(QByteArray("damaged")), QVariant(QStringLiteral("red")), QVariant()}) {
        // The three inputs are bytes that are no archive, a string where bytes belong, and an
        // invalid variant, for which the key is left out of the document altogether.
        QVariantMap document = documentWith({{d::backgroundOn, true}, {d::backgroundType, 0}});
        if (damaged.isValid())
            document.insert(d::backgroundColor, damaged);
        const QImage page = raster(render(PageBackgroundSettings::fromDocument(document), OutputType::SinglePdf, {}));
        ASSERT_FALSE(page.isNull());
        // The raster lies on white paper, so a page that was not filled at all would fail here
        // too.
        EXPECT_LT(qGray(page.pixel(100, 150)), 10) << damaged.typeName();
    }
}

TEST_F(PageBackgroundTest, PictureRectanglesOfEveryFitting)
{
    // A 100 × 50 point picture on a 200 × 300 page.
    const QSizeF picture(100, 50);
    // Fit takes the smaller scale, min(200/100, 300/50) = 2, giving 200 × 100 with (300 − 100) / 2
    // = 100 above it. Fill takes the larger, 6, giving 600 × 300 that starts at (200 − 600) / 2 =
    // −200. Centring at natural size leaves 50 at the left and 125 at the top. The value 6 yields
    // no rectangle.
    const std::tuple<int, QRectF, bool> cases[] = {
        {0, QRectF(0, 0, 100, 50), false},     // natural size, top-left
        {1, QRectF(0, 100, 200, 100), false},  // fit, centred
        {2, QRectF(-200, 0, 600, 300), false}, // fill: page height, centred, equal overflow
        {3, QRectF(0, 0, 200, 300), false},    // stretch
        {4, QRectF(0, 0, 100, 50), true},      // tiles from the top-left
        {5, QRectF(50, 125, 100, 50), false},  // natural size, centred
        {6, QRectF(), false},
    };
    for (const auto &[fitting, expected, tiled] : cases) {
        // Starts as the opposite of what is expected, so the check passes only if the function
        // really writes the flag, also when it returns an empty rectangle.
        bool isTiled = !tiled;
        EXPECT_EQ(backgroundImageRect(model::fromInt<BackgroundFittingType>(fitting), picture, kPage, &isTiled),
                  expected)
            << fitting;
        EXPECT_EQ(isTiled, tiled) << fitting;
    }
    // A picture without width gives an empty rectangle even where no scaling is involved. This
    // call also leaves out the optional tiling flag.
    EXPECT_TRUE(backgroundImageRect(BackgroundFittingType::OriginalSize, QSizeF(0, 50), kPage).isEmpty());
}

TEST_F(PageBackgroundTest, PictureFittingsOnTheRasterisedPage)
{
    struct Probe
    {
        QPoint at;
        char colour; // 'r' red, 'b' blue, 'w' unpainted
    };
    // The probes follow from the rectangles in the test above. Under fill the picture spans x −200
    // to 400, so its seam is at 100: x = 5 is red and x = 195 blue. Tiles repeat every 100 points
    // across and 50 down, so x = 125 falls 25 points into the second tile, which is red, and x =
    // 175 falls 75 points into it, which is blue.
    const std::pair<int, std::vector<Probe>> cases[] = {
        {0, {{{25, 25}, 'r'}, {{75, 25}, 'b'}, {{150, 150}, 'w'}, {{25, 75}, 'w'}}},
        {1, {{{50, 175}, 'r'}, {{150, 175}, 'b'}, {{100, 50}, 'w'}, {{100, 250}, 'w'}}},
        {2, {{{50, 150}, 'r'}, {{150, 150}, 'b'}, {{5, 5}, 'r'}, {{195, 295}, 'b'}}},
        {3, {{{5, 5}, 'r'}, {{95, 295}, 'r'}, {{105, 5}, 'b'}, {{195, 295}, 'b'}}},
        {4, {{{25, 25}, 'r'}, {{125, 75}, 'r'}, {{175, 275}, 'b'}, {{25, 275}, 'r'}}},
        {5, {{{75, 150}, 'r'}, {{125, 150}, 'b'}, {{25, 150}, 'w'}, {{100, 100}, 'w'}}},
    };
    for (const auto &[fitting, probes] : cases) {
        auto settings = PageBackgroundSettings::fromDocument(documentWith({{d::backgroundOn, true},
                                                                           {d::backgroundType, 1},
                                                                           {d::backgroundImageSpecified, true},
                                                                           {d::backgroundImagePath, m_picture},
                                                                           {d::backgroundFittingType, fitting}}));
        // The size in points follows from the file's own pixels and density, so it stays 100 × 50
        // with 144 passed here.
        const BackgroundImage image = loadBackgroundImage(settings, 144);
        ASSERT_FALSE(image.isNull()) << fitting;
        expectNear(image.pointSize, QSizeF(100, 50));
        // An export paints no white of its own under the picture, which is what lets the 'w'
        // probes find transparent points.
        const RenderContext context = render(settings, OutputType::SinglePdf, {}, image);
        const QImage page = raster(context);
        ASSERT_FALSE(page.isNull());
        for (const Probe &probe : probes) {
            const QRgb pixel = page.pixel(probe.at);
            const char *where = "probe";
            // Red and blue can be read from the raster on paper. An unpainted point would look
            // white there, so the last branch goes back to the PDF itself.
            if (probe.colour == 'r')
                EXPECT_TRUE(isReddish(pixel))
                    << "fitting " << fitting << " " << where << " " << probe.at.x() << "," << probe.at.y();
            else if (probe.colour == 'b')
                EXPECT_TRUE(isBluish(pixel))
                    << "fitting " << fitting << " " << where << " " << probe.at.x() << "," << probe.at.y();
            else
                EXPECT_TRUE(pageIsUnpainted(previewPDFData(context), probe.at))
                    << "fitting " << fitting << " " << probe.at.x() << "," << probe.at.y();
        }
    }
}

TEST_F(PageBackgroundTest, PreviewPictureComesThroughTheCacheAndObeysTheImagesToggle)
{
    ImageCache cache;
    auto settings = PageBackgroundSettings::fromDocument(documentWith({{d::backgroundOn, true},
                                                                       {d::backgroundType, 1},
                                                                       {d::backgroundImageSpecified, true},
                                                                       {d::backgroundImagePath, m_picture},
                                                                       {d::backgroundFittingType, 3}}));
    // The picture is there as soon as the call returns; no waiting for background work is needed
    // before it is drawn or looked up in the cache.
    const BackgroundImage image = previewBackgroundImage(cache, settings);
    ASSERT_FALSE(image.isNull());
    expectNear(image.pointSize, QSizeF(100, 50));
    bool found = false;
    cache.cachedImageForPath(m_picture, &found);
    EXPECT_TRUE(found) << "the thumbnail is kept for the next refresh";

    // Stretched over the page, the seam lies at x = 100, so the probes at 50 and 150 sit in the
    // middle of each half.
    QImage page = raster(render(settings, OutputType::Preview, RenderFlag::PreviewImages, image));
    EXPECT_TRUE(isReddish(page.pixel(50, 150)));
    EXPECT_TRUE(isBluish(page.pixel(150, 150)));
    // Without pictures in the preview, the page is white.
    const RenderContext plain = render(settings, OutputType::Preview, {}, image);
    // Both checks are needed: the raster alone would be white for an unpainted page too, and this
    // one alone would accept any colour.
    EXPECT_FALSE(pageIsUnpainted(previewPDFData(plain), QPoint(50, 150)));
    EXPECT_TRUE(isWhite(raster(plain).pixel(50, 150)));

    // A file that is no picture: the unknown-file image, not a failure.
    settings.imagePath = m_dir.filePath(QStringLiteral("missing.jpg"));
    // The settings are otherwise unchanged, so only the path to a file that does not exist makes
    // the difference.
    EXPECT_FALSE(previewBackgroundImage(cache, settings).isNull());
    // An export of it draws nothing.
    EXPECT_TRUE(loadBackgroundImage(settings, 150).isNull());
}

TEST_F(PageBackgroundTest, PdfBackgroundStaysVector)
{
    const QString pdf = m_dir.filePath(QStringLiteral("paper.pdf"));
    // Only the left half of this PDF page is painted; the right half stays empty.
    ASSERT_TRUE(vellora::testing::writeTestPdf(pdf, {QSizeF(100, 50)}, [](cairo_t *cr, int) {
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 0, 0, 50, 50);
        cairo_fill(cr);
    }));
    auto settings = PageBackgroundSettings::fromDocument(documentWith({{d::backgroundOn, true},
                                                                       {d::backgroundType, 1},
                                                                       {d::backgroundImageSpecified, true},
                                                                       {d::backgroundImagePath, pdf},
                                                                       {d::backgroundFittingType, 3}}));
    const BackgroundImage image = loadBackgroundImage(settings, 150);
    // A set pdf member shows that the background is held as a PDF and was not turned into pixels
    // on loading.
    ASSERT_TRUE(image.pdf);
    const QImage page = raster(render(settings, OutputType::SinglePdf, {}, image));
    // Stretching doubles the width, so the red half covers x 0 to 100. The empty half paints
    // nothing, and the white paper shows at x = 150.
    EXPECT_TRUE(isReddish(page.pixel(50, 150)));
    EXPECT_TRUE(isWhite(page.pixel(150, 150)));
}

TEST(MarginGuides, OnlyInThePreviewAndWithTheGuidesFlag)
{
    // The four margins all differ, so a guide drawn with another side's margin misses its probe.
    const auto settings = MarginGuideSettings::fromDocument(documentWith(
        {{d::topMargin, 20.0f}, {d::bottomMargin, 30.0f}, {d::leftMargin, 40.0f}, {d::rightMargin, 50.0f}}));
    struct Case
    {
        OutputType type;
        RenderFlags flags;
        bool guides;
    };
    const Case cases[] = {
        {OutputType::Preview, RenderFlag::PreviewGuides, true},
        {OutputType::Preview, {}, false},
        {OutputType::SinglePdf, RenderFlag::PreviewGuides, false},
        {OutputType::Printing, RenderFlag::PreviewGuides, false},
    };
    // The last two cases keep the guides flag set, which shows that the output type alone is
    // enough to suppress the guides.
    for (const Case &c : cases) {
        RenderContext context;
        ASSERT_EQ(createPDFInMemoryForPreview(context, kPage), PdfOpenResult::Opened);
        context.outputType = c.type;
        context.flags = c.flags;
        context.zoom = 0.5; // two points wide: one screen pixel at half size
        // Page 1 is odd, so left and right would keep their sides even with facing pages.
        drawPreviewMarginGuides(context, settings, 1);
        ASSERT_TRUE(endPDFDocument(context));
        const QImage page = rasterizePdfPage(previewPDFData(context), 0, 72);
        ASSERT_FALSE(page.isNull());
        // Top at y 20, bottom at 300 − 30, left at x 40, right at 200 − 50.
        for (const QPoint &on : {QPoint(100, 20), QPoint(100, 270), QPoint(40, 150), QPoint(150, 150)})
            EXPECT_EQ(!isWhite(page.pixel(on)), c.guides) << int(c.type) << " at " << on.x() << "," << on.y();
        // The centre stays white in each case: guides are lines and fill nothing between them.
        EXPECT_TRUE(isWhite(page.pixel(100, 150)));
    }
}

TEST(MarginGuides, FacingPagesMirrorEvenPages)
{
    auto settings = MarginGuideSettings::fromDocument(
        documentWith({{d::leftMargin, 40.0f}, {d::rightMargin, 50.0f}, {d::useFacingPages, true}}));
    // On an even page the two margins change places: the left guide moves to 50 and the right one
    // to 200 − 40 = 160. Page 3 keeps 40 and 200 − 50 = 150.
    MarginGuideLines even = marginGuideLines(settings, 2);
    EXPECT_EQ(even.left, 50);
    EXPECT_EQ(even.right, 160);
    MarginGuideLines odd = marginGuideLines(settings, 3);
    EXPECT_EQ(odd.left, 40);
    EXPECT_EQ(odd.right, 150);
    // With facing pages off, the same even page uses the left margin as given.
    settings.useFacingPages = false;
    even = marginGuideLines(settings, 2);
    EXPECT_EQ(even.left, 40);
}

TEST(PageContext, FileRendersReplaceAFileOnlyOnceComplete)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sheet.pdf"));
    {
        // The block closes the file before any render starts, so "old" is on disk by then.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Opens the file anew on each call, so it sees a replacement under the same path. A missing
    // file reads as empty, which matches none of the expected contents.
    auto contents = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    PdfDocumentInfo info{QStringLiteral("Ann"), QStringLiteral("trip")};

    // An abandoned render leaves the old file as it was.
    {
        // The context goes out of scope without endPDFDocument, and that is what abandons the
        // render.
        RenderContext abandoned;
        abandoned.outputType = OutputType::SinglePdf;
        ASSERT_EQ(createPDFForFilePath(abandoned, path, kPage, info), PdfOpenResult::Opened);
    }
    EXPECT_EQ(contents(), QByteArray("old"));

    RenderContext context;
    context.outputType = OutputType::SinglePdf;
    ASSERT_EQ(createPDFForFilePath(context, path, kPage, info), PdfOpenResult::Opened);
    // Opening has already begun the first page, so this one call brings the count to the 2 checked
    // below.
    ASSERT_TRUE(startPDFPage(context)) << "a second page";
    EXPECT_EQ(contents(), QByteArray("old")) << "replaced before the new file was complete";
    // Ending the document is the step that puts the new file in place of the old one.
    ASSERT_TRUE(endPDFDocument(context));
    const QByteArray bytes = contents();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("Ann")) << "Author in an export";
    EXPECT_TRUE(bytes.contains("trip")) << "Keywords in an export";
    // Reading the file back shows that it is a complete PDF; the checks above only search its raw
    // bytes.
    auto pdf = vellora::platform::PdfPicture::open(path);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->pageCount(), 2);
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed. The
    // abandoned render used the same folder, so its leftovers would show as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Sheet.pdf")})
        << "no temporary file stays behind";

    // Printing leaves out Author and Keywords.
    context = RenderContext();
    // The context was just reset, so nothing of the finished export carries over. The same info is
    // passed again, and only the output type differs.
    context.outputType = OutputType::Printing;
    ASSERT_EQ(createPDFForFilePath(context, path, kPage, info), PdfOpenResult::Opened);
    ASSERT_TRUE(endPDFDocument(context));
    const QByteArray printedBytes = contents();
    EXPECT_FALSE(printedBytes.contains("Ann"));
    EXPECT_FALSE(printedBytes.contains("trip"));
    // Finding the title also shows that document information can be found in the raw bytes, which
    // gives the two absences above their meaning.
    EXPECT_TRUE(printedBytes.contains("Sheet")) << "Title from the file name";
}

TEST(PageContext, WhatEachOutputTypeIncludes)
{
    // type, Author and Keywords, header/footer/watermark, preview marks
    const std::tuple<OutputType, bool, bool, bool> cases[] = {
        {OutputType::SinglePdf, true, true, false},    {OutputType::PdfPerPage, true, true, false},
        {OutputType::ImagePerPage, true, true, false}, {OutputType::Printing, false, false, false},
        {OutputType::Preview, false, true, true},
    };
    // Printing is the one type without header, footer and watermark, and the preview the one with
    // marks. The three export types agree in all columns.
    for (const auto &[type, authorAndKeywords, texts, marks] : cases) {
        EXPECT_EQ(writesAuthorAndKeywords(type), authorAndKeywords) << int(type);
        EXPECT_EQ(drawsHeaderFooterAndWatermark(type), texts) << int(type);
        EXPECT_EQ(drawsPreviewMarks(type), marks) << int(type);
    }
}

TEST(PageContext, FailuresOpenNothing)
{
    RenderContext context;
    // A page without width is refused, and the context stays unopened for the calls that follow.
    EXPECT_EQ(createPDFInMemoryForPreview(context, QSizeF(0, 100)), PdfOpenResult::CannotCreate);
    EXPECT_FALSE(context.canDraw());
    // Each page call must cope with a context that has no document: those that return a result
    // report false, and endPDFPage simply returns.
    EXPECT_FALSE(startPDFPage(context));
    endPDFPage(context);
    EXPECT_FALSE(endPDFDocument(context));
    // Drawing into a render that failed does nothing.
    addPDFPageBackground(context, PageBackgroundSettings(), BackgroundImage());
    drawPreviewMarginGuides(context, MarginGuideSettings(), 1);
    context.outputType = OutputType::SinglePdf;
    // The same context is tried again after its failure, first with a folder that does not exist
    // and then with an empty path.
    EXPECT_EQ(createPDFForFilePath(context, QStringLiteral("/nonexistent-folder/x.pdf"), kPage, {}),
              PdfOpenResult::CannotCreate);
    EXPECT_EQ(createPDFForFilePath(context, QString(), kPage, {}), PdfOpenResult::CannotCreate);
    // A failed open must not leave a file at the target path.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/nonexistent-folder/x.pdf")));
}
