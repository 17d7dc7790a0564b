/*
 * Draws captions into one-page PDFs held in memory and checks what a reader of those PDFs finds.
 * The tests build a style with style(), pass it with a box and text to caption(), and examine the
 * bytes in one of two ways: as text, with the position and font name of the glyphs, or as a raster
 * whose ink is measured. Text checks suit fonts, wrapping and justification; raster checks suit
 * rotation, guides and colour, which the extracted text does not show. Positions are in points
 * with y growing downwards, and a raster pixel is the point times the scale.
 */
#include "render/TextBox.h"

#include "support/TextPdfProbe.h"

#include <QColor>
#include <cairo.h>
#include <gtest/gtest.h>

using namespace vellora::render;
namespace model = vellora::model;
namespace probe = vellora::testing::textpdf;

namespace {

constexpr double pageW = 600;
constexpr double pageH = 800;

// Each pair switches one style on and off, independently of the other pair. The markers are
// ordinary characters inside the caption string and must not appear in the drawn text.
const QString boldOn(QChar(0x2286));
const QString boldOff(QChar(0x2287));
const QString italicOn(QChar(0x228A));
const QString italicOff(QChar(0x228B));

// Takes plain integers so that tests can loop over the stored values. Justification is 0 left, 1
// centred, 2 right and 3 justified; vertical is 0 top, 1 middle and 2 bottom.
TextBoxStyle style(int justification = 0, int vertical = 0, double size = 20,
                   const QString &font = QStringLiteral("Helvetica"))
{
    TextBoxStyle s;
    s.fontName = font;
    s.fontSize = size;
    s.justification = model::fromInt<model::TextJustification>(justification);
    s.verticalJustification = model::fromInt<model::VerticalJustification>(vertical);
    return s;
}

// The page painted white first, as the preview does, then the drawing.
QByteArray caption(const QRectF &box, const QString &text, const TextBoxStyle &s, double angle = 0, int outputType = 0,
                   bool guides = false, double zoom = 1.0)
{
    return probe::drawPdf(pageW, pageH, [&](cairo_t *cr) {
        // The white paint also matters to the raster tests, which look for ink against a plain
        // background.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        TextBoxTarget target;
        target.cr = cr;
        // The default of 0 is not the preview, so a test that expects guides has to pass 100 as
        // well as setting guides to true.
        target.outputType = model::fromInt<OutputType>(outputType);
        target.previewGuides = guides;
        target.zoom = zoom;
        drawTextBox(target, box, text, s, angle);
    });
}

// Judges the face by its name in the PDF, so it works on the font that was really used and not on
// the one the style asked for.
bool isBold(const QString &font)
{
    return font.contains(QLatin1String("Bold"));
}
// Many sans families call their slanted face Oblique, so either word counts as italic.
bool isItalic(const QString &font)
{
    return font.contains(QLatin1String("Italic")) || font.contains(QLatin1String("Oblique"));
}

} // namespace

TEST(TextBoxMarkers, OnlyTheMarkedLettersAreBold)
{
    const QString text = QStringLiteral("a") + boldOn + QStringLiteral("bc") + boldOff + QStringLiteral("d");
    const probe::PageText page = probe::readPage(caption({50, 50, 300, 40}, text, style()));
    // This has to stop the test on failure, because the loop below takes glyph i to be letter i of
    // "abcd".
    ASSERT_EQ(page.text.trimmed(), QStringLiteral("abcd"));
    const bool expected[] = {false, true, true, false};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(isBold(page.glyphs[i].font), expected[i]) << i << " " << page.glyphs[i].font.toStdString();
        EXPECT_FALSE(isItalic(page.glyphs[i].font));
    }
}

TEST(TextBoxMarkers, NestedMarkersGiveBoldItalicAndALoneOffChangesNothing)
{
    // The second boldOff has no bold left to end. It stands between "x" and "y", which must still
    // read as the one word "xy".
    const QString text = QStringLiteral("plain ") + boldOn + italicOn + QStringLiteral("both") + italicOff + boldOff
                         + QStringLiteral(" x") + boldOff + QStringLiteral("y");
    const QByteArray pdf = caption({50, 50, 400, 40}, text, style());
    const probe::PageText page = probe::readPage(pdf);
    EXPECT_EQ(page.text.trimmed(), QStringLiteral("plain both xy"));
    // Without this count a word that was not found would give an empty loop below, and the test
    // would pass without checking a glyph.
    ASSERT_EQ(page.word(QStringLiteral("both")).size(), 4);
    for (const probe::Glyph &g : page.word(QStringLiteral("both"))) {
        EXPECT_TRUE(isBold(g.font) && isItalic(g.font)) << g.font.toStdString();
    }
    for (const QString &w : {QStringLiteral("plain"), QStringLiteral("xy")}) {
        for (const probe::Glyph &g : page.word(w))
            EXPECT_FALSE(isBold(g.font) || isItalic(g.font)) << g.font.toStdString();
    }
}

