// A page drawn through the composer looks the same whichever source its pictures come
// from: decoded ahead for the page, or decoded as each frame is drawn.
#include "render/PageComposer.h"

#include "model/LayoutGeometry.h"
#include "model/PageModel.h"
#include "model/PageTextComposer.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/PageKeys.h"
#include "platform/RectString.h"
#include "render/FrameGeometry.h"
#include "render/PageBackground.h"
#include "render/PageTexts.h"
#include "render/TextBox.h"
#include "support/ModelFixture.h"
#include "support/RenderFixtures.h"

#include <QImage>
#include <QTemporaryDir>

namespace vellora::render {
namespace {

namespace d = model::keys::document;
namespace item = model::keys::pageItem;
using vellora::testing::isBluish;
using vellora::testing::isReddish;

// The pixel at fractions `fx`, `fy` across and down `frame`.
QRgb pixelIn(const QImage &image, const QRectF &frame, double fx, double fy)
{
    // Frame points serve directly as pixel positions because draw() renders one pixel per point.
    // For the frame at (60, 150), 160 by 120, fractions 0.25 give pixel (100, 180) and 0.75 give
    // (180, 240).
    return image.pixel((frame.topLeft() + QPointF(frame.width() * fx, frame.height() * fy)).toPoint());
}

bool isDark(QRgb p)
{
    // qGray weighs the channels (11r + 16g + 5b) / 32, so the page's yellow background (255, 255,
    // 160) comes to 240 and does not count as dark.
    return qGray(p) < 128;
}

// Any pixel of `box` (page points, one pixel each) that passes `test`.
template <typename Test>
bool anyPixel(const QImage &image, const QRectF &box, Test test)
{
    // Growing the box outward to whole pixels keeps ink on its edges, and clipping it to the image
    // keeps pixel() within bounds. An empty box leaves nothing to loop over, so the result is
    // false.
    const QRect r = box.toAlignedRect().intersected(image.rect());
    // QRect's bottom() and right() are the last row and column inside it, hence <= in both loops.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (test(image.pixel(x, y)))
                return true;
    return false;
}

// SetUp() fills the model, page() describes the items, and draw() renders them with the settings
// from the model. The caption and header positions are by-products of draw(), so a test must draw
// before it looks for text.
class PageComposerTest : public testing::ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        picturePath = folder.filePath(QStringLiteral("quadrants.jpg"));
        // A fatal failure here ends SetUp() and keeps the test body from running without its
        // picture.
        ASSERT_TRUE(testing::writeQuadrantJpeg(picturePath, {}));
        document().setGlobal(true, d::headersOn);
        document().setGlobal(QStringList{QStringLiteral("HEADER")}, d::headersCaption);
        document().setGlobal(true, d::backgroundOn);
        document().setGlobal(0, d::backgroundType);
        document().setGlobal(QColor(255, 255, 160), d::backgroundColor);
        captions().setGlobal(true, model::keys::captions::addCaptions);
    }

    // A page of two picture cells (4:3 frames, as the picture) and a skipped one.
    QVariantMap page() const
    {
        QVariantMap items;
        for (int c = 0; c < 2; ++c) {
            items.insert(model::pageItemKey(0, c),
                         QVariantMap{{item::itemType, int(model::ItemType::AutoFlowPicture)},
                                     {item::pictureFilePath, picturePath},
                                     {item::pictureBoxRect, platform::stringFromRect(frames[c])},
                                     {item::captionText, QStringLiteral("WWWW")}});
        }
        items.insert(model::pageItemKey(0, 2), QVariantMap{{item::itemType, int(model::ItemType::Skipped)}});
        return items;
    }

    // The page drawn at one pixel per point through `source`.
    QImage draw(PictureSource &source, const FrameDrawingSettings &settings, const QVariantMap &pageItems)
    {
        const QVariantMap &doc = globals().getDocumentValue();
        const QVariantMap &caps = globals().getCaptionsValue();
        const model::LayoutGeometry geometry(doc, caps);
        const CaptionBoxSettings captionBox = CaptionBoxSettings::fromCaptions(caps);
        const TextBoxStyle captionStyle = captionTextStyle(caps);
        const PageBackgroundSettings background = PageBackgroundSettings::fromDocument(doc);
        const BackgroundImage noImage;
        const model::PageTextComposer texts(doc, QVariantList{pageItems});
        const PageComposer composer({OutputType::SinglePdf, doc, geometry, settings, captionBox, captionStyle,
                                     background, noImage, texts, 1, 3, true, model::WatermarkPlacement::OnPage});
        // The lambda holds its own copy of captionBox, because the tests call it after draw() has
        // returned and its locals are gone.
        captionBoxOf = [=](const QRectF &frame) { return textBoxRectForCaption(frame, 0, captionBox); };
        headerBox = headerSource(geometry, {}).bounds(1);

        RenderContext context;
        context.outputType = OutputType::SinglePdf;
        const QSize pixels = background.pageSize.toSize();
        context.target = platform::RenderTarget::createImage(pixels, 1.0);
        // A page that cannot be started comes back as a null image, which the tests must rule out
        // before they read pixels.
        if (!context.target || !context.target->beginPage())
            return {};
        composer.drawPage(context, pageItems, 1, source);
        context.target->endPage();
        // RGB32 pixels read back with full alpha, so they compare directly with qRgb() values.
        return context.target->image().convertToFormat(QImage::Format_RGB32);
    }

