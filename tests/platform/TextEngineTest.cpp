/*
 * Checks the way from text and font names to measured lines. Text is turned into UTF-8 with a
 * table of byte offsets, font names are resolved to installed faces, and the engine's layouts and
 * font descriptions are measured through Pango. The expected families and sizes hold only where
 * the named fonts are installed, with DejaVu Sans as the system font. The last test runs engines
 * on several threads at once and compares their widths with the main thread's.
 */
#include "platform/TextEngine.h"
#include "platform/FontResolver.h"

#include <QtConcurrent/QtConcurrent>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <thread>

using namespace vellora::platform;

TEST(Utf8Offsets, IndexesOfUtf16MapToByteOffsets)
{
    // a (1 byte), U+1D400 (a surrogate pair, 4 bytes), é (2 bytes)
    const QString text = QStringLiteral("a") + QString::fromUcs4(U"\U0001D400") + QStringLiteral("é");
    const Utf8Text u = toUtf8WithOffsets(text);
    EXPECT_EQ(u.bytes, text.toUtf8());
    // There is one offset per UTF-16 unit and one more for the end. Both halves of the surrogate
    // pair map to byte 1, where the character starts; its 4 bytes put é at 5, and the 2 bytes of é
    // put the end at 7.
    EXPECT_EQ(u.offsets, (QVector<int>{0, 1, 1, 5, 7}));
}

TEST(Utf8Offsets, BrokenSurrogatesAndNulBecomeReplacementCharacters)
{
    QString text;
    text += QChar(0xD800); // lone high
    text += QLatin1Char('x');
    text += QChar(0xDC00); // lone low
    text += QChar(0);
    const Utf8Text u = toUtf8WithOffsets(text);
    // Each of the three bad units becomes U+FFFD, 3 bytes long, and x stays 1 byte, so the offsets
    // run 0, 3, 4, 7 and end at 10.
    EXPECT_EQ(u.bytes, QByteArray("\xEF\xBF\xBD"
                                  "x"
                                  "\xEF\xBF\xBD"
                                  "\xEF\xBF\xBD"));
    EXPECT_EQ(u.offsets, (QVector<int>{0, 3, 4, 7, 10}));
    // Given a length, g_utf8_validate also rejects NUL bytes, so this would fail if the NUL had
    // been passed through.
    EXPECT_TRUE(g_utf8_validate(u.bytes.constData(), u.bytes.size(), nullptr));
}

// One row of the font table: name is what goes in, the other fields are what the resolver must
// give back. When fellBack is true the family is the system font and the weight is 400, even for a
// name that asks for bold.
struct FontCase
{
    const char *name;
    const char *family;
    int weight;
    bool italic;
    bool fellBack;
};

class FontNames : public ::testing::TestWithParam<FontCase>
{};

TEST_P(FontNames, ResolveToInstalledFaces)
{
    const FontCase c = GetParam();
    // A new resolver for each row keeps one name's result from depending on the names resolved
    // before it.
    FontResolver resolver;
    const ResolvedFont f = resolver.resolve(QString::fromUtf8(c.name));
    EXPECT_EQ(f.family, QString::fromUtf8(c.family)) << c.name;
    EXPECT_EQ(f.weight, c.weight) << c.name;
    EXPECT_EQ(f.italic, c.italic) << c.name;
    EXPECT_EQ(f.fellBack, c.fellBack) << c.name;
}

