// Frame decorations drawn into a PDF, rasterised with poppler and probed.
#include "render/FrameDecorations.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/ColorArchive.h"
#include "render/FrameDrawing.h"
#include "render/PageContext.h"
#include "support/RenderFixtures.h"

#include <cairo.h>
#include <functional>
#include <gtest/gtest.h>

using namespace vellora::render;
namespace model = vellora::model;
using vellora::testing::rasterizePdfPage;

namespace {

// One page of `size` points drawn by `draw`, rasterised at 72 dpi on white paper.
QImage drawPage(const QSizeF &size, const std::function<void(RenderContext &)> &draw, RenderFlags flags = {})
{
    // A failure to open or end the document yields a null image, so callers assert `isNull()`
    // before they probe pixels.
    RenderContext context;
    if (createPDFInMemoryForPreview(context, size) != PdfOpenResult::Opened)
        return {};
    // The drawing functions receive the flags only through the context, so these must be set
    // before `draw` runs.
    context.flags = flags;
    draw(context);
    // The document must be ended before its bytes are read; until then the PDF is incomplete.
    if (!endPDFDocument(context))
        return {};
    return rasterizePdfPage(previewPDFData(context), 0, 72);
}

// Weighted brightness from 0 (black) to 255 (white). At 72 dpi one pixel is one point, so tests
// pass page coordinates directly; they must lie inside the page.
int grey(const QImage &page, int x, int y)
{
    return qGray(page.pixel(x, y));
}

// Checks each channel instead of the brightness, so a pale tint also counts as paint. The margin
// of 10 levels absorbs rasteriser rounding.
bool white(const QImage &page, int x, int y)
{
    const QRgb p = page.pixel(x, y);
    return qRed(p) > 245 && qGreen(p) > 245 && qBlue(p) > 245;
}

// Sets only the colours, so expected grey levels are known. Everything else keeps the struct's
// defaults, and several tests below calculate with those.
FrameDecorationSettings plain()
{
    FrameDecorationSettings s;
    s.shadowColor = QColor(Qt::black);
    s.fillColor = QColor(Qt::white);
    s.strokeColor = QColor(Qt::black);
    s.polaroidColor = QColor(128, 128, 128);
    return s;
}

} // namespace

TEST(FrameDecorations, ShadowFallsAlongItsAngle)
{
    // A 100 × 100 frame at (100, 100), a sharp shadow 30 points away.
    const QRectF frame(100, 100, 100, 100);
    struct Case
    {
        // Degrees, counter-clockwise from the right: 0 casts to the right, 90 up the page, 315
        // down and to the right.
        float angle;
        QPoint cast;     // beside the frame where the shadow falls
        QPoint opposite; // beside the frame on the other side
    };
    const Case cases[] = {
        {0, {215, 150}, {85, 150}},   {90, {150, 85}, {150, 215}}, {180, {85, 150}, {215, 150}},
        {270, {150, 215}, {150, 85}}, {315, {215, 215}, {85, 85}},
    };
    // The probes sit 15 points outside the frame. At 0 degrees the shadow spans x 130-230,
    // covering 215 but not 85. At 315 degrees the shift is 30 × cos 45° ≈ 21 on both axes, so the
    // shadow ends near 221 and still covers (215, 215).
    for (const Case &c : cases) {
        FrameDecorationSettings s = plain();
        s.shadowOn = true;
        s.shadowAngle = c.angle;
        s.shadowOffset = 30;
        // Must stay small: at 315 degrees the probe is only about 6 points inside the shadow's
        // edge.
        s.shadowBlur = 2;
        s.shadowOpacity = 100;
        const QImage page =
            drawPage(QSizeF(300, 300), [&](RenderContext &context) { drawPictureBoxShadow(context, s, frame, 0, 0); });
        ASSERT_FALSE(page.isNull());
        EXPECT_LT(grey(page, c.cast.x(), c.cast.y()), 60) << "angle " << c.angle;
        EXPECT_TRUE(white(page, c.opposite.x(), c.opposite.y())) << "angle " << c.angle;
    }
}

TEST(FrameDecorations, BlurredShadowWithoutFillLeavesTheFrameUnpainted)
{
    FrameDecorationSettings s = plain(); // the defaults: 315°, 10 points, blur 15, 75 %
    s.shadowOn = true;
    const QRectF frame(100, 100, 100, 100);
    const QImage page =
        drawPage(QSizeF(300, 300), [&](RenderContext &context) { drawPictureBoxShadow(context, s, frame, 0, 0); });
    ASSERT_FALSE(page.isNull());
    // Down and to the right of the frame the shadow darkens the page, fading outward.
    const int near = grey(page, 205, 150), far = grey(page, 225, 150);
    // Ten points at 315 degrees shift the shadow by about 7 on each axis, to 107-207. So x 205
    // lies just inside its soft edge and 225 about 18 points beyond it.
    EXPECT_LT(near, 200);
    EXPECT_LT(near, far) << "blurred";
    EXPECT_GT(far, grey(page, 150, 150));
    EXPECT_TRUE(white(page, 80, 80)) << "nothing up and to the left";
    // The frame's body is not painted: only its shadow shows inside it, lighter at the
    // top-left corner than in the middle.
    EXPECT_GT(grey(page, 102, 102), grey(page, 150, 150));
}

