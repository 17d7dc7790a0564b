// Frame geometry drawn for real: PDF pages rasterised with poppler and probed.
#include "platform/PictureLoader.h"
#include "render/FrameGeometry.h"
#include "render/PageContext.h"
#include "support/RenderFixtures.h"

#include <array>
#include <cairo.h>
#include <functional>
#include <gtest/gtest.h>

using namespace vellora::render;
namespace model = vellora::model;
using vellora::testing::rasterizePdfPage;

namespace {

// Draws one preview page of `size` points and rasterises it at 72 dpi (one pixel per point).
QImage drawPage(const QSizeF &size, const std::function<void(cairo_t *)> &draw)
{
    RenderContext context;
    if (createPDFInMemoryForPreview(context, size) != PdfOpenResult::Opened)
        return {};
    draw(context.cr());
    if (!endPDFDocument(context))
        return {};
    return rasterizePdfPage(previewPDFData(context), 0, 72);
}

bool inked(const QImage &page, int x, int y)
{
    const QRgb pixel = page.pixel(x, y);
    return qRed(pixel) < 128 && qGreen(pixel) < 128 && qBlue(pixel) < 128;
}

void fillPath(cairo_t *cr, const QPainterPath &path)
{
    appendPathToCairo(cr, path);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
}

} // namespace

TEST(FrameDrawing, FrameAt30DegreesLeansToTheLeftAtItsTop)
{
    // A tall bar centred on (150, 150); turned counter-clockwise its top end moves left.
    const QRectF frame(140, 50, 20, 200);
    for (bool turnContext : {true, false}) {
        const QImage page = drawPage(QSizeF(300, 300), [&](cairo_t *cr) {
            if (turnContext) {
                cairo_save(cr);
                applyRotationAndTranslationForPictureBox(cr, frame, 30);
                fillPath(cr, bezierPathWithShape(PictureShapeType::Rectangle, frame, 0));
                cairo_restore(cr);
            } else {
                fillPath(cr, rotatePath(bezierPathWithShape(PictureShapeType::Rectangle, frame, 0), 30, frame));
            }
        });
        ASSERT_FALSE(page.isNull());
        const char *how = turnContext ? "context turned" : "path turned";
        EXPECT_TRUE(inked(page, 105, 72)) << how << ": top end upper left";
        EXPECT_FALSE(inked(page, 195, 72)) << how;
        EXPECT_TRUE(inked(page, 195, 228)) << how << ": bottom end lower right";
        EXPECT_FALSE(inked(page, 105, 228)) << how;
        EXPECT_TRUE(inked(page, 150, 150)) << how << ": turned about its centre";
    }
}

TEST(FrameDrawing, CaptionBelowAFrameAt90DegreesLandsOnItsRight)
{
    const QRectF frame(100, 100, 100, 60);
    CaptionBoxSettings settings;
    settings.positioning = CaptionPositioning::Below;
    settings.textFrameHeight = 20;
    settings.textFrameOffset = 10;
    const QRectF box = textBoxRectForCaption(frame, 90, settings);
    const QImage page = drawPage(QSizeF(300, 300), [&](cairo_t *cr) {
        // The text drawing turns the box with the frame angle about the box's centre.
        cairo_save(cr);
        applyRotationAndTranslationForPictureBox(cr, box, 90);
        fillPath(cr, bezierPathWithShape(PictureShapeType::Rectangle, box, 0));
        cairo_restore(cr);
    });
    ASSERT_FALSE(page.isNull());
    // Frame centre (150, 130); the caption's anchor, 20 below the frame, turns to (200, 130).
    EXPECT_TRUE(inked(page, 205, 90));
    EXPECT_TRUE(inked(page, 205, 170));
    EXPECT_FALSE(inked(page, 150, 185)) << "not below";
    EXPECT_FALSE(inked(page, 95, 130)) << "not on the left";
    EXPECT_FALSE(inked(page, 150, 75)) << "not above";
}

TEST(FrameDrawing, ShapeCornersOnTheRasterisedPage)
{
    const QRectF rect(50, 50, 200, 100);
    const QPoint probes[] = {{52, 52}, {58, 58}, {62, 62}, {66, 66}, {150, 100}, {247, 147}};
    const std::pair<int, std::array<bool, 6>> cases[] = {
        {0, {true, true, true, true, true, true}},      {1, {false, true, true, true, true, false}},
        {2, {false, false, true, true, true, false}},   {3, {false, false, false, true, true, false}},
        {4, {false, false, false, false, true, false}}, {5, {true, true, true, true, true, true}},
    };
    for (const auto &[shape, expected] : cases) {
        const QImage page = drawPage(QSizeF(300, 200), [&](cairo_t *cr) {
            fillPath(cr, bezierPathWithShape(model::fromInt<PictureShapeType>(shape), rect, 20));
        });
        ASSERT_FALSE(page.isNull());
        for (size_t i = 0; i < std::size(probes); ++i)
            EXPECT_EQ(inked(page, probes[i].x(), probes[i].y()), expected[i]) << "shape " << shape << " probe " << i;
    }
}