TEST(TextBoxMarkers, ABoldFaceIsEmbeddedOnlyWhenMarkersAskForIt)
{
    const QStringList plain = probe::embeddedFonts(caption({50, 50, 300, 40}, QStringLiteral("Plain text"), style()));
    ASSERT_FALSE(plain.isEmpty());
    for (const QString &f : plain)
        EXPECT_FALSE(isBold(f)) << f.toStdString();

    const QStringList marked = probe::embeddedFonts(
        caption({50, 50, 300, 40}, boldOn + QStringLiteral("Bold") + boldOff + QStringLiteral(" text"), style()));
    // One bold face among the fonts is enough, since the unmarked " text" still needs the regular
    // face.
    EXPECT_TRUE(std::any_of(marked.begin(), marked.end(), isBold));
}

TEST(TextBoxMarkers, RunsAroundCharactersOutsideTheBasicPlaneStayOnTheirCharacters)
{
    // U+1D400 comes from a fallback font; the letters around it must keep their styles.
    const QString math = QString::fromUcs4(U"\U0001D400");
    // The mathematical letter takes two UTF-16 units but one place on the page, so "c" is at index
    // 3 among the glyphs though its index in the unmarked string is 4. Runs counted in the wrong
    // unit would put the bold one letter off.
    const QString text = QStringLiteral("ab") + math + boldOn + QStringLiteral("cd") + boldOff + QStringLiteral("ef");
    const probe::PageText page = probe::readPage(caption({50, 50, 400, 40}, text, style()));
    EXPECT_EQ(page.text.trimmed(), QStringLiteral("ab") + math + QStringLiteral("cdef"));
    // glyph i of the page is code point i
    const bool expected[] = {false, false, false, true, true, false, false};
    ASSERT_GE(page.glyphs.size(), 7);
    // Index 2 is left out because the fallback font may have any name; the letters on both sides
    // of it are what matters.
    for (int i : {0, 1, 3, 4, 5, 6})
        EXPECT_EQ(isBold(page.glyphs[i].font), expected[i]) << i << " " << page.glyphs[i].font.toStdString();
}

TEST(TextBoxMarkers, AFamilyWithoutABoldFaceKeepsMarkedLettersRegular)
{
    // Dingbats have one face only: no synthetic bold may replace it.
    const QString text = boldOn + QStringLiteral("abc") + boldOff;
    const QStringList fonts =
        probe::embeddedFonts(caption({50, 50, 300, 40}, text, style(0, 0, 20, QStringLiteral("D050000L"))));
    ASSERT_FALSE(fonts.isEmpty());
    EXPECT_TRUE(fonts.contains(QStringLiteral("D050000L"))) << fonts.join(QLatin1Char(',')).toStdString();
}

TEST(TextBoxJustification, LinesSitAtTheLeftCentreOrRightOfTheBox)
{
    const QRectF box(100, 100, 300, 50);
    for (int j : {0, 1, 2}) {
        const probe::PageText page = probe::readPage(caption(box, QStringLiteral("Contact"), style(j)));
        const QRectF word = page.wordBox(QStringLiteral("Contact"));
        ASSERT_FALSE(word.isNull()) << j;
        // poppler rounds its character boxes a little
        const double expected[] = {box.left(), box.center().x(), box.right()};
        // The value j picks the edge to compare: left at 100 for 0, centre at 250 for 1, right at
        // 400 for 2. The other two depend on the width of the word and are not checked.
        const double got[] = {word.left(), word.center().x(), word.right()};
        EXPECT_NEAR(got[j], expected[j], 0.75) << j;
    }
}

TEST(TextBoxJustification, ACentredLinesInkIsCentredInItsBox)
{
    // "HIHIH" reads the same from both ends, so equal space on either side of the line means that
    // its ink is centred too. A word with unlike first and last letters could be off by the
    // difference in their side bearings.
    const QRectF box(100, 100, 300, 50);
    const double scale = 4;
    const QImage image = probe::rasterize(caption(box, QStringLiteral("HIHIH"), style(1)), scale);
    const QRectF ink = probe::inkBounds(image, scale);
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR(ink.center().x(), box.center().x(), 1.0);
    EXPECT_GE(ink.top(), box.top());
}

