// Headers, footers and the watermark on a page, read from the settings of a document.
#include "render/PageTexts.h"

#include "render/RenderContext.h"

#include "model/LayoutGeometry.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "support/ModelFixture.h"
#include "support/TextPdfProbe.h"

#include <cairo.h>

namespace vellora::render {
namespace {

namespace d = model::keys::document;
namespace probe = testing::textpdf;

constexpr double pageW = 612;
constexpr double pageH = 792;

// Fixture that draws pages into a PDF in memory and reads the result back, so the tests judge what
// landed on the page. The sources are stubs with fixed boxes and texts, which lets expected
// positions be worked out from the rectangles alone.
class PageTextsTest : public testing::ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        document().setGlobal(true, d::headersOn);
        document().setGlobal(true, d::footersOn);
        document().setGlobal(true, d::watermarkOn);
        // At angle 0 the watermark lies flat, so its word box can be compared with its rectangle.
        // Only the test of the angle changes this.
        document().setGlobal(0, d::watermarkAngle);
    }

    // A reference to the live settings, fetched on each call, so a page drawn after a setGlobal
    // uses the new value.
    QVariantMap &area() { return globals().getDocumentValue(); }

    // Counts what the sources were asked for.
    PageTextSource source(const QString &text, const QRectF &box, int *composed)
    {
        // The box ignores the page number, so any sideways move between pages in these tests comes
        // from the justification and not from the rectangle.
        return PageTextSource{[box](int) { return box; },
                              [text, composed](int page) {
                                  // The count goes through the caller's pointer, which must stay
                                  // valid until the drawing is done.
                                  ++*composed;
                                  lastPage = page;
                                  return text;
                              }};
    }

    // One page with the header, footer and watermark placed for the render kind.
    QByteArray page(int outputType, int pageNumber = 1)
    {
        // The three texts are drawn with the same page number, and the watermark comes last, so
        // lastPage ends up holding the number its source was given when it is on.
        return probe::drawPdf(pageW, pageH, [&](cairo_t *cr) {
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            TextBoxTarget target{cr, model::fromInt<OutputType>(outputType), 1.0, false, nullptr};
            placeHeaders(target, area(), pageNumber, source(QStringLiteral("HEADER"), headerBox, &composed));
            placeFooters(target, area(), pageNumber, source(QStringLiteral("FOOTER"), footerBox, &composed));
            placeWatermark(target, area(), pageNumber, source(QStringLiteral("MARK"), watermarkBox, &composed));
        });
    }

    const QRectF headerBox{36, 36, 540, 30};
    const QRectF footerBox{36, 726, 540, 30};
    // Centred on the page: 36 + 270 = 306 is half of 612, and 381 + 15 = 396 is half of 792.
    const QRectF watermarkBox{36, 381, 540, 30};
    int composed = 0;
    // Static because the text lambda does not capture the fixture. The value survives from one
    // test to the next, so draw a page before reading it.
    static inline int lastPage = 0;
};

TEST_F(PageTextsTest, ExportsAndThePreviewCarryThemAndPrintingCarriesNone)
{
    for (int type : {0, 1, 2, 3, 100}) {
        // Reset for each render kind, since the count below is per page: one call for each of the
        // three texts, or none at all when printing.
        composed = 0;
        const QString text = probe::readPage(page(type)).text;
        const bool shown = type != 3;
        EXPECT_EQ(text.contains(QLatin1String("HEADER")), shown) << type;
        EXPECT_EQ(text.contains(QLatin1String("FOOTER")), shown) << type;
        EXPECT_EQ(text.contains(QLatin1String("MARK")), shown) << type;
        EXPECT_EQ(composed, shown ? 3 : 0) << type;
    }
}

TEST_F(PageTextsTest, SwitchedOffTheyAreNeitherComposedNorDrawn)
{
    document().setGlobal(false, d::headersOn);
    document().setGlobal(false, d::watermarkOn);
    const QString text = probe::readPage(page(0)).text;
    EXPECT_FALSE(text.contains(QLatin1String("HEADER")));
    EXPECT_TRUE(text.contains(QLatin1String("FOOTER")));
    EXPECT_FALSE(text.contains(QLatin1String("MARK")));
    // Only the footer's source was asked. The count starts at 0 because each test gets a new
    // fixture object.
    EXPECT_EQ(composed, 1);
}

