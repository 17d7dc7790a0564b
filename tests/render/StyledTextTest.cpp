#include "render/StyledText.h"

#include <gtest/gtest.h>

using vellora::render::parseStyleMarkers;
using vellora::render::StyleRun;

namespace {

// Markers written as letters in the cases: [ ] bold on/off, < > italic on/off.
QString marked(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('['), QChar(0x2286));
    out.replace(QLatin1Char(']'), QChar(0x2287));
    out.replace(QLatin1Char('<'), QChar(0x228A));
    out.replace(QLatin1Char('>'), QChar(0x228B));
    return out;
}

struct MarkerCase
{
    const char *input;
    const char *text;
    QList<StyleRun> runs;
};

} // namespace

TEST(StyleMarkerRuns, RunsFromMarkers)
{
    const MarkerCase cases[] = {
        {"a[bc]d", "abcd", {{1, 2, true, false}}},
        {"[<word>]", "word", {{0, 4, true, true}}},
        {"<[word]>", "word", {{0, 4, true, true}}},
        // overlapping, closed in the wrong order
        {"[ab<cd]ef>g", "abcdefg", {{0, 2, true, false}, {2, 2, true, true}, {4, 2, false, true}}},
        // an "off" alone is removed and changes nothing
        {"a]b>c", "abc", {}},
        // an "on" alone holds to the end
        {"ab<cd", "abcd", {{2, 2, false, true}}},
        // markers do not stack: one "off" ends two "on"
        {"[[a]b", "ab", {{0, 1, true, false}}},
        // runs next to each other stay apart when their styles differ
        {"[a][<b>]", "ab", {{0, 1, true, false}, {1, 1, true, true}}},
        {"[]<>", "", {}},
        {"", "", {}},
    };
    for (const MarkerCase &c : cases) {
        const auto styled = parseStyleMarkers(marked(QString::fromUtf8(c.input)));
        EXPECT_EQ(styled.text, QString::fromUtf8(c.text)) << c.input;
        EXPECT_EQ(styled.runs, c.runs) << c.input;
    }
}

TEST(StyleMarkerRuns, CharactersOutsideTheBasicPlaneKeepBothHalvesInTheirRun)
{
    const QString bold = QString::fromUcs4(U"\U0001D400");  // two UTF-16 units
    const QString smile = QString::fromUcs4(U"\U0001F600"); // two UTF-16 units
    const auto styled = parseStyleMarkers(QStringLiteral("x") + marked(QStringLiteral("[")) + bold + QStringLiteral("y")
                                          + marked(QStringLiteral("]")) + smile);
    EXPECT_EQ(styled.text, QStringLiteral("x") + bold + QStringLiteral("y") + smile);
    EXPECT_EQ(styled.runs, (QList<StyleRun>{{1, 3, true, false}}));
}