    FrameDrawingSettings settings()
    {
        const model::Globals &g = globals();
        return FrameDrawingSettings::fromSettings(OutputType::SinglePdf, g.getDocumentValue(), g.getCaptionsValue(),
                                                  g.getOutputValue(), g.getPreferencesValue());
    }

    QTemporaryDir folder;
    QString picturePath;
    // Whole numbers, with 80 points between the two frames. page() writes them as strings, and the
    // first test checks that they read back equal.
    const QRectF frames[2] = {QRectF(60, 150, 160, 120), QRectF(300, 150, 160, 120)};
    // Empty until draw() sets it; calling it earlier throws std::bad_function_call.
    std::function<QRectF(const QRectF &)> captionBoxOf;
    QRectF headerBox;
};

TEST_F(PageComposerTest, BothPictureSourcesDrawTheSamePage)
{
    const FrameDrawingSettings frameSettings = settings();
    const QVariantMap items = page();

    // Decoded ahead, once for the page, as the export does.
    std::vector<FramePicture> decoded;
    for (const QRectF &frame : frames) {
        // The index comes from the element's address, so the loop variable must stay a reference
        // into the array: the second frame gives 1 and key (0, 1).
        FrameCell cell = FrameCell::fromPageItem(items.value(model::pageItemKey(0, &frame - frames)).toMap());
        ASSERT_EQ(cell.frame, frame);
        decoded.push_back(prepareFramePicture(frameSettings, cell));
        // A frame without a prepared picture decodes its own when drawn, so without this check the
        // test could end up comparing on-draw decoding with itself.
        ASSERT_TRUE(decoded.back().hasPicture());
    }
    PreparedPictureSource ahead(decoded);
    const QImage first = draw(ahead, frameSettings, items);
    DecodingPictureSource onDraw(frameSettings);
    const QImage second = draw(onDraw, frameSettings, items);
    ASSERT_FALSE(first.isNull());
    // Also catches a null second image, whose size is 0 by 0, and keeps the pixel comparison below
    // within both images.
    ASSERT_EQ(first.size(), second.size());

    for (const QImage *image : {&first, &second}) {
        for (const QRectF &frame : frames) {
            // red top-left quarter, blue elsewhere
            EXPECT_TRUE(isReddish(pixelIn(*image, frame, 0.25, 0.25)));
            // Both sample points lie 40 pixels across and 30 down from the picture's centre lines,
            // well clear of colours blended at the quarter borders.
            EXPECT_TRUE(isBluish(pixelIn(*image, frame, 0.75, 0.75)));
            EXPECT_TRUE(anyPixel(*image, captionBoxOf(frame), isDark)) << "caption";
        }
        EXPECT_TRUE(anyPixel(*image, headerBox, isDark)) << "header";
        // This point near the bottom-left corner lies outside both frames, which start at x = 60,
        // so the exact colour can be expected.
        EXPECT_EQ(image->pixel(5, image->height() - 5), qRgb(255, 255, 160)) << "background";
    }

    // The same pixels wherever the pictures came from.
    int differing = 0;
    // Differences are counted rather than asserted one by one, so a mismatch gives one failure
    // with its extent.
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            differing += first.pixel(x, y) != second.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(PageComposerTest, AFrameWithoutAPreparedPictureDecodesItsOwn)
{
    // Fewer pictures than frames (as when a page's pictures ran short): the frame left
    // over still shows its picture.
    const FrameDrawingSettings frameSettings = settings();
    const QVariantMap items = page();
    const std::vector<FramePicture> none;
    PreparedPictureSource empty(none);
    const QImage image = draw(empty, frameSettings, items);
    ASSERT_FALSE(image.isNull());
    // If a frame were left undrawn, the yellow background would show at this point and fail the
    // blue test.
    for (const QRectF &frame : frames)
        EXPECT_TRUE(isBluish(pixelIn(image, frame, 0.75, 0.75)));
}

} // namespace
} // namespace vellora::render