TEST_F(PageTextsTest, TheBoxesUseTheirSettingsAndTheirRectangles)
{
    // Defaults: header centred at the top of its box, footer centred at the bottom,
    // watermark centred in the middle.
    const probe::PageText text = probe::readPage(page(0));
    const QRectF header = text.wordBox(QStringLiteral("HEADER"));
    const QRectF footer = text.wordBox(QStringLiteral("FOOTER"));
    const QRectF mark = text.wordBox(QStringLiteral("MARK"));
    // The edges of the word and of its box need not meet exactly, so the vertical checks below
    // allow more than this horizontal one.
    EXPECT_NEAR(header.center().x(), headerBox.center().x(), 0.75);
    EXPECT_NEAR(header.top(), headerBox.top(), 4);
    EXPECT_NEAR(footer.bottom(), footerBox.bottom(), 4);
    EXPECT_NEAR(mark.center().y(), watermarkBox.center().y(), 2);
    // watermark at 15 points, header at 11
    EXPECT_GT(mark.height(), header.height() * 1.2);
}

TEST_F(PageTextsTest, FacingPagesSwapLeftAndRightOnEvenPages)
{
    document().setGlobal(true, d::useFacingPages);
    // 0 is left and 2 is right, so header and footer start on opposite sides and a swap has to
    // move both. On page 2 the header ends at 576 and the footer starts at 36; on page 3 the
    // header starts at 36 and the footer ends at 576.
    document().setGlobal(0, d::headersJustification);
    document().setGlobal(2, d::footersJustification);
    struct Case
    {
        int page;
        bool headerRight;
    };
    for (const Case c : {Case{2, true}, Case{3, false}, Case{4, true}}) {
        const probe::PageText text = probe::readPage(page(0, c.page));
        const QRectF header = text.wordBox(QStringLiteral("HEADER"));
        const QRectF footer = text.wordBox(QStringLiteral("FOOTER"));
        if (c.headerRight) {
            EXPECT_NEAR(header.right(), headerBox.right(), 0.75) << c.page;
            EXPECT_NEAR(footer.left(), footerBox.left(), 0.75) << c.page;
        } else {
            EXPECT_NEAR(header.left(), headerBox.left(), 0.75) << c.page;
            EXPECT_NEAR(footer.right(), footerBox.right(), 0.75) << c.page;
        }
    }
    // Without facing pages, page 2 keeps its setting.
    document().setGlobal(false, d::useFacingPages);
    EXPECT_NEAR(probe::readPage(page(0, 2)).wordBox(QStringLiteral("HEADER")).left(), headerBox.left(), 0.75);
}

TEST_F(PageTextsTest, TheWatermarkPageIsThePreviewsOwnOnlyInThePreview)
{
    // The preview takes the first number, 2, and the other kinds take the second, 7.
    EXPECT_EQ(watermarkPageNumber(OutputType::Preview, 2, 7), 2);
    for (int type : {0, 1, 2, 3})
        EXPECT_EQ(watermarkPageNumber(model::fromInt<OutputType>(type), 2, 7), 7) << type;
    // Carries the chosen number through a real drawing, to show that the text is composed for page
    // 7.
    page(0, watermarkPageNumber(OutputType::SinglePdf, 2, 7));
    EXPECT_EQ(lastPage, 7);
}