TEST(FrameDecorations, FillOpacityAndItsSecondCoatUnderAShadow)
{
    FrameDecorationSettings s = plain();
    s.hasFill = true;
    s.fillColor = QColor(Qt::black);
    s.fillOpacity = 50;
    const QRectF frame(100, 100, 100, 100);
    const QImage once =
        drawPage(QSizeF(300, 300), [&](RenderContext &context) { drawPictureBoxBackground(context, s, frame, 0); });
    ASSERT_FALSE(once.isNull());
    EXPECT_NEAR(grey(once, 150, 150), 128, 12) << "half opaque black over white";
    EXPECT_TRUE(white(once, 95, 150));

    // With a shadow the shadow step paints the fill as well: the coats compound.
    s.shadowOn = true;
    // At the default 315 degrees this shifts the shadow by about 28 on each axis, to 128-228. That
    // leaves (110, 110) in the frame but clear of the shadow, and (225, 225) in the shadow but
    // clear of the frame.
    s.shadowOffset = 40;
    s.shadowBlur = 0;
    const QImage twice = drawPage(QSizeF(300, 300), [&](RenderContext &context) {
        drawPictureBoxShadow(context, s, frame, 0, 0);
        drawPictureBoxBackground(context, s, frame, 0);
    });
    ASSERT_FALSE(twice.isNull());
    // Each coat lets half the light through: 255 × 0.5 × 0.5 ≈ 64.
    EXPECT_NEAR(grey(twice, 110, 110), 64, 12) << "two coats of 50 %";
    // The shadow of a half-transparent body is lighter than the body's own colour.
    EXPECT_GT(grey(twice, 225, 225), 100);
    // Together with the lower bound this shows that the fill's opacity weakens the shadow: black
    // at the default 75 % alone would give about 64.
    EXPECT_LT(grey(twice, 225, 225), 230);
}

TEST(FrameDecorations, DashedAndSolidStrokes)
{
    // The outline starts at the frame's top-left corner and runs along its top edge.
    const QRectF frame(50, 50, 200, 100);
    // 0 is the solid stroke, 1 the dashed one.
    for (int type : {0, 1}) {
        FrameDecorationSettings s = plain();
        s.strokeOn = true;
        s.strokeType = model::fromInt<model::StrokeType>(type);
        // Centred on the edge at y 50, the stroke covers 48.5-51.5, so pixel row 50 is fully
        // inked.
        s.strokeWidth = 3;
        const QImage page = drawPage(QSizeF(300, 200), [&](RenderContext &context) {
            drawPictureBoxStrokeAndPolaroid(context, s, frame, frame, 20, 0);
        });
        ASSERT_FALSE(page.isNull());
        // Dashes of 6 points and gaps of 6 points: inked 50-56, 62-68, ...; gaps 56-62, ...
        EXPECT_LT(grey(page, 53, 50), 80) << type;
        // The probes are the middles of the first two dashes (53, 65) and of the first two gaps
        // (59, 71), three points from any dash end.
        EXPECT_LT(grey(page, 65, 50), 80) << type;
        if (type == 1) {
            EXPECT_TRUE(white(page, 59, 50));
            EXPECT_TRUE(white(page, 71, 50));
        } else {
            EXPECT_LT(grey(page, 59, 50), 80);
            EXPECT_LT(grey(page, 71, 50), 80);
        }
        EXPECT_TRUE(white(page, 150, 100)) << "only the outline";
    }
}

TEST(FrameDecorations, PolaroidBorderAndStripAreAlwaysDrawnAndNeverDashed)
{
    FrameDecorationSettings s = plain();
    s.shape = PictureShapeType::Polaroid;
    // Both stroke settings here would remove or break up an ordinary outline; the polaroid must
    // ignore them.
    s.strokeOn = false;
    s.strokeType = model::StrokeType::Dashed;
    s.polaroidWidth = 4;
    const QRectF whole(100, 100, 100, 100);
    // The picture area is the upper 80 points of the whole frame, which leaves the strip at y
    // 180-200.
    const QRectF area(100, 100, 100, 80);
    const QImage page = drawPage(QSizeF(300, 300), [&](RenderContext &context) {
        drawPictureBoxStrokeAndPolaroid(context, s, area, whole, 20, 0);
    });
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(grey(page, 150, 190), 128, 10) << "strip filled";
    // Probes at several distances from the corner, so that dashes could not pass: with a 6-point
    // pattern, x 110 would fall in the gap at 106-112.
    for (int x : {110, 120, 130, 140})
        EXPECT_NEAR(grey(page, x, 100), 128, 20) << "solid border at " << x;
    EXPECT_TRUE(white(page, 150, 140)) << "picture area left open";
    EXPECT_TRUE(white(page, 150, 205)) << "nothing below the strip's edge";
}