TEST(TextBoxJustification, JustifiedLinesReachBothEdgesExceptTheLast)
{
    const QRectF box(50, 50, 200, 200);
    const QString text = QStringLiteral("one two three four five six seven eight nine ten eleven");
    const probe::PageText page = probe::readPage(caption(box, text, style(3, 0, 16)));
    const QRectF first = page.wordBox(QStringLiteral("one"));
    const QRectF eleven = page.wordBox(QStringLiteral("eleven"));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(eleven.isNull());
    EXPECT_NEAR(first.left(), box.left(), 0.5);
    // the last word of the first line ends at the right edge
    double firstLineRight = 0;
    for (const probe::Glyph &g : page.glyphs) {
        // Glyphs whose tops are within a point of the top of "one" belong to the first line.
        // Blanks are skipped, since the space where the line wraps may lie beyond the last visible
        // letter and would give a false right edge.
        if (std::abs(g.box.top() - first.top()) < 1 && !g.character.trimmed().isEmpty())
            firstLineRight = std::max(firstLineRight, g.box.right());
    }
    EXPECT_NEAR(firstLineRight, box.right(), 0.5);
    EXPECT_LT(eleven.right(), box.right() - 5); // the last line keeps its natural spacing
}

TEST(TextBoxJustification, ATabSendsWhatFollowsToTheRightEdge)
{
    const QRectF box(100, 100, 300, 50);
    // The style asks for centring, but the tab overrules it: "Left" starts at 100 and "Right" ends
    // at 400.
    const probe::PageText page = probe::readPage(caption(box, QStringLiteral("Left\tRight"), style(1)));
    EXPECT_NEAR(page.wordBox(QStringLiteral("Left")).left(), box.left(), 0.5);
    EXPECT_NEAR(page.wordBox(QStringLiteral("Right")).right(), box.right(), 0.5);
}

TEST(TextBoxWrapping, LinesWrapAtWordsAndLongWordsBreakInsideTheBox)
{
    // At 60 points wide, the 34-letter word cannot fit on one line at size 12, so it has to be
    // broken between letters.
    const QRectF box(100, 100, 60, 300);
    const probe::PageText page = probe::readPage(
        caption(box, QStringLiteral("tiny words Supercalifragilisticexpialidocious end"), style(0, 0, 12)));
    ASSERT_FALSE(page.glyphs.isEmpty());
    // Starting lastTop at -1 makes the first visible glyph count as a line. After that a line is
    // counted when a top lies more than a point below the last one, which relies on the glyphs
    // coming in reading order.
    double lines = 0, lastTop = -1;
    for (const probe::Glyph &g : page.glyphs) {
        if (g.character.trimmed().isEmpty())
            continue;
        EXPECT_GE(g.box.left(), box.left() - 0.5) << g.character.toStdString();
        EXPECT_LE(g.box.right(), box.right() + 0.5) << g.character.toStdString();
        if (g.box.top() > lastTop + 1) {
            ++lines;
            lastTop = g.box.top();
        }
    }
    EXPECT_GE(lines, 4);
    // "tiny" and "words" are not split
    EXPECT_NEAR(page.wordBox(QStringLiteral("tiny")).height(), page.glyphs[0].box.height(), 0.5);
}

TEST(TextBoxVertical, MiddleIsHalfwayBetweenTopAndBottom)
{
    const QRectF box(100, 100, 300, 200);
    // Filled by the loop with the top of the same word for each vertical setting, so that the
    // middle can be compared with the two extremes without knowing the font's metrics.
    double tops[3];
    for (int v : {0, 1, 2}) {
        const probe::PageText page = probe::readPage(caption(box, QStringLiteral("Middle"), style(0, v)));
        tops[v] = page.wordBox(QStringLiteral("Middle")).top();
    }
    EXPECT_NEAR(tops[0], box.top(), 8);    // under the line's ascent
    EXPECT_GT(tops[2], box.bottom() - 30); // one 20-point line above the bottom
    EXPECT_NEAR(tops[1], (tops[0] + tops[2]) / 2, 0.25);
}