TEST_F(PageTextsTest, AHalfOpaqueWatermarkIsMidwayGreyAndWhatFollowsIsOpaque)
{
    document().setGlobal(false, d::headersOn);
    document().setGlobal(false, d::footersOn);
    document().setGlobal(QStringLiteral("DejaVu Sans"), d::watermarkFont);
    // Large enough for the block to cover the point sampled at the centre of its box.
    document().setGlobal(60.0f, d::watermarkFontSize);
    document().setGlobal(50, d::watermarkOpacity);
    const QString block(QChar(0x2588)); // a full block: solid ink
    const QRectF box(100, 100, 200, 100);
    const QByteArray pdf = probe::drawPdf(pageW, pageH, [&](cairo_t *cr) {
        // The white ground matters for the expected grey: black at 50 percent over white gives 255
        // / 2, about 128.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        TextBoxTarget target{cr, OutputType::SinglePdf, 1.0, false, nullptr};
        int n = 0;
        placeWatermark(target, area(), 1, source(block, box, &n));
        // drawn after the watermark: a caption and a plain fill
        TextBoxStyle caption;
        caption.fontName = QStringLiteral("DejaVu Sans");
        caption.fontSize = 60;
        caption.justification = model::TextJustification::Centre;
        caption.verticalJustification = model::VerticalJustification::Middle;
        // The same block 200 points lower, centred on (200, 350), with its own opaque style. If
        // the watermark's opacity leaked into later drawing, this and the fill would read near 128
        // instead of near 0.
        drawTextBox(target, box.translated(0, 200), block, caption, 0);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 400, 100, 50, 50);
        cairo_fill(cr);
    });
    const double scale = 2;
    const QImage image = probe::rasterize(pdf, scale);
    // Takes page points and converts them to pixels: at scale 2 the point (200, 150) is read at
    // pixel (400, 300).
    const auto grey = [&](double x, double y) { return qGray(image.pixel(int(x * scale), int(y * scale))); };
    EXPECT_NEAR(grey(box.center().x(), box.center().y()), 128, 4);
    EXPECT_LT(grey(box.center().x(), box.center().y() + 200), 4);
    EXPECT_LT(grey(425, 125), 4);
}

TEST_F(PageTextsTest, TheWatermarkTurnsByItsAngle)
{
    document().setGlobal(false, d::headersOn);
    document().setGlobal(false, d::footersOn);
    document().setGlobal(90, d::watermarkAngle);
    const double scale = 2;
    const QRectF ink = probe::inkBounds(probe::rasterize(page(0), scale), scale);
    ASSERT_FALSE(ink.isNull());
    // The word is wider than it is tall when flat, so ink over twice as tall as wide shows the
    // quarter turn.
    EXPECT_GT(ink.height(), 2 * ink.width());
    // The turn is about the middle of the box, so the ink stays centred near x = 306.
    EXPECT_NEAR(ink.center().x(), watermarkBox.center().x(), 6);
}

TEST_F(PageTextsTest, ColoursComeFromTheSettingsAndPreviewGuidesAreBlue)
{
    document().setGlobal(false, d::footersOn);
    document().setGlobal(false, d::watermarkOn);
    document().setGlobal(QColor(255, 0, 0), d::headersColor);
    document().setGlobal(QStringLiteral("DejaVu Sans"), d::headersFont);
    document().setGlobal(28.0f, d::headersFontSize);
    const QRectF box(100, 100, 200, 40);
    const QByteArray pdf = probe::drawPdf(pageW, pageH, [&](cairo_t *cr) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        // Guides are switched on here, unlike in the other drawings of this fixture.
        TextBoxTarget target{cr, OutputType::Preview, 1.0, true, nullptr};
        int n = 0;
        placeHeaders(target, area(), 1, source(QString(QChar(0x2588)), box, &n));
    });
    const double scale = 4;
    const QImage image = probe::rasterize(pdf, scale);
    // 14 points down is half the font size of 28, which lands inside the block at the top of the
    // box.
    const QRgb text = image.pixel(int(box.center().x() * scale), int((box.top() + 14) * scale));
    EXPECT_GT(qRed(text), 240);
    EXPECT_LT(qGreen(text), 15);
    // On the bottom edge of the box and 50 points left of its centre, clear of the red block, so
    // only the guide can colour this pixel.
    const QRgb guide = image.pixel(int((box.left() + 50) * scale), int(box.bottom() * scale));
    EXPECT_GT(qBlue(guide), 200);
    EXPECT_LT(qRed(guide), 150);
}