TEST(FrameDecorations, TurnedPolaroidTurnsBorderStripAndShadowTogether)
{
    // Picture area 100 × 80 about (150, 140), strip 20 below it, turned by 90 degrees:
    // the strip goes to the right, the whole frame spans x 110-210 and y 90-190.
    FrameDecorationSettings s = plain();
    s.shape = PictureShapeType::Polaroid;
    s.shadowOn = true;
    // Without offset and blur the shadow has exactly the frame's outline, so its edges can be
    // probed to within a few points.
    s.shadowOffset = 0;
    s.shadowBlur = 0;
    s.shadowOpacity = 100;
    s.shadowColor = QColor(Qt::black);
    const QRectF whole(100, 100, 100, 100);
    const QRectF area(100, 100, 100, 80);
    const QImage page = drawPage(QSizeF(300, 300), [&](RenderContext &context) {
        // The shadow has to come first. The strip then covers it and shows grey 128 at (200, 140);
        // in the reverse order that point would be black.
        drawPictureBoxShadow(context, s, area, 20, 90);
        drawPictureBoxStrokeAndPolaroid(context, s, area, whole, 20, 90);
    });
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(grey(page, 200, 140), 128, 10) << "strip on the right";
    EXPECT_TRUE(white(page, 150, 195)) << "no strip below";
    // This point is above an unturned frame, which starts at y 100, but inside the turned one,
    // which starts at 90. A value under 40 also rules out the grey border.
    EXPECT_LT(grey(page, 150, 95), 40) << "the shadow lies under the turned frame";
    // An unturned shadow would cover this point, since it would start at x 100.
    EXPECT_TRUE(white(page, 104, 140)) << "and not beside it";
}

TEST(FrameDecorations, NothingWhileFastPreview)
{
    FrameDecorationSettings on = plain();
    on.shadowOn = true;
    on.shadowOffset = 20;
    on.hasFill = true;
    on.fillColor = QColor(Qt::red);
    on.strokeOn = true;
    on.strokeWidth = 5;
    const QRectF frame(100, 100, 100, 100);
    auto drawAll = [&](const FrameDecorationSettings &s) {
        // The returned closure runs after `drawAll` has returned, so it keeps its own copy of the
        // settings.
        return [&, s](RenderContext &context) {
            drawPictureBoxShadow(context, s, frame, 20, 10);
            drawPictureBoxBackground(context, s, frame, 10);
            drawPictureBoxStrokeAndPolaroid(context, s, frame, frame, 20, 10);
        };
    };
    auto blank = [](const QImage &page) {
        // Sampling every fifth pixel in both directions is enough to meet a filled body or a
        // shadow of this size.
        for (int y = 0; y < page.height(); y += 5)
            for (int x = 0; x < page.width(); x += 5)
                if (!white(page, x, y))
                    return false;
        return true;
    };
    const QImage fast = drawPage(QSizeF(300, 300), drawAll(on), RenderFlag::FastPreview);
    // A null image has no rows and would pass as blank, so it is ruled out first.
    ASSERT_FALSE(fast.isNull());
    EXPECT_TRUE(blank(fast));
    // The polaroid gets its own run because its border and strip are drawn regardless of
    // `strokeOn`.
    FrameDecorationSettings polaroid = on;
    polaroid.shape = PictureShapeType::Polaroid;
    EXPECT_TRUE(blank(drawPage(QSizeF(300, 300), drawAll(polaroid), RenderFlag::FastPreview)));
    // The counter-check: the same settings without the flag do leave ink, so the blank pages come
    // from the flag.
    EXPECT_FALSE(blank(drawPage(QSizeF(300, 300), drawAll(on))));
}