TEST(FrameDrawing, StrokedOutlineIsClosedAtItsStartCorner)
{
    // A thick stroke: an unclosed start corner would leave its outer tip uninked.
    const QRectF rect(50, 50, 100, 100);
    const QImage page = drawPage(QSizeF(200, 200), [&](cairo_t *cr) {
        appendPathToCairo(cr, bezierPathWithShape(PictureShapeType::Rectangle, rect, 0));
        cairo_set_line_width(cr, 10);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
    });
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(inked(page, 46, 46)) << "start corner joined";
    EXPECT_TRUE(inked(page, 153, 46));
    EXPECT_FALSE(inked(page, 100, 100));
}

TEST(FrameDrawing, FlippedTurnedPictureLandsWhereTheLayoutSays)
{
    // A 40 × 20 picture, red on its left half and blue on its right, placed by hand at 50 %
    // in a frame turned by 90 degrees, mirrored and turned by 90 itself.
    QImage picture(40, 20, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0, 0, 255));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    const auto surface = vellora::platform::surfaceForImage(picture);
    ASSERT_TRUE(surface);

    const QRectF frame(100, 100, 200, 200);
    FramePlacement placement;
    placement.placementType = PlacementType::Manual;
    placement.scalePercent = 50;
    placement.offsetX = 50;
    placement.offsetY = 0;
    placement.flipHorizontal = true;
    const PictureLayout layout = placePictureInFrame(frame, QSizeF(400, 200), FrameSettings(), placement);
    // Unturned: the picture is 200 × 100 at (150, 100); mirrored, red is on its right.
    const QImage flat = drawPage(QSizeF(400, 400), [&](cairo_t *cr) {
        cairo_save(cr);
        applyPictureTransform(cr, layout, picture.size());
        cairo_set_source_surface(cr, surface.get(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    });
    ASSERT_FALSE(flat.isNull());
    EXPECT_TRUE(vellora::testing::isReddish(flat.pixel(320, 150)));
    EXPECT_TRUE(vellora::testing::isBluish(flat.pixel(180, 150)));
    EXPECT_FALSE(inked(flat, 120, 150)) << "left of the picture";

    // Turning the frame by 90 about its centre (200, 200): the picture's right end
    // (red) goes to the top.
    const QImage turned = drawPage(QSizeF(400, 400), [&](cairo_t *cr) {
        cairo_save(cr);
        applyRotationAndTranslationForPictureBox(cr, frame, 90);
        applyPictureTransform(cr, layout, picture.size());
        cairo_set_source_surface(cr, surface.get(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    });
    ASSERT_FALSE(turned.isNull());
    EXPECT_TRUE(vellora::testing::isReddish(turned.pixel(150, 90))) << "red at the top";
    EXPECT_TRUE(vellora::testing::isBluish(turned.pixel(150, 230))) << "blue below";
}

TEST(FrameDrawing, OnlyTheShownPartOfAFilledPictureIsDecoded)
{
    // Fill, centred: a 400 × 200 point picture of 4000 × 2000 pixels in a 200 × 200 frame
    // shows its middle half; at 72 dpi that part is resampled to 200 × 200 pixels.
    FrameSettings settings;
    settings.fittingType = PictureFittingType::ScaleToFill;
    const QRectF frame(50, 50, 200, 200);
    const PictureLayout layout = placePictureInFrame(frame, QSizeF(400, 200), settings, {});
    const PictureDecodePlan plan = decodePlanForLayout(layout, QSize(4000, 2000), 72);
    EXPECT_EQ(plan.sourceRect, QRect(1000, 0, 2000, 2000));
    EXPECT_EQ(plan.pixels, QSize(200, 200));
    EXPECT_EQ(decodePlanForLayout(layout, QSize(4000, 2000), 7200).pixels, QSize(2000, 2000))
        << "never above the picture's own pixels";

    // The decoded part, red on its left half, lands on the frame.
    QImage part(plan.pixels, QImage::Format_ARGB32_Premultiplied);
    part.fill(QColor(0, 0, 255));
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width() / 2; ++x)
            part.setPixel(x, y, qRgb(255, 0, 0));
    const auto surface = vellora::platform::surfaceForImage(part);
    const QImage page = drawPage(QSizeF(300, 300), [&](cairo_t *cr) {
        cairo_save(cr);
        appendPathToCairo(cr, bezierPathWithShape(PictureShapeType::Rectangle, frame, 0));
        cairo_clip(cr);
        applyPictureTransform(cr, layout, QSize(4000, 2000), plan);
        cairo_set_source_surface(cr, surface.get(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    });
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(vellora::testing::isReddish(page.pixel(60, 150)));
    EXPECT_TRUE(vellora::testing::isBluish(page.pixel(240, 150)));
    EXPECT_FALSE(inked(page, 45, 150));
    EXPECT_FALSE(inked(page, 255, 150));
}