TEST(TextBoxVertical, TextThatOverflowsKeepsItsFirstWholeLinesFromTheTop)
{
    // Five lines of 20 points in a box that holds two and a half.
    const QRectF box(100, 100, 300, 58);
    const QString text = QStringLiteral("one\ntwo\nthree\nfour\nfive");
    // Once the text is too tall, all three settings must give the same result: "one" at the top,
    // and nothing from "three" on. Centring or bottom alignment with a negative free height would
    // push the first lines out above the box.
    for (int v : {0, 1, 2}) {
        const QByteArray pdf = caption(box, text, style(0, v));
        const probe::PageText page = probe::readPage(pdf);
        EXPECT_TRUE(page.text.contains(QLatin1String("one"))) << v;
        EXPECT_TRUE(page.text.contains(QLatin1String("two"))) << v;
        EXPECT_FALSE(page.text.contains(QLatin1String("three"))) << v;
        EXPECT_FALSE(page.text.contains(QLatin1String("five"))) << v;
        EXPECT_NEAR(page.wordBox(QStringLiteral("one")).top(), box.top(), 8) << v;
        // no part of a line that does not fit is drawn
        const double scale = 4;
        // Text extraction cannot show whether part of a glyph crosses the edge, so the lowest ink
        // is measured as well.
        const QRectF ink = probe::inkBounds(probe::rasterize(pdf, scale), scale);
        EXPECT_LE(ink.bottom(), box.bottom()) << v;
    }
}

TEST(TextBoxVertical, BottomJustifiedLinesThatFitEndAtTheBottom)
{
    const QRectF box(100, 100, 300, 120);
    const QString text = QStringLiteral("one\ntwo");
    const probe::PageText top = probe::readPage(caption(box, text, style(0, 0)));
    const probe::PageText bottom = probe::readPage(caption(box, text, style(0, 2)));
    // The line step is measured from the drawing, so the test does not depend on the line height
    // of the installed font. If it were 23 points, the free height and so the shift would be 120 -
    // 46 = 74.
    const double lineStep = top.wordBox(QStringLiteral("two")).top() - top.wordBox(QStringLiteral("one")).top();
    const double shift = bottom.wordBox(QStringLiteral("one")).top() - top.wordBox(QStringLiteral("one")).top();
    // the two lines (two line steps high) move down by the free height
    EXPECT_NEAR(shift, box.height() - 2 * lineStep, 0.5);
}

TEST(TextBoxRotation, ACaptionAtNinetyDegreesStandsTallAboutTheBoxCentre)
{
    const QRectF box(200, 300, 200, 40);
    const double scale = 4;
    const QImage centred = probe::rasterize(caption(box, QStringLiteral("HIHIHIHIHI"), style(1, 1)), scale);
    const QImage turned = probe::rasterize(caption(box, QStringLiteral("HIHIHIHIHI"), style(1, 1), 90), scale);
    const QRectF flat = probe::inkBounds(centred, scale);
    const QRectF ink = probe::inkBounds(turned, scale);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GT(ink.height(), 2 * ink.width());
    // A quarter turn swaps the sides of the ink. The unturned drawing supplies the expected sizes,
    // and the tolerance of one point leaves room for the edges falling differently on the pixels.
    EXPECT_NEAR(ink.height(), flat.width(), 1.0);
    EXPECT_NEAR(ink.width(), flat.height(), 1.0);
    // The unturned ink's centre, turned a quarter counterclockwise about the box centre.
    const QPointF d = flat.center() - box.center();
    EXPECT_NEAR(flat.center().x(), box.center().x(), 1.0);
    // With y growing downwards, a quarter turn counterclockwise takes an offset (dx, dy) to (dy,
    // -dx). Ink centred 3 points below the box centre, at (0, 3), ends up 3 points to its right,
    // at (3, 0).
    EXPECT_NEAR(ink.center().x(), box.center().x() + d.y(), 0.5);
    EXPECT_NEAR(ink.center().y(), box.center().y() - d.x(), 0.5);
}

TEST(TextBoxRotation, APositiveAngleTurnsCounterclockwiseAndTheGuideTurnsWithTheText)
{
    const QRectF box(200, 300, 200, 40);
    const double scale = 4;
    // Left-justified: the start of the line goes to the bottom when turned counterclockwise.
    const QRectF text =
        probe::inkBounds(probe::rasterize(caption(box, QStringLiteral("HI"), style(0), 90), scale), scale);
    EXPECT_GT(text.top(), box.center().y());
    // The box centre is (300, 320) and the line starts 100 points to its left, so after the turn
    // it starts 100 points below, at y = 420. The tolerance covers the space before the first
    // letter.
    EXPECT_NEAR(text.bottom(), box.center().y() + box.width() / 2, 3.0);

    // The text is empty, so the ink is the guide alone; the 200 × 40 box must show as 40 wide and
    // 200 tall about the same centre.
    const QRectF guide =
        probe::inkBounds(probe::rasterize(caption(box, QString(), style(0), 90, 100, true), scale), scale);
    EXPECT_NEAR(guide.width(), box.height(), 2.0);
    EXPECT_NEAR(guide.height(), box.width(), 2.0);
    EXPECT_NEAR(guide.center().y(), box.center().y(), 1.0);
}