TEST_F(PageTextsTest, FacingPagesWithTheLayoutGeometry)
{
    // Header left-justified: on page 2 its box starts at the right margin and the text
    // ends at the page width less the left margin; on page 3 it starts at the left margin.
    document().setGlobal(true, d::useFacingPages);
    document().setGlobal(36.0f, d::leftMargin);
    document().setGlobal(90.0f, d::rightMargin);
    document().setGlobal(0, d::headersJustification);
    document().setGlobal(false, d::footersOn);
    document().setGlobal(false, d::watermarkOn);
    // Built once the margins and facing pages are set, as its boxes depend on them.
    const model::LayoutGeometry geometry(area(), globals().getCaptionsValue());
    const auto header = [&](int pageNumber) {
        const QByteArray pdf = probe::drawPdf(pageW, pageH, [&](cairo_t *cr) {
            placeHeaders(TextBoxTarget{cr, OutputType::SinglePdf, 1.0, false, nullptr}, area(), pageNumber,
                         headerSource(geometry, [](int) { return QStringLiteral("HEADER"); }));
        });
        return probe::readPage(pdf).wordBox(QStringLiteral("HEADER"));
    };
    // 612 - 36 = 576. Had the margins stayed unswapped, the box would end at 612 - 90 = 522 and so
    // would the text.
    EXPECT_NEAR(header(2).right(), pageW - 36, 0.75);
    EXPECT_NEAR(header(3).left(), 36, 0.75);
}

TEST_F(PageTextsTest, AnExportedWatermarkMatchesThePreviewOfTheSamePage)
{
    document().setGlobal(true, d::useFacingPages);
    document().setGlobal(90.0f, d::rightMargin);
    document().setGlobal(false, d::headersOn);
    document().setGlobal(false, d::footersOn);
    const QRectF frame(150, 200, 200, 150);
    for (int placement : {0, 1}) {
        document().setGlobal(placement, d::watermarkPlacement);
        const model::LayoutGeometry geometry(area(), globals().getCaptionsValue());
        const auto draw = [&](int outputType, int previewPage, int exportPage) {
            const QByteArray pdf = probe::drawPdf(pageW, pageH, [&](cairo_t *cr) {
                const int pageNumber =
                    watermarkPageNumber(model::fromInt<OutputType>(outputType), previewPage, exportPage);
                placeWatermark(
                    TextBoxTarget{cr, model::fromInt<OutputType>(outputType), 1.0, false, nullptr}, area(), pageNumber,
                    watermarkSource(geometry, frame, [](int p) { return QStringLiteral("Page %1").arg(p); }));
            });
            return probe::readPage(pdf);
        };
        // Both calls should settle on page 3: the preview by its own number, the export by the
        // other. The unused number is 1, so picking the wrong one would show as "Page 1".
        const probe::PageText preview = draw(100, 3, 1);
        const probe::PageText exported = draw(0, 1, 3);
        EXPECT_TRUE(preview.text.contains(QLatin1String("Page 3"))) << placement;
        EXPECT_EQ(exported.text, preview.text) << placement;
        const QRectF a = preview.wordBox(QStringLiteral("Page 3"));
        const QRectF b = exported.wordBox(QStringLiteral("Page 3"));
        // Far tighter than the other position checks, because the same text in the same box should
        // land in the same place for both kinds.
        EXPECT_NEAR(a.left(), b.left(), 0.01) << placement;
        EXPECT_NEAR(a.top(), b.top(), 0.01) << placement;
    }
}

TEST(TextBoxTargetTest, TakesTheRenderContextsPageTypeZoomAndGuides)
{
    RenderContext render;
    render.target = platform::RenderTarget::createPdfInMemory(QSizeF(100, 100));
    ASSERT_TRUE(render.target);
    // The context has a cairo context to hand out only while a page is open, as the last check
    // shows.
    ASSERT_TRUE(render.target->beginPage());
    render.outputType = OutputType::Preview;
    render.zoom = 2.5;
    render.flags = RenderFlag::PreviewGuides | RenderFlag::PreviewImages;
    TextBoxTarget target = textBoxTarget(render);
    EXPECT_EQ(target.cr, render.cr());
    EXPECT_EQ(target.outputType, OutputType::Preview);
    EXPECT_DOUBLE_EQ(target.zoom, 2.5);
    EXPECT_TRUE(target.previewGuides);

    render.outputType = OutputType::Printing;
    // One flag remains set, which shows that the guides follow their own flag and not just any
    // flag.
    render.flags = RenderFlag::PreviewImages;
    target = textBoxTarget(render);
    EXPECT_EQ(target.outputType, OutputType::Printing);
    EXPECT_FALSE(target.previewGuides);

    render.target->endPage();
    // A target built after the page has ended has no cairo context. The earlier one still holds
    // the old pointer, so a target must be built anew for each page.
    EXPECT_EQ(textBoxTarget(render).cr, nullptr);
}

} // namespace
} // namespace vellora::render
