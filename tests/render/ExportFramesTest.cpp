// Frames of exported pages: pictures resampled, placed, turned, flipped, masked and
// decorated, drawn into a PDF and checked with poppler and pdfimages.
#include "model/keys/OutputKeys.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/RectString.h"
#include "render/FrameDrawing.h"
#include "render/PageContext.h"
#include "support/RenderFixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cairo.h>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <vips/vips8>

using namespace vellora::render;
namespace model = vellora::model;
using vellora::testing::isBluish;
using vellora::testing::isReddish;
using vellora::testing::rasterizePdfPage;

namespace {

// A picture of two halves, `left` and `right`, made with libvips; the file name's
// extension picks the format. `ppi` 0 writes no resolution; `alpha` adds a half
// transparent alpha channel.
bool writeHalves(const QString &path, int width, int height, QColor left, QColor right, double ppi = 0,
                 bool alpha = false)
{
    try {
        // One entry per band: ifthenelse makes as many bands as these vectors have entries, so a
        // fourth entry is what turns the picture into one with alpha.
        std::vector<double> l{double(left.red()), double(left.green()), double(left.blue())};
        std::vector<double> r{double(right.red()), double(right.green()), double(right.blue())};
        if (alpha) {
            l.push_back(128);
            r.push_back(128);
        }
        // Each pixel of this image holds its own coordinates, x in band 0 and y in band 1.
        // Comparing band 0 with half the width therefore gives the mask for the left half: columns
        // 0 to 199 of a 400 pixel picture.
        const vips::VImage xy = vips::VImage::xyz(width, height);
        vips::VImage image = (xy[0] < width / 2)
                                 .ifthenelse(l, r)
                                 .cast(VIPS_FORMAT_UCHAR)
                                 .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        // libvips keeps resolution in pixels per millimetre, hence the division: 288 per inch is
        // stored as about 11.34.
        if (ppi > 0)
            image = image.copy(vips::VImage::option()->set("xres", ppi / 25.4)->set("yres", ppi / 25.4));
        image.write_to_file(QFile::encodeName(path).data());
        return true;
    } catch (const vips::VError &) {
        // libvips gathers messages in a buffer that outlives the exception; emptying it keeps this
        // failure out of later error texts. Callers learn of it through the false result.
        vips_error_clear();
        return false;
    }
}

// Starting point that the drawing tests copy and change. The colours are set here, but no fill,
// stroke or shadow is switched on, so a test sees just the decoration it asks for.
FrameDrawingSettings baseSettings()
{
    FrameDrawingSettings s;
    s.frame.fittingType = PictureFittingType::ScaleToFill;
    s.frame.cornerRadius = 20;
    s.decorations.shadowColor = QColor(Qt::black);
    s.decorations.fillColor = QColor(Qt::white);
    s.decorations.strokeColor = QColor(Qt::black);
    s.decorations.polaroidColor = QColor(128, 128, 128);
    s.dpi = 150;
    s.compressionFactor = 0.9;
    return s;
}

// Leaves the placement at its default, which means automatic; tests of manual placement change the
// returned cell. The angle is in degrees.
FrameCell cell(const QString &path, const QRectF &frame, int angle = 0)
{
    FrameCell c;
    c.filePath = path;
    c.frame = frame;
    c.angle = angle;
    return c;
}

// A PDF page of `size` drawn by `draw`; its bytes.
QByteArray drawPdf(const QSizeF &size, const std::function<void(RenderContext &)> &draw)
{
    // The order matters: the document is opened, told its kind of output, drawn on, ended, and
    // read last. An empty result means that opening or ending failed; what drawing itself reports
    // is left to the callback to record.
    RenderContext context;
    if (createPDFInMemoryForPreview(context, size) != PdfOpenResult::Opened)
        return {};
    context.outputType = OutputType::SinglePdf;
    draw(context);
    // A PDF gets its cross-reference table and trailer at the end, so the bytes make a readable
    // file only once the document has been ended.
    if (!endPDFDocument(context))
        return {};
    return previewPDFData(context);
}

struct EmbeddedImage
{
    QString type; // image, smask, ...
    int width = 0;
    int height = 0;
    QString encoding; // jpeg, image, ...
};

// The images of a PDF as `pdfimages -list` reports them.
std::vector<EmbeddedImage> embeddedImages(const QByteArray &pdf)
{
    // An empty list also stands for a file that could not be written or a tool that did not start
    // or finish within 30 seconds, so callers check the size before they index.
    std::vector<EmbeddedImage> images;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("images.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return images;
    // Closing flushes the buffered bytes, which must be on disk before another process opens the
    // file.
    file.close();
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    if (!process.waitForFinished(30000))
        return images;
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (int i = 2; i < lines.size(); ++i) { // two header lines
        // The columns run page, num, type, width, height, color, comp, bpc, enc, so the fields
        // taken are 2, 3, 4 and 8. The empty piece after the last line break has fewer than nine
        // fields and is dropped by the check.
        const QStringList f = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() < 9)
            continue;
        images.push_back({f[2], f[3].toInt(), f[4].toInt(), f[8]});
    }
    return images;
}

// Leaves a margin for rounding, yet a page darkened by a light shadow or a faint fill no longer
// counts.
bool white(QRgb p)
{
    return qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240;
}

// Allows for the colour drift of JPEG but not for fading: red at half opacity over white has green
// and blue near 128 and fails.
bool pureRed(QRgb p)
{
    return qRed(p) > 225 && qGreen(p) < 40 && qBlue(p) < 40;
}

// The bounding box of the reddish pixels of a page.
QRect redBox(const QImage &page)
{
    // Starts null, and uniting a null rectangle with a pixel gives that pixel, so no first-hit
    // case is needed. A page without red returns the null rectangle, of width and height 0.
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (isReddish(page.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Gives each test its own temporary directory with three freshly written pictures, which goes away
// with the fixture. None of them carries a resolution, and a pixel then counts as one point:
// `halves` is 400 × 200 points in its original size.
class ExportFrames : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on the pictures
    // being there.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        red = dir.filePath(QStringLiteral("red.jpg"));
        halves = dir.filePath(QStringLiteral("halves.jpg"));
        blue = dir.filePath(QStringLiteral("blue.png"));
        ASSERT_TRUE(writeHalves(red, 300, 250, Qt::red, Qt::red));
        ASSERT_TRUE(writeHalves(halves, 400, 200, Qt::red, Qt::blue));
        ASSERT_TRUE(writeHalves(blue, 200, 200, Qt::blue, Qt::blue));
    }
    QTemporaryDir dir;
    QString red, halves, blue;
};

} // namespace

TEST_F(ExportFrames, TestPageOfShapesTurnsFlipsPlacementsFillsStrokesPolaroidsAndShadows)
{
    // Results are gathered outside the callback, whose signature returns nothing, and compared
    // once the whole page is drawn.
    std::vector<FrameDrawResult> results;
    const QByteArray pdf = drawPdf(QSizeF(600, 500), [&](RenderContext &context) {
        auto draw = [&](const FrameDrawingSettings &s, const FrameCell &c) {
            results.push_back(drawPictureBox(context, s, c));
        };
        // Row 1: the six shapes, 80 × 80, filled by a red picture.
        for (int shape = 0; shape <= 5; ++shape) {
            // The shape is held twice, by the frame and by the decorations, and both are set
            // together so that the mask and the outline agree. The frames start 95 points apart,
            // at x = 20, 115 and so on to 495, which leaves 15 points of page between neighbours.
            FrameDrawingSettings s = baseSettings();
            s.frame.shape = s.decorations.shape = model::fromInt<PictureShapeType>(shape);
            draw(s, cell(red, QRectF(20 + shape * 95, 20, 80, 80)));
        }
        FrameDrawingSettings s = baseSettings();
        // Row 2: a frame turned by 30 degrees; a flipped picture; a hand-placed one;
        // a picture fitted into a frame filled with black at 50 %.
        draw(s, cell(red, QRectF(20, 150, 120, 60), 30));
        // The frame has the picture's own 2:1 proportions, so nothing is cropped and the border
        // between the colours falls on the middle, x = 230.
        FrameCell flipped = cell(halves, QRectF(170, 150, 120, 60));
        flipped.placement.flipHorizontal = true;
        draw(s, flipped);
        FrameCell placed = cell(halves, QRectF(320, 150, 120, 100));
        // Manual placement overrules the ScaleToFill still set in `s`: the picture covers a small
        // part of its frame, and the page shows in the rest.
        placed.placement.placementType = PlacementType::Manual;
        placed.placement.scalePercent = 10; // 40 × 20 points
        placed.placement.offsetX = 30;
        placed.placement.offsetY = 40;
        draw(s, placed);
        FrameDrawingSettings filled = baseSettings();
        // Fitting the 2:1 picture into a square of 100 makes it 100 × 50, which leaves half of the
        // frame for the fill to show in.
        filled.frame.fittingType = PictureFittingType::ScaleToFit;
        filled.decorations.hasFill = true;
        filled.decorations.fillColor = QColor(Qt::black);
        filled.decorations.fillOpacity = 50;
        draw(filled, cell(halves, QRectF(470, 150, 100, 100)));
        // Row 3: a dashed stroke; a shadow; a picture at 50 %; a filled ellipse.
        FrameDrawingSettings dashed = baseSettings();
        dashed.decorations.strokeOn = true;
        dashed.decorations.strokeType = model::StrokeType::Dashed;
        dashed.decorations.strokeWidth = 3;
        draw(dashed, cell(red, QRectF(20, 300, 120, 100)));
        FrameDrawingSettings shadow = baseSettings();
        shadow.decorations.shadowOn = true;
        draw(shadow, cell(red, QRectF(170, 300, 100, 80)));
        FrameDrawingSettings half = baseSettings();
        half.imageOpacity = 50;
        draw(half, cell(blue, QRectF(320, 300, 100, 100)));
        // Keeps the half-transparent black fill but covers it with the picture, so a fill painted
        // over the picture instead of under it would darken the centre.
        FrameDrawingSettings ellipse = filled;
        ellipse.frame.fittingType = PictureFittingType::ScaleToFill;
        ellipse.frame.shape = ellipse.decorations.shape = PictureShapeType::Ellipse;
        draw(ellipse, cell(red, QRectF(470, 300, 100, 100)));
    });
    ASSERT_FALSE(pdf.isEmpty());
    for (FrameDrawResult result : results)
        EXPECT_EQ(result, FrameDrawResult::Drawn);
    // At 72 per inch one pixel is one point, so the probes below use the same coordinates as the
    // frames above.
    const QImage page = rasterizePdfPage(pdf, 0, 72);
    ASSERT_FALSE(page.isNull());

    // Shapes: a corner is cut from every shape but the rectangle and the polaroid;
    // every centre shows the picture; the polaroid's strip is grey, not picture.
    const bool cornerShown[] = {true, false, false, false, false, true};
    for (int shape = 0; shape <= 5; ++shape) {
        // The corner probe lies 5 points in from the left and top. The centre probe is 30 points
        // down rather than 40, well above the polaroid's strip.
        const int x = 20 + shape * 95;
        EXPECT_EQ(isReddish(page.pixel(x + 5, 25)), cornerShown[shape]) << "shape " << shape;
        if (!cornerShown[shape]) {
            // Not being red is too little for a cut corner: a black or grey one would pass that
            // test, so the bare page is asked for.
            EXPECT_TRUE(white(page.pixel(x + 5, 25))) << "shape " << shape;
        }
        EXPECT_TRUE(pureRed(page.pixel(x + 40, 50))) << "shape " << shape;
    }
    // The strip takes a fifth of the height, here 16 of 80 points, so it runs from y = 84 to 100
    // and 92 is its middle. The grey is the polaroid colour from baseSettings().
    EXPECT_NEAR(qGray(page.pixel(20 + 5 * 95 + 40, 92)), 128, 12) << "polaroid strip";

    // Turned by 30 degrees about (80, 180): a point beyond the unturned frame's top is
    // inside, its top-left corner is outside.
    EXPECT_TRUE(isReddish(page.pixel(125, 142)));
    // The two probes also fix the direction, which is anticlockwise on the page. Turned back by 30
    // degrees, (125, 142) lies about 58 right of and 10 above the centre, within the half sizes 60
    // and 30. With a clockwise turn it would be outside and (30, 152) inside.
    EXPECT_TRUE(white(page.pixel(30, 152)));
    EXPECT_TRUE(isReddish(page.pixel(80, 180)));

    // Flipped: the red half is on the right.
    EXPECT_TRUE(isBluish(page.pixel(185, 180)));
    EXPECT_TRUE(isReddish(page.pixel(275, 180)));

    // Hand-placed: 40 × 20 points at (350, 190), red half on the left.
    EXPECT_TRUE(isReddish(page.pixel(360, 200)));
    // The colours meet at x = 370, so the two probes lie 10 points to either side. The four points
    // that follow lie 5 points beyond the left, right, top and bottom edges.
    EXPECT_TRUE(isBluish(page.pixel(380, 200)));
    for (const QPoint &p : {QPoint(345, 200), QPoint(395, 200), QPoint(370, 185), QPoint(370, 215)})
        EXPECT_TRUE(white(page.pixel(p))) << p.x() << "," << p.y();

    // The 50 % fill shows around the fitted picture; the picture is not faded by it.
    EXPECT_NEAR(qGray(page.pixel(520, 160)), 128, 12);
    // x = 490 is in the red half, which ends at 520. Black at 50 % painted over it would bring red
    // down to about 128.
    EXPECT_TRUE(pureRed(page.pixel(490, 200)));

    // Dashes of 6 points along the top edge, the picture in the gaps.
    EXPECT_LT(qGray(page.pixel(23, 301)), 60);
    // The dashes start at the frame's corner: 20 to 26 is black, 26 to 32 a gap, 32 to 38 black
    // again. The probes take the middle of each.
    EXPECT_TRUE(isReddish(page.pixel(29, 301)));
    EXPECT_LT(qGray(page.pixel(35, 301)), 60);

    // The shadow darkens the page down and to the right of the frame, not up and left.
    EXPECT_LT(qGray(page.pixel(274, 384)), 220);
    // The frame covers (170, 300) to (270, 380). The dark probe lies 4 points beyond its lower
    // right corner, this one 10 points before its upper left.
    EXPECT_TRUE(white(page.pixel(160, 290)));

    // Blue at 50 % over white is midway.
    const QRgb halfBlue = page.pixel(370, 350);
    // Half of 0 plus half of 255 is 127.5 for red and green, while blue is 255 in both the picture
    // and the page and stays there.
    EXPECT_NEAR(qRed(halfBlue), 128, 15);
    EXPECT_NEAR(qGreen(halfBlue), 128, 15);
    EXPECT_GT(qBlue(halfBlue), 240);

    // The filled ellipse: its corner is page, its centre the unfaded picture.
    EXPECT_TRUE(white(page.pixel(473, 303)));
    EXPECT_TRUE(pureRed(page.pixel(520, 350)));
}

TEST_F(ExportFrames, PictureKeepsToTheFrameShapeWithOrWithoutFill)
{
    for (bool fill : {false, true}) {
        FrameDrawingSettings s = baseSettings();
        s.frame.shape = s.decorations.shape = PictureShapeType::Ellipse;
        s.decorations.hasFill = fill;
        // A white fill cannot be seen on the white page, so red found in a corner can come from
        // nothing but a picture that escaped the mask.
        s.decorations.fillColor = QColor(Qt::white);
        s.decorations.fillOpacity = 30;
        const QByteArray pdf = drawPdf(QSizeF(200, 200), [&](RenderContext &context) {
            EXPECT_EQ(drawPictureBox(context, s, cell(red, QRectF(50, 50, 100, 100))), FrameDrawResult::Drawn);
        });
        const QImage page = rasterizePdfPage(pdf, 0, 72);
        ASSERT_FALSE(page.isNull());
        EXPECT_TRUE(white(page.pixel(55, 55))) << "fill " << fill;
        EXPECT_TRUE(white(page.pixel(144, 144))) << "fill " << fill;
        EXPECT_TRUE(pureRed(page.pixel(100, 100))) << "fill " << fill;
        // The radius is 50: this point is 47 from the centre and just inside, while (55, 55) is
        // about 64 away and outside. Together they show a mask that is neither too wide nor too
        // tight.
        EXPECT_TRUE(pureRed(page.pixel(100, 53))) << "fill " << fill << ": up to the ellipse";
    }
}

TEST_F(ExportFrames, UnknownShapeMasksNothingAndOutlinesNothing)
{
    // A shape from a damaged or newer document: no outline to mask, fill or stroke with,
    // so the picture fills its frame's rectangle, and nothing else is drawn.
    FrameDrawingSettings s = baseSettings();
    s.frame.shape = s.decorations.shape = model::fromInt<PictureShapeType>(9);
    // Fill and stroke are both switched on and black, so an outline made up for the shape would
    // show: a stroke 6 wide would blacken the edge of the frame and shrink the red box.
    s.decorations.hasFill = true;
    s.decorations.fillColor = QColor(Qt::black);
    s.decorations.strokeOn = true;
    s.decorations.strokeWidth = 6;
    const QByteArray pdf = drawPdf(QSizeF(200, 200), [&](RenderContext &context) {
        EXPECT_EQ(drawPictureBox(context, s, cell(red, QRectF(50, 50, 100, 100))), FrameDrawResult::Drawn);
    });
    const QImage page = rasterizePdfPage(pdf, 0, 72);
    ASSERT_FALSE(page.isNull());
    // The frame lies on whole points and the page is rasterised at one pixel per point, so the box
    // can be compared exactly.
    EXPECT_EQ(redBox(page), QRect(50, 50, 100, 100));
    EXPECT_TRUE(pureRed(page.pixel(52, 52))) << "corners too, and no stroke over them";
    EXPECT_TRUE(white(page.pixel(47, 100))) << "no stroke outside";
}

TEST_F(ExportFrames, PicturesAreResampledToTheOutputResolution)
{
    const QString big = dir.filePath(QStringLiteral("big.jpg"));
    ASSERT_TRUE(writeHalves(big, 4000, 3000, Qt::red, Qt::blue));
    // 100 × 50 points: 400 × 200 pixels at 288 per inch.
    const QString dense = dir.filePath(QStringLiteral("dense.jpg"));
    ASSERT_TRUE(writeHalves(dense, 400, 200, Qt::red, Qt::blue, 288));
    struct Case
    {
        QString path;
        int fitting;
        QRectF frame;
        double dpi;
        QSize pixels;
    };
    // The pixel count is points × dpi / 72, rounded up: 200 points at 300 give 833.3 and so 834,
    // and 150 give 625. The dense picture is 100 points wide, which makes 200 pixels at 144. At
    // 600 it would need 834, but it has 400 and keeps them.
    const Case cases[] = {
        {big, 1, QRectF(10, 10, 200, 150), 72, {200, 150}},    {big, 1, QRectF(10, 10, 200, 150), 300, {834, 625}},
        {dense, 0, QRectF(10, 10, 200, 150), 144, {200, 100}}, {dense, 0, QRectF(10, 10, 200, 150), 72, {100, 50}},
        {dense, 0, QRectF(10, 10, 200, 150), 600, {400, 200}}, // never above its own pixels
    };
    for (const Case &c : cases) {
        FrameDrawingSettings s = baseSettings();
        s.frame.fittingType = model::fromInt<PictureFittingType>(c.fitting);
        // The dense picture is smaller than its frame, so where it goes depends on the
        // positioning; the top left corner keeps it wholly inside.
        s.frame.positioningType = ImagePositioningType::TopLeft;
        s.dpi = c.dpi;
        const QByteArray pdf = drawPdf(QSizeF(300, 200), [&](RenderContext &context) {
            EXPECT_EQ(drawPictureBox(context, s, cell(c.path, c.frame)), FrameDrawResult::Drawn);
        });
        const auto images = embeddedImages(pdf);
        // One entry also means that no soft mask was added for an opaque picture.
        ASSERT_EQ(images.size(), 1u) << c.dpi;
        EXPECT_EQ(QSize(images[0].width, images[0].height), c.pixels) << c.dpi;
        EXPECT_EQ(images[0].encoding, QStringLiteral("jpeg")) << "embedded as JPEG bytes";
        if (c.fitting == 0) {
            // Original size keeps the picture 100 × 50 points whatever the resolution.
            const QImage page = rasterizePdfPage(pdf, 0, 72);
            const QRect box = redBox(page);
            EXPECT_NEAR(box.width(), 50, 1) << c.dpi; // the red half
            EXPECT_NEAR(box.height(), 50, 1) << c.dpi;
        }
    }
}

TEST_F(ExportFrames, HandPlacedPictureInAnOriginalSizeDocumentKeepsItsSizeAtEveryResolution)
{
    const QString dense = dir.filePath(QStringLiteral("dense.jpg"));
    ASSERT_TRUE(writeHalves(dense, 400, 200, Qt::red, Qt::blue, 288)); // 100 × 50 points
    std::vector<QRect> boxes;
    // At 150 % the picture is 150 points wide and needs about 150, 313 and 625 pixels. It has 400,
    // so the first two resolutions shrink it and the last does not; the size on the page must not
    // follow these pixel counts.
    for (double dpi : {72.0, 150.0, 300.0}) {
        FrameDrawingSettings s = baseSettings();
        s.frame.fittingType = PictureFittingType::OriginalSize;
        s.dpi = dpi;
        FrameCell c = cell(dense, QRectF(20, 20, 250, 150));
        c.placement.placementType = PlacementType::Manual;
        c.placement.scalePercent = 150;
        c.placement.offsetX = 10;
        c.placement.offsetY = 20;
        const QByteArray pdf =
            drawPdf(QSizeF(300, 200), [&](RenderContext &context) { drawPictureBox(context, s, c); });
        // A picture that was not drawn leaves a null box, which the size checks below turn down.
        boxes.push_back(redBox(rasterizePdfPage(pdf, 0, 72)));
    }
    // 150 % of 100 × 50 points, red on its left half: 75 × 75 at (30, 40).
    for (const QRect &box : boxes) {
        // One point of slack covers the blurred border between red and blue, which resampling and
        // JPEG can shift.
        EXPECT_NEAR(box.x(), 30, 1);
        EXPECT_NEAR(box.y(), 40, 1);
        EXPECT_NEAR(box.width(), 75, 1);
        EXPECT_NEAR(box.height(), 75, 1);
    }
}

TEST_F(ExportFrames, OnlyTransparentPicturesTravelLosslessly)
{
    const QString clear = dir.filePath(QStringLiteral("clear.png"));
    ASSERT_TRUE(writeHalves(clear, 200, 100, Qt::red, Qt::blue, 0, true));
    // Also a PNG, but without alpha: how the picture is embedded follows from its transparency,
    // not from the format of its file.
    const QString opaque = dir.filePath(QStringLiteral("opaque.png"));
    ASSERT_TRUE(writeHalves(opaque, 200, 100, Qt::red, Qt::blue));
    for (const auto &[path, jpeg] : {std::pair{clear, false}, std::pair{opaque, true}}) {
        const QByteArray pdf = drawPdf(QSizeF(300, 200), [&](RenderContext &context) {
            drawPictureBox(context, baseSettings(), cell(path, QRectF(10, 10, 200, 100)));
        });
        const auto images = embeddedImages(pdf);
        ASSERT_FALSE(images.empty());
        EXPECT_EQ(images[0].encoding == QStringLiteral("jpeg"), jpeg) << path.toStdString();
        bool hasMask = false;
        // JPEG has no alpha channel and PDF keeps transparency in a separate soft mask, which
        // pdfimages lists as an entry of its own. The whole list is therefore searched.
        for (const EmbeddedImage &image : images)
            hasMask |= image.type == QStringLiteral("smask");
        EXPECT_EQ(hasMask, !jpeg) << path.toStdString();
    }
}

TEST_F(ExportFrames, CompressionFactorSetsTheJpegQuality)
{
    const QString noisy = dir.filePath(QStringLiteral("noisy.jpg"));
    // Noise hardly compresses, so the quality setting governs the size; two flat halves would be
    // tiny at either end. At 150 per inch the frame asks for 625 × 417 pixels, more than the
    // picture's 600 × 400, so no shrinking averages the noise away.
    vips::VImage::bandjoin(
        {vips::VImage::gaussnoise(600, 400), vips::VImage::gaussnoise(600, 400), vips::VImage::gaussnoise(600, 400)})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .jpegsave(QFile::encodeName(noisy).data());
    qint64 sizes[2] = {};
    for (int i = 0; i < 2; ++i) {
        FrameDrawingSettings s = baseSettings();
        s.compressionFactor = i == 0 ? 0.0 : 1.0;
        sizes[i] = drawPdf(QSizeF(300, 200), [&](RenderContext &context) {
                       drawPictureBox(context, s, cell(noisy, QRectF(0, 0, 300, 200)));
                   }).size();
    }
    // Whole PDF sizes are compared, and the fixed parts of the file are in both, so the threefold
    // gap has to come from the picture data.
    EXPECT_LT(sizes[0] * 3, sizes[1]) << "factor 0 is the smallest";
}

TEST_F(ExportFrames, ResolutionAndQualityByOutput)
{
    namespace o = vellora::model::keys::output;
    namespace p = vellora::model::keys::preferences;
    // The two resolutions differ, so a result shows which key it was read from.
    const QVariantMap output{{o::pdfResolution, 300}, {o::imagesResolution, 96}, {o::pdfExportImageQualityType, 2}};
    struct Case
    {
        OutputType type;
        int printQuality;
        double dpi;
        double factor;
    };
    // Both PDF outputs take the PDF resolution and the image output its own. Printing uses
    // neither: preference values 0, 1 and 2 give 100, 150 and 200, and an unknown 7 gives the same
    // 150 as 1. Its factor stays at 0.9 although the output settings ask for quality type 2, which
    // is 0.75 elsewhere.
    const Case cases[] = {
        {OutputType::SinglePdf, 1, 300, 0.75},   {OutputType::PdfPerPage, 1, 300, 0.75},
        {OutputType::ImagePerPage, 1, 96, 0.75}, {OutputType::Printing, 0, 100, 0.9},
        {OutputType::Printing, 1, 150, 0.9},     {OutputType::Printing, 2, 200, 0.9},
        {OutputType::Printing, 7, 150, 0.9},
    };
    for (const Case &c : cases) {
        const QVariantMap preferences{{p::printQuality, c.printQuality}};
        EXPECT_DOUBLE_EQ(pictureResolutionForOutput(c.type, output, preferences), c.dpi) << int(c.type);
        EXPECT_DOUBLE_EQ(pictureCompressionFactorForOutput(c.type, output), c.factor) << int(c.type);
    }
    // Types 0 to 3 have their own factors; values beyond either end, 9 and -1, fall back to 0.5,
    // the factor of type 1.
    const std::pair<int, double> factors[] = {{0, 0.0}, {1, 0.5}, {2, 0.75}, {3, 1.0}, {9, 0.5}, {-1, 0.5}};
    for (const auto &[type, factor] : factors)
        EXPECT_DOUBLE_EQ(
            pictureCompressionFactorForOutput(OutputType::SinglePdf, {{o::pdfExportImageQualityType, type}}), factor)
            << type;
    EXPECT_DOUBLE_EQ(pictureResolutionForOutput(OutputType::SinglePdf, {{o::pdfResolution, 0}}, {}), 72)
        << "a resolution that is not positive counts as 72";
}

TEST_F(ExportFrames, MissingUnreadableAndEmptyCells)
{
    // The extension promises a JPEG but the content is text, so this file can be opened and fails
    // on decoding, unlike the missing one.
    const QString text = dir.filePath(QStringLiteral("notes.jpg"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    file.close();
    struct Case
    {
        QString path;
        bool exportEmptyCells;
        FrameDrawResult result;
        // Whether the black stroke is expected on the frame, probed at the middle of its top edge.
        bool outlined;
    };
    // A picture that fails is reported, yet its frame is still outlined, even with
    // exportEmptyCells off. A cell without a path is no failure, and there the flag decides
    // whether the outline appears.
    const Case cases[] = {
        {dir.filePath(QStringLiteral("gone.jpg")), false, FrameDrawResult::PictureFailed, true},
        {text, false, FrameDrawResult::PictureFailed, true},
        {QString(), false, FrameDrawResult::Drawn, false},
        {QString(), true, FrameDrawResult::Drawn, true},
    };
    for (const Case &c : cases) {
        FrameDrawingSettings s = baseSettings();
        s.exportEmptyCells = c.exportEmptyCells;
        s.decorations.strokeOn = true;
        s.decorations.strokeWidth = 4;
        FrameDrawResult result = FrameDrawResult::Drawn;
        const QByteArray pdf = drawPdf(QSizeF(200, 200), [&](RenderContext &context) {
            result = drawPictureBox(context, s, cell(c.path, QRectF(50, 50, 100, 100)));
        });
        EXPECT_EQ(result, c.result) << c.path.toStdString();
        const QImage page = rasterizePdfPage(pdf, 0, 72);
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(qGray(page.pixel(100, 50)) < 60, c.outlined) << c.path.toStdString();
        EXPECT_TRUE(white(page.pixel(100, 100))) << "no picture";
    }
}

TEST_F(ExportFrames, StretchFillsTheFrameOnlyWhenPlacedAutomatically)
{
    FrameDrawingSettings s = baseSettings();
    s.frame.fittingType = PictureFittingType::StretchToFill;
    const QRectF frame(20, 20, 200, 50); // the picture is 2:1, the frame 4:1
    const QImage automatic = rasterizePdfPage(
        drawPdf(QSizeF(300, 200), [&](RenderContext &context) { drawPictureBox(context, s, cell(halves, frame)); }), 0,
        72);
    // The 400 × 200 picture is squeezed to 200 × 50, which makes its red half 100 × 50.
    EXPECT_EQ(redBox(automatic), QRect(20, 20, 100, 50)) << "the red half fills the left half";
    // Same settings and frame, only placed by hand. With no offsets set the picture starts at the
    // frame's top left corner, and its red half measures 50 × 50.
    FrameCell placed = cell(halves, frame);
    placed.placement.placementType = PlacementType::Manual;
    placed.placement.scalePercent = 25; // 100 × 50 points
    const QImage manual = rasterizePdfPage(
        drawPdf(QSizeF(300, 200), [&](RenderContext &context) { drawPictureBox(context, s, placed); }), 0, 72);
    EXPECT_EQ(redBox(manual), QRect(20, 20, 50, 50)) << "proportions kept";
}

TEST_F(ExportFrames, PdfPictureIsRasterisedAtTheOutputResolution)
{
    const QString pdfPicture = dir.filePath(QStringLiteral("drawing.pdf"));
    // The page of this PDF is painted red on its left half and left unpainted on the right, so the
    // red box below shows both position and scale.
    ASSERT_TRUE(vellora::testing::writeTestPdf(pdfPicture, {QSizeF(100, 50)}, [](cairo_t *cr, int) {
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 0, 0, 50, 50);
        cairo_fill(cr);
    }));
    FrameDrawingSettings s = baseSettings();
    s.frame.fittingType = PictureFittingType::ScaleToFit;
    // Four pixels per point: the 100 × 50 page, fitted into a frame of the same size, has to
    // arrive as 400 × 200 pixels rather than being rasterised at 72 and enlarged.
    s.dpi = 288;
    const QByteArray pdf = drawPdf(QSizeF(300, 200), [&](RenderContext &context) {
        EXPECT_EQ(drawPictureBox(context, s, cell(pdfPicture, QRectF(20, 20, 100, 50))), FrameDrawResult::Drawn);
    });
    const auto images = embeddedImages(pdf);
    ASSERT_FALSE(images.empty());
    EXPECT_EQ(QSize(images[0].width, images[0].height), QSize(400, 200));
    EXPECT_EQ(redBox(rasterizePdfPage(pdf, 0, 72)), QRect(20, 20, 50, 50));
}

TEST(ExportFrameCells, CellFromAPageItem)
{
    namespace k = vellora::model::keys::pageItem;
    // Values carry mixed types as a page item holds them: the rectangle as text from
    // stringFromRect, spans and angles as integers, offsets and scale as floats. Reading has to
    // bring back the same rectangle.
    const QVariantMap item{
        {k::pictureFilePath, QStringLiteral("/pictures/a.jpg")},
        {k::pictureBoxRect, vellora::platform::stringFromRect(QRectF(10, 20, 300, 200))},
        {k::pictureBoxAngle, 15},
        {k::verticalSpan, 1},
        {k::placementType, 1},
        {k::imageCustomOffsetX, 5.5f},
        {k::imageCustomOffsetY, -3.0f},
        {k::imageCustomScale, 40.0f},
        {k::imageCustomAngle, 90},
        {k::imagePreviousAngle, 0},
        {k::imageCustomHasHorFlip, true},
    };
    const FrameCell c = FrameCell::fromPageItem(item);
    EXPECT_EQ(c.filePath, QStringLiteral("/pictures/a.jpg"));
    EXPECT_EQ(c.frame, QRectF(10, 20, 300, 200));
    EXPECT_EQ(c.angle, 15);
    EXPECT_EQ(c.verticalSpan, 1);
    // A stored placement type of 1 reads as manual.
    EXPECT_TRUE(c.placement.isManual());
    EXPECT_FLOAT_EQ(c.placement.offsetX, 5.5f);
    EXPECT_FLOAT_EQ(c.placement.offsetY, -3.0f);
    EXPECT_FLOAT_EQ(c.placement.scalePercent, 40.0f);
    EXPECT_EQ(c.placement.angle, 90);
    EXPECT_TRUE(c.placement.flipHorizontal);

    FrameDrawingSettings s;
    s.frame.shape = PictureShapeType::Polaroid;
    // The polaroid's strip is a fifth of one row's frame, not of the spanning one. Taken from the
    // full 200 it would be 40 and leave 160 for the picture instead of 182.
    s.verticalGutter = 20;
    // Spanning one further row: a row's frame is (200 - 20) / 2 = 90 high, its strip 18.
    EXPECT_EQ(pictureAreaForCell(c, s), QRectF(10, 20, 300, 182));
    // An item without any keys has to read as an empty cell.
    EXPECT_TRUE(FrameCell::fromPageItem({}).isEmpty());

    // Values out of every range read as something drawable.
    const FrameCell odd = FrameCell::fromPageItem({{k::verticalSpan, 1e12},
                                                   {k::pictureBoxAngle, 1e20},
                                                   {k::imageCustomScale, QStringLiteral("large")},
                                                   {k::imageCustomOffsetX, std::nan("")}});
    // A span too large for an int is cut to a large value instead of falling back to 0, while
    // still leaving room to add one without overflow.
    EXPECT_GT(odd.verticalSpan, 1000);
    EXPECT_LT(odd.verticalSpan, std::numeric_limits<int>::max()) << "room for one more row";
    // 1e20 does not fit an int either, but an angle falls back to no turn at all. Text where a
    // scale belongs gives 100 %, and an offset that is not a number gives 0.
    EXPECT_EQ(odd.angle, 0);
    EXPECT_FLOAT_EQ(odd.placement.scalePercent, 100);
    EXPECT_FLOAT_EQ(odd.placement.offsetX, 0);
}