TEST(TextBoxGuides, DrawnInThePreviewOnlyAndOneScreenPixelWide)
{
    const QRectF box(100, 100, 200, 50);
    const double scale = 4;
    struct Case
    {
        int outputType;
        bool guides;
        bool expectInk;
    };
    // Guides need both the preview type 100 and the flag: the second case lacks the flag, and the
    // last two have it with another output type. The caption is empty, so any ink comes from the
    // guide.
    for (const Case c : {Case{100, true, true}, Case{100, false, false}, Case{0, true, false}, Case{3, true, false}}) {
        const QRectF ink = probe::inkBounds(
            probe::rasterize(caption(box, QString(), style(), 0, c.outputType, c.guides), scale), scale);
        EXPECT_EQ(!ink.isNull(), c.expectInk) << c.outputType << c.guides;
        if (c.expectInk) {
            EXPECT_NEAR(ink.width(), box.width(), 1.5);
        }
    }
    // At zoom 4 the line is a quarter of a point: one pixel of a 4× raster.
    const QImage zoomed = probe::rasterize(caption(box, QString(), style(), 0, 100, true, 4.0), scale);
    int dark = 0;
    // Reads one pixel column across the top edge, from 2 points above it to 2 below: x = 120.25 ×
    // 4 = 481, y from 392 to 407.
    const int x = int((box.left() + 20.25) * scale);
    for (int y = int((box.top() - 2) * scale); y < int((box.top() + 2) * scale); ++y)
        dark += qGray(zoomed.pixel(x, y)) < 200 ? 1 : 0;
    // A line one pixel thick may straddle two rows, hence 2. A line that ignored the zoom would be
    // a full point thick, or four rows.
    EXPECT_LE(dark, 2);
}

TEST(TextBoxColour, TheTextTakesTheStyleColour)
{
    TextBoxStyle s = style(1, 1, 60, QStringLiteral("DejaVu Sans"));
    s.color = QColor(255, 0, 0);
    const double scale = 2;
    // U+2588 is the full block, a solid glyph. Centred both ways at size 60, it covers the middle
    // of the box at (200, 150), so the pixel read there is pure text colour and not a blended
    // edge.
    const QImage image = probe::rasterize(caption({100, 100, 200, 100}, QString(QChar(0x2588)), s), scale);
    const QRgb centre = image.pixel(int(200 * scale), int(150 * scale));
    EXPECT_GT(qRed(centre), 240);
    EXPECT_LT(qGreen(centre), 15);
    EXPECT_LT(qBlue(centre), 15);
}

TEST(TextBoxInput, DegenerateBoxesAndNoContextDrawNothingAndDoNotCrash)
{
    // Left at its defaults, this target gives the call nothing to draw on, and the call must
    // simply return.
    TextBoxTarget none;
    drawTextBox(none, {0, 0, 100, 100}, QStringLiteral("x"), style(), 0);
    struct Case
    {
        QRectF box;
        bool drawn;
    };
    // An empty width, a negative height and a NaN position draw nothing, while an enormous but
    // finite box still shows its text. The angle is NaN in all four, so the last case also shows
    // that an unusable angle does not suppress the caption.
    for (const Case &c : {Case{QRectF(10, 10, 0, 50), false}, Case{QRectF(10, 10, 50, -5), false},
                          Case{QRectF(std::nan(""), 10, 50, 50), false}, Case{QRectF(10, 10, 1e308, 1e308), true}}) {
        const QByteArray pdf = caption(c.box, QStringLiteral("text"), style(), std::nan(""));
        ASSERT_FALSE(pdf.isEmpty());
        EXPECT_EQ(probe::readPage(pdf).text.contains(QLatin1String("text")), c.drawn) << c.box.width();
    }
    // Markers only, or a huge font size, draw without fault.
    EXPECT_TRUE(
        probe::readPage(caption({10, 10, 100, 100}, boldOn + italicOn + boldOff, style())).text.trimmed().isEmpty());
    EXPECT_FALSE(caption({10, 10, 100, 100}, QStringLiteral("x"), style(0, 0, 1e9)).isEmpty());
}