TEST(FrameDecorations, UnreadableColoursDrawBlack)
{
    // An empty cell of 100 × 100 at (100, 100) drawn as an export draws it, each decoration
    // with its colour damaged in a different way; the polaroid strip is its bottom 20 points.
    namespace d = vellora::model::keys::document;
    // The first 40 bytes of a real archive of red: it begins correctly but ends too early.
    const QByteArray cut = vellora::platform::archivedDataForObject(QColor(Qt::red)).left(40);
    struct Case
    {
        const char *name;
        QString key;
        QVariant damaged;
        // Turns on just the decoration under test, so the ink at `dark` can come from no other.
        QVariantMap switches;
        QPoint dark;
    };
    // Four kinds of damage: bytes that are no archive, a truncated archive, a string instead of a
    // colour, and an invalid `QColor`.
    const Case cases[] = {
        {"shadow",
         d::picFrameShadowColor,
         QByteArray("damaged"),
         {{d::picFrameShadowOn, true},
          {d::picFrameShadowOffset, 30.0f},
          {d::picFrameShadowBlur, 0.0f},
          {d::picFrameShadowOpacity, 100.0f}},
         {215, 215}},
        {"fill",
         d::pictureBoxColor,
         cut,
         {{d::pictureBoxHasColorFill, true}, {d::pictureBoxOpacity, 100.0f}},
         {150, 150}},
        {"stroke", d::strokeColor, QStringLiteral("red"), {{d::picStrokeOn, true}, {d::strokeWidth, 6.0f}}, {150, 100}},
        {"polaroid", d::polaroidColor, QVariant::fromValue(QColor()), {{d::pictureShapeType, 5}}, {150, 190}},
    };
    const QVariantMap preferences{{vellora::model::keys::preferences::exportEmptyCells, true}};
    for (const Case &c : cases) {
        QVariantMap document = c.switches;
        document.insert(c.key, c.damaged);
        // Goes through the full settings and `drawPictureBox`, so reading the colour and drawing
        // with it are tested together.
        const FrameDrawingSettings settings =
            FrameDrawingSettings::fromSettings(OutputType::SinglePdf, document, {}, {}, preferences);
        FrameCell cell;
        cell.frame = QRectF(100, 100, 100, 100);
        const QImage page =
            drawPage(QSizeF(300, 300), [&](RenderContext &context) { drawPictureBox(context, settings, cell); });
        ASSERT_FALSE(page.isNull()) << c.name;
        // Pure red has a grey value of about 87, so this limit also fails if the truncated archive
        // were still read as red.
        EXPECT_LT(grey(page, c.dark.x(), c.dark.y()), 40) << c.name;
        EXPECT_TRUE(white(page, 20, 20)) << c.name;
    }
}

TEST(FrameDecorations, SettingsFromTheDocumentArea)
{
    namespace d = vellora::model::keys::document;
    QVariantMap document;
    document.insert(d::pictureShapeType, 5);
    document.insert(d::picFrameShadowOn, true);
    // A `QColor` held directly in the variant is read as it is. The unreadable bytes stored for
    // the polaroid colour affect that one field and leave the others intact.
    document.insert(d::picFrameShadowColor, QColor(Qt::blue));
    document.insert(d::picStrokeType, 1);
    document.insert(d::strokeWidth, 2.5f);
    document.insert(d::polaroidColor, QByteArray("not an archive"));
    const FrameDecorationSettings s = FrameDecorationSettings::fromDocument(document);
    EXPECT_TRUE(s.isPolaroid());
    EXPECT_TRUE(s.shadowOn);
    EXPECT_EQ(s.shadowColor, QColor(Qt::blue));
    EXPECT_EQ(s.strokeType, model::StrokeType::Dashed);
    EXPECT_FLOAT_EQ(s.strokeWidth, 2.5f);
    EXPECT_EQ(s.polaroidColor, QColor(Qt::black)) << "an unreadable colour reads black";
    EXPECT_FLOAT_EQ(s.shadowOffset, 10) << "defaults where nothing is stored";
    EXPECT_FLOAT_EQ(s.shadowBlur, 15);
}

TEST(FrameDecorations, ShadowMaskStaysWithinItsBounds)
{
    // A huge frame gets a coarser mask instead of an enormous one.
    QPainterPath path;
    // At one pixel per point this would need 300 million pixels before any room for the blur.
    path.addRect(0, 0, 20000, 15000);
    QPointF origin;
    double ppp = 0;
    const auto mask = blurredShapeMask(path, 15, &origin, &ppp);
    ASSERT_TRUE(mask);
    EXPECT_LE(cairo_image_surface_get_width(mask.get()), kMaxShadowSide);
    // Widened to 64 bits before multiplying, since the product of two `int` sides could overflow
    // and slip under the limit.
    EXPECT_LE(qint64(cairo_image_surface_get_width(mask.get())) * cairo_image_surface_get_height(mask.get()),
              kMaxShadowPixels);
    EXPECT_GT(ppp, 0);
    // The path starts at x 0, so a negative origin means the mask begins to its left.
    EXPECT_LT(origin.x(), 0) << "room for the blur";
    // An empty path has nothing to blur and gives a null mask.
    EXPECT_FALSE(blurredShapeMask(QPainterPath(), 15, &origin, &ppp));
}