INSTANTIATE_TEST_SUITE_P(SettingsNames, FontNames,
                         ::testing::Values(
                             // families and aliases
                             FontCase{"Helvetica", "Nimbus Sans", 400, false, false},
                             FontCase{"Times", "Nimbus Roman", 400, false, false},
                             FontCase{"Arial", "Liberation Sans", 400, false, false},
                             FontCase{"DejaVu Serif", "DejaVu Serif", 400, false, false},
                             // PostScript names of installed faces
                             FontCase{"NimbusSans-Italic", "Nimbus Sans", 400, true, false},
                             FontCase{"DejaVuSans-Bold", "DejaVu Sans", 700, false, false},
                             FontCase{"LiberationSerif-BoldItalic", "Liberation Serif", 700, true, false},
                             // PostScript-style names of aliases
                             FontCase{"Helvetica-Bold", "Nimbus Sans", 700, false, false},
                             FontCase{"Helvetica-BoldOblique", "Nimbus Sans", 700, true, false},
                             FontCase{"Helvetica-Light", "Nimbus Sans", 300, false, false},
                             FontCase{"Times-Roman", "Nimbus Roman", 400, false, false},
                             FontCase{"Courier-Oblique", "Nimbus Mono PS", 400, true, false},
                             FontCase{"ArialMT", "Liberation Sans", 400, false, false},
                             FontCase{"Arial-BoldMT", "Liberation Sans", 700, false, false},
                             FontCase{"TimesNewRomanPSMT", "Liberation Serif", 400, false, false},
                             FontCase{"TimesNewRomanPS-ItalicMT", "Liberation Serif", 400, true, false},
                             // nothing of that name: the system font, regular
                             FontCase{"No Such Font", "DejaVu Sans", 400, false, true},
                             FontCase{"NoSuchFont-Bold", "DejaVu Sans", 400, false, true},
                             FontCase{"", "DejaVu Sans", 400, false, true}),
                         [](const ::testing::TestParamInfo<FontCase> &info) {
                             // GoogleTest wants unique test names of letters, digits and
                             // underscores. The index keeps names apart that become alike, and
                             // gives the empty name one too: Helvetica-Bold, at index 7, becomes
                             // 7_Helvetica_Bold.
                             std::string name = std::to_string(info.index) + "_";
                             // The cast is needed because std::isalnum is undefined for negative
                             // values, which a plain char may hold.
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(FontFaces, FamiliesWithoutBoldOrItalicFacesAreKnown)
{
    FontResolver resolver;
    const ResolvedFont sans = resolver.resolve(QStringLiteral("Helvetica"));
    EXPECT_TRUE(sans.hasBoldFace);
    EXPECT_TRUE(sans.hasItalicFace);
    // The counterexample to Helvetica: a family that resolves under its own name but has neither a
    // bold nor an italic face.
    const ResolvedFont dingbats = resolver.resolve(QStringLiteral("D050000L"));
    EXPECT_EQ(dingbats.family, QStringLiteral("D050000L"));
    EXPECT_FALSE(dingbats.hasBoldFace);
    EXPECT_FALSE(dingbats.hasItalicFace);
}

namespace {

// Logical height and width of a line of text at the size, measured by the engine.
QSizeF measure(TextEngine &engine, const QString &text, const QString &font, double size)
{
    // The caller owns the new layout, hence the g_object_unref once the extents are read.
    PangoLayout *layout = engine.newLayout();
    const QByteArray utf8 = text.toUtf8();
    pango_layout_set_text(layout, utf8.constData(), int(utf8.size()));
    PangoFontDescription *desc = engine.newFontDescription(font, size);
    pango_layout_set_font_description(layout, desc);
    // Pango copied the description into the layout, so this one can be freed before measuring.
    pango_font_description_free(desc);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    g_object_unref(layout);
    // The width is the logical one, the advance of the line, but the height is that of the ink,
    // which lets a single H give its cap height. Both are divided by PANGO_SCALE to leave Pango's
    // integer units.
    return QSizeF(double(logical.width) / PANGO_SCALE, double(ink.height) / PANGO_SCALE);
}

} // namespace

TEST(TextEngineTest, SizesArePointsAtSeventyTwoDpi)
{
    TextEngine engine;
    // Nimbus Sans: capital H is 0.729 em high; at 96 dpi it would measure a third more.
    const QSizeF h = measure(engine, QStringLiteral("H"), QStringLiteral("Helvetica"), 100);
    // 0.729 em at size 100 is 72.9. At 96 dpi it would be about 97.2, far outside the tolerance of
    // 1.5.
    EXPECT_NEAR(h.height(), 72.9, 1.5);
    // Widths scale linearly with the size (no hinting of metrics).
    const double w10 = measure(engine, QStringLiteral("Hamburgefonstiv"), QStringLiteral("Helvetica"), 10).width();
    const double w100 = measure(engine, QStringLiteral("Hamburgefonstiv"), QStringLiteral("Helvetica"), 100).width();
    EXPECT_NEAR(w100, w10 * 10, 0.01 * w100);
}

TEST(TextEngineTest, BadSizesReadAsTwelvePoints)
{
    TextEngine engine;
    const double twelve = measure(engine, QStringLiteral("Hxxx"), QStringLiteral("Helvetica"), 12).width();
    // Zero, negative and NaN sizes must give exactly the width of size 12, not merely one close to
    // it.
    for (double bad : {0.0, -5.0, std::nan("")})
        EXPECT_DOUBLE_EQ(measure(engine, QStringLiteral("Hxxx"), QStringLiteral("Helvetica"), bad).width(), twelve);
}

TEST(TextEngineTest, EachThreadHasItsOwnEngineAndMeasuresAlike)
{
    TextEngine *mainEngine = &TextEngine::forThisThread();
    const double expected =
        measure(*mainEngine, QStringLiteral("Contact sheet"), QStringLiteral("Times-Bold"), 17).width();
    std::vector<std::thread> threads;
    // Both vectors get their full size before the threads start, so each thread writes only its
    // own element and no lock is needed.
    std::vector<TextEngine *> engines(4, nullptr);
    std::vector<double> widths(4, 0);
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value, since the loop changes i while the threads run.
        threads.emplace_back([&, i] {
            TextEngine &engine = TextEngine::forThisThread();
            engines[i] = &engine;
            // Repeating the measurement makes it likely that the threads overlap.
            for (int k = 0; k < 50; ++k)
                widths[i] = measure(engine, QStringLiteral("Contact sheet"), QStringLiteral("Times-Bold"), 17).width();
        });
    }
    // The joins must come before the checks, as they make the threads' writes visible here.
    for (std::thread &t : threads)
        t.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(engines[i], mainEngine);
        EXPECT_DOUBLE_EQ(widths[i], expected);
    }
}
