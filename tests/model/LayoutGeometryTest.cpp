// Frame, gutter, header, footer and watermark rectangles from the layout settings.
#include "support/ModelFixture.h"
#include "support/VariantCompare.h"

#include "model/LayoutGeometry.h"
#include "model/PageModel.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"

#include <functional>

namespace vellora::model {
namespace {

namespace doc = keys::document;
namespace cap = keys::captions;

// Built on the new-document defaults: a 612 × 792 page, 36-point margins, a 4 × 3 grid of
// 150 × 120 frames, captions below the frames (45 high, 3 away), no header or footer.
class LayoutGeometryTest : public testing::ModelTest
{
protected:
    // The three overloads keep the stored type: a float goes in as a float variant, an int as an
    // int. A plain double literal such as 20.0 fits the three equally well and does not compile,
    // so callers write 20.0f. The value goes straight into the current settings map.
    void setDoc(const QString &key, float value) { globals().getDocumentValue().insert(key, QVariant(value)); }
    void setDoc(const QString &key, int value) { globals().getDocumentValue().insert(key, QVariant(value)); }
    void setDoc(const QString &key, bool value) { globals().getDocumentValue().insert(key, QVariant(value)); }
    // The same rule for the captions map. The two maps stay apart because LayoutGeometry takes
    // them as separate arguments.
    void setCap(const QString &key, float value) { globals().getCaptionsValue().insert(key, QVariant(value)); }
    void setCap(const QString &key, int value) { globals().getCaptionsValue().insert(key, QVariant(value)); }
    void setCap(const QString &key, bool value) { globals().getCaptionsValue().insert(key, QVariant(value)); }
    // Uses both maps as they stand at the call, so a test makes its changes first and calls this
    // again after further ones.
    LayoutGeometry geometry() { return LayoutGeometry(globals().getDocumentValue(), globals().getCaptionsValue()); }
};

// Changes to the default "Document" and "Captions" areas.
using Settings = std::function<void(QVariantMap &document, QVariantMap &captions)>;

// One row of the table: settings changes the two maps it is handed, and the rest is what page 1
// must give. A negative gutter is a valid expectation and means that the frames overlap.
struct FrameCase
{
    const char *name;
    Settings settings;
    QRectF firstFrame;
    float horizontalGutter;
    float verticalGutter;
};

// Leftover space becomes gutters. Across, 540 free points less 3 frames of 150 leave 90 for 2
// gaps, so 45. With one column or one row there is no gap to divide by, and the whole remainder
// becomes the gutter: 540 - 150 = 390 across, 720 - 168 + 48 = 600 down.
TEST_F(LayoutGeometryTest, FirstFrameAndGutters)
{
    using D = QVariantMap;
    // A caption frame wider than the picture is centred on it, so the picture moves right by half
    // the excess: (170 - 150) / 2 = 10, which gives x 46. A narrower one does not move it. The
    // horizontal gutter stays at 45 in both cases.
    const FrameCase cases[] = {
        // Free height 720 less 4 rows of frame and caption block (120 + 48), over 3 gaps,
        // plus the caption block: 48 / 3 + 48.
        {"defaults", [](D &, D &) {}, QRectF(36, 36, 150, 120), 45.0f, 64.0f},
        {"one column", [](D &d, D &) { d[doc::columnCount] = 1; }, QRectF(36, 36, 150, 120), 612.0f - 72.0f - 150.0f,
         64.0f},
        {"one row", [](D &d, D &) { d[doc::rowCount] = 1; }, QRectF(36, 36, 150, 120), 45.0f, 720.0f - 168.0f + 48.0f},
        {"caption frame wider", [](D &, D &c) { c[cap::textFrameWidth] = 170.0f; }, QRectF(46, 36, 150, 120), 45.0f,
         64.0f},
        {"caption frame as wide", [](D &, D &c) { c[cap::textFrameWidth] = 150.0f; }, QRectF(36, 36, 150, 120), 45.0f,
         64.0f},
        {"caption frame narrower", [](D &, D &c) { c[cap::textFrameWidth] = 100.0f; }, QRectF(36, 36, 150, 120), 45.0f,
         64.0f},
        {"wider caption frame, captions off",
         [](D &, D &c) {
             // With captions off neither the extra width nor the caption block counts: x stays 36
             // and the gutter is (720 - 4 × 120) / 3 = 80.
             c[cap::textFrameWidth] = 170.0f;
             c[cap::addCaptions] = false;
         },
         QRectF(36, 36, 150, 120), 45.0f, 80.0f},
        {"caption inside the frame",
         [](D &, D &c) {
             // The caption starts 30 above the frame's bottom edge and is 20 high, so it ends
             // inside the frame and adds nothing to the row.
             c[cap::textFrameOffset] = -30.0f;
             c[cap::textFrameHeight] = 20.0f;
         },
         QRectF(36, 36, 150, 120), 45.0f, 80.0f},
        {"caption inside the frame, above",
         [](D &, D &c) {
             // Mirrored at the top edge, the caption still needs no room, so the first frame stays
             // at y 36 instead of moving down.
             c[cap::textFrameOffset] = -30.0f;
             c[cap::textFrameHeight] = 20.0f;
             c[cap::positioning] = 0;
         },
         QRectF(36, 36, 150, 120), 45.0f, 80.0f},
        {"caption reaching out of the frame",
         [](D &, D &c) {
             // Just the part that sticks out counts: 40 - 30 = 10. It makes a row 130 high and is
             // added back to the gap.
             c[cap::textFrameOffset] = -30.0f;
             c[cap::textFrameHeight] = 40.0f;
         },
         QRectF(36, 36, 150, 120), 45.0f, (720.0f - 4.0f * 130.0f) / 3.0f + 10.0f},
        {"caption above", [](D &, D &c) { c[cap::positioning] = 0; }, QRectF(36, 84, 150, 120), 45.0f, 64.0f},
        {"caption over the picture", [](D &, D &c) { c[cap::positioning] = 1; }, QRectF(36, 36, 150, 120), 45.0f,
         80.0f},
        {"header and footer",
         [](D &d, D &) {
             // The header's default 30 and the footer's 20 leave 670 points for rows that need
             // 672. The missing 2 points are spread over the gaps as well, so the gutter falls
             // just below the 48 of the caption block.
             d[doc::headersOn] = true;
             d[doc::footersOn] = true;
             d[doc::footersHeight] = 20.0f;
         },
         QRectF(36, 66, 150, 120), 45.0f, (720.0f - 50.0f - 672.0f) / 3.0f + 48.0f},
        {"header and caption above",
         [](D &d, D &c) {
             // Header and caption block stack above the first frame: 36 + 30 + 48 = 114.
             d[doc::headersOn] = true;
             c[cap::positioning] = 0;
         },
         QRectF(36, 114, 150, 120), 45.0f, (720.0f - 30.0f - 672.0f) / 3.0f + 48.0f},
        {"frames too wide overlap", [](D &d, D &) { d[doc::pictureFrameWidth] = 300.0f; }, QRectF(36, 36, 300, 120),
         -180.0f, 64.0f},
        {"uneven division stays single precision", [](D &d, D &) { d[doc::leftMargin] = 35.9f; },
         QRectF(35.9f, 36, 150, 120), (612.0f - 35.9f - 36.0f - 450.0f) / 2.0f, 64.0f},
    };
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh copies for each case, so that its changes reach neither the next case nor the
        // globals.
        QVariantMap documentSettings = globals().getDocumentValue();
        QVariantMap captionsSettings = globals().getCaptionsValue();
        c.settings(documentSettings, captionsSettings);
        const LayoutGeometry g(documentSettings, captionsSettings);
        EXPECT_EQ(g.firstPictureBoxBounds(1), c.firstFrame);
        // Gutters are compared exactly, while QRectF compares approximately. The expected values
        // are therefore float expressions, which have to round as the calculation does.
        EXPECT_EQ(g.gutters().horizontal, c.horizontalGutter);
        EXPECT_EQ(g.gutters().vertical, c.verticalGutter);
    }
}

// On even pages of a facing layout the left and right margins change places. The unequal margins,
// 20 and 50, make the swap visible.
TEST_F(LayoutGeometryTest, FacingPagesMoveHeaderFooterAndBandOnEvenPages)
{
    setDoc(doc::leftMargin, 20.0f);
    setDoc(doc::rightMargin, 50.0f);
    setDoc(doc::footersHeight, 24.0f);
    setDoc(doc::watermarkHeight, 40.0f);
    // The swap moves the boxes but leaves their width at 542, since the sum of the margins is the
    // same.
    const float contentWidth = 612.0f - 70.0f;
    for (const bool facing : {false, true}) {
        setDoc(doc::useFacingPages, facing);
        const LayoutGeometry g = geometry();
        for (const int page : {1, 2, 3, 4}) {
            SCOPED_TRACE(::testing::Message() << "facing " << facing << " page " << page);
            const double left = (facing && page % 2 == 0) ? 50.0 : 20.0;
            EXPECT_EQ(g.headerBounds(page), QRectF(left, 36, contentWidth, 30));
            EXPECT_EQ(g.footerBounds(page), QRectF(left, 792 - 36 - 24, contentWidth, 24));
            // Centred between the margins, whatever header and footer there are.
            EXPECT_EQ(g.watermarkBounds(page, QRectF()), QRectF(left, 36 + 360 - 20, contentWidth, 40));
            // The frame starts right at the margin because the default caption frame is not wider
            // than the picture.
            EXPECT_EQ(g.firstPictureBoxBounds(page).x(), left);
        }
    }
}

// The rectangles are worked out even when their parts are switched off, so they do not tell
// whether a part is shown. The picture frames differ: they make room for a header or footer when
// it is on. The watermark is centred at 36 + 720 / 2 - 30 / 2 = 381.
TEST_F(LayoutGeometryTest, BoxesDoNotDependOnTheirSwitches)
{
    setDoc(doc::headersOn, false);
    setDoc(doc::footersOn, false);
    setDoc(doc::watermarkOn, false);
    const LayoutGeometry g = geometry();
    EXPECT_EQ(g.headerBounds(1), QRectF(36, 36, 540, 30));
    EXPECT_EQ(g.footerBounds(1), QRectF(36, 726, 540, 30));
    EXPECT_EQ(g.watermarkBounds(1, QRectF()), QRectF(36, 381, 540, 30));
}

// Placement 1 puts the watermark into the frame handed in; placement 0 ignores that frame and uses
// the box across the page.
TEST_F(LayoutGeometryTest, WatermarkInEachFrameTakesTheFrame)
{
    const QRectF frame(10.5, 20, 100, 50);
    const struct
    {
        int placement;
        int shape;
        QRectF box;
    } cases[] = {
        {1, 0, frame},
        {1, 4, frame},
        {1, 5, QRectF(10.5, 20, 100, 40)}, // Polaroid: the border below takes a fifth
        {0, 5, QRectF(36, 381, 540, 30)},
    };
    for (const auto &c : cases) {
        setDoc(doc::watermarkPlacement, c.placement);
        setDoc(doc::pictureShapeType, c.shape);
        EXPECT_EQ(geometry().watermarkBounds(1, frame), c.box) << c.placement << "/" << c.shape;
    }
}

// The output stores the gutters of its last calculation but works out rectangles from the settings
// when asked. After a change to the grid, the gutters have to be calculated again before they are
// read.
TEST_F(LayoutGeometryTest, OutputKeepsGuttersAndTheFrameBeingDrawn)
{
    output().calculateGutters();
    EXPECT_EQ(output().horizontalGutter(), 45.0f);
    EXPECT_EQ(output().verticalGutter(), 64.0f);
    setDoc(doc::rowCount, 1);
    EXPECT_EQ(output().verticalGutter(), 64.0f); // until the next calculation
    calculateGuttersNow();
    EXPECT_EQ(output().verticalGutter(), 600.0f);

    // Takes effect without a new gutter calculation: the caption block of 48 moves the frame from
    // 36 down to 84.
    setCap(cap::positioning, 0);
    EXPECT_EQ(output().calculateFirstPictureBoxBounds(1), QRectF(36, 84, 150, 120));
    EXPECT_EQ(output().calculateHeaderBounds(2), QRectF(36, 36, 540, 30));
    EXPECT_EQ(output().calculateFooterBounds(2), QRectF(36, 726, 540, 30));
    setDoc(doc::watermarkPlacement, 1);
    // The call below takes a page but no frame, so the frame has to be set beforehand.
    output().setCurrentPictureBoxRect(QRectF(1, 2, 3, 4));
    EXPECT_EQ(output().calculateWatermarkBounds(1), QRectF(1, 2, 3, 4));
}

TEST_F(LayoutGeometryTest, DocumentSizeAccessors)
{
    EXPECT_EQ(document().pageW(), 612.0f);
    EXPECT_EQ(document().pageH(), 792.0f);
    EXPECT_EQ(document().rowCount(), 4);
    EXPECT_EQ(document().columnCount(), 3);

    // Cleared first, so that the flag checked below comes from the two picture-frame setters.
    globals().clearSettingsChanged();
    document().setPicFrameW(160.5f);
    document().setPicFrameH(99.0f);
    EXPECT_TRUE(globals().settingsChanged());
    EXPECT_TRUE(
        testing::variantsIdentical(globals().getDocumentValue().value(doc::pictureFrameWidth), QVariant(160.5f)));
    EXPECT_EQ(document().picFrameW(), 160.5f);
    EXPECT_EQ(document().picFrameH(), 99.0f);

    // The caption-frame setters write the store in place and record nothing.
    globals().clearSettingsChanged();
    document().setTextFrameW(80.0f);
    document().setTextFrameH(12.5f);
    document().setTextFrameOffset(-4.0f);
    EXPECT_FALSE(globals().settingsChanged());
    // The caption frame is set through the document but kept in the captions map.
    EXPECT_TRUE(testing::variantsIdentical(globals().getCaptionsValue().value(cap::textFrameWidth), QVariant(80.0f)));
    EXPECT_EQ(document().textFrameH(), 12.5f);
    // A negative offset is kept as it is; it stands for a caption that overlaps its frame.
    EXPECT_EQ(document().textFrameOffset(), -4.0f);
}

} // namespace
} // namespace vellora::model
