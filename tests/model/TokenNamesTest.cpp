/*
 * Pins the token tables by size, position and spelling, and tests the helpers that wrap a name in
 * delimiters, recognise such an element and find its row. Enumerators serve as row numbers, so a
 * row added or moved in a table must be matched in its enumeration. The last test covers the style
 * markers, which are single characters placed in running text and have to be removable from it.
 */
#include "model/TokenNames.h"
#include "model/StyleMarkers.h"

#include <gtest/gtest.h>

using namespace vellora::model;
using namespace vellora::model::tokens;

// Documents store token names and captions look them up by index, so the order
// and spelling of each table are part of the file format.
TEST(TokenNames, CaptionTablesHaveTheirOrderAndSize)
{
    // The sizes include the filler rows, which take up an index like any other row.
    EXPECT_EQ(captionFileTokenNames().size(), 11);
    EXPECT_EQ(captionImageTokenNames().size(), 28);
    EXPECT_EQ(captionPageTokenNames().size(), 3);
    EXPECT_EQ(captionCharacterTokenNames().size(), 15);

    // Rows are fetched through the enumerators and compared with literal text, so a shift in
    // either the table or the enumeration shows up here.
    EXPECT_EQ(captionFileTokenNames().at(FileNameNoExtension), QStringLiteral("File name (no ext)"));
    EXPECT_EQ(captionFileTokenNames().at(Volume), QStringLiteral("Volume"));
    EXPECT_EQ(captionImageTokenNames().at(FNumber), QStringLiteral("F Number"));
    EXPECT_EQ(captionImageTokenNames().at(StateProvince), QStringLiteral("State/Prov."));
    EXPECT_EQ(captionImageTokenNames().at(WhiteBalance), QStringLiteral("White balance"));
    EXPECT_EQ(captionPageTokenNames().at(PageNumber), QStringLiteral("Page #"));
    EXPECT_EQ(captionCharacterTokenNames().at(CharReturn), QString::fromUtf8("Return \xC2\xB6"));
    EXPECT_EQ(captionCharacterTokenNames().at(CharTab), QString::fromUtf8("Right ind tab \xE2\x9E\x94"));
    EXPECT_EQ(captionCharacterTokenNames().at(CharItalicOff), QStringLiteral("</i>"));
    for (int separator : {0, 5, 8})
        EXPECT_EQ(captionCharacterTokenNames().at(separator), filler) << separator;
    // Compared with the literal spelling and not with the filler constant, so a change to the
    // constant is noticed too.
    for (const QStringList *table : {&captionFileTokenNames(), &captionImageTokenNames(), &captionPageTokenNames()})
        EXPECT_EQ(table->first(), QStringLiteral("<filler>"));
}

TEST(TokenNames, LayoutTablesAreOneOrder)
{
    // One list serves for three tables, so the header, footer and watermark tables cannot drift
    // apart unnoticed.
    const QStringList expected{
        QStringLiteral("<filler>"),
        QStringLiteral("Date & Time"),
        QStringLiteral("Page Number"),
        QStringLiteral("<filler>"),
        QStringLiteral("Folder Name"),
        QStringLiteral("Folder Path"),
        QStringLiteral("Volume"),
        QStringLiteral("<filler>"),
        QString::fromUtf8("Return \xC2\xB6"),
        QString::fromUtf8("Right ind tab \xE2\x9E\x94"),
        QStringLiteral("<b>"),
        QStringLiteral("</b>"),
        QStringLiteral("<i>"),
        QStringLiteral("</i>"),
    };
    EXPECT_EQ(headerTokenNames(), expected);
    EXPECT_EQ(footerTokenNames(), expected);
    EXPECT_EQ(watermarkTokenNames(), expected);
    // Ties the enumerators to the list: "Folder Path" is row 5 and the closing italic tag row 13.
    // Both names occur once, so indexOf is unambiguous, which it would not be for the filler.
    EXPECT_EQ(expected.indexOf(QStringLiteral("Folder Path")), LayoutFolderPath);
    EXPECT_EQ(expected.indexOf(QStringLiteral("</i>")), LayoutItalicOff);
}

TEST(TokenNames, ElementsAreLookedUpWithoutTheirDelimiters)
{
    const QString element = tokenElement(QStringLiteral("File size"));
    EXPECT_TRUE(isTokenElement(element));
    // The lookup takes the element with its delimiters, although the table holds bare names.
    EXPECT_EQ(tokenIndex(element, captionFileTokenNames()), FileSize);
    // Two delimiters in front and one behind: the lookup strips them all and does not count on
    // exactly one at each end.
    EXPECT_EQ(
        tokenIndex(QString(2, tokenDelimiter) + QStringLiteral("Page #") + tokenDelimiter, captionPageTokenNames()),
        PageNumber);
    // A well-formed token with an unknown name gives -1, so callers must check before they use the
    // result as an index.
    EXPECT_EQ(tokenIndex(tokenElement(QStringLiteral("No such token")), captionFileTokenNames()), -1);
    EXPECT_FALSE(isTokenElement(QStringLiteral("File size")));
    EXPECT_FALSE(isTokenElement(QString()));
    // The text for insertion has a separator outside each delimiter, which the stored element form
    // does not have.
    EXPECT_EQ(tokenInsertionText(QStringLiteral("Volume")),
              QString(tokenSeparator) + tokenDelimiter + QStringLiteral("Volume") + tokenDelimiter + tokenSeparator);
}

TEST(StyleMarkers, AreTheFourCharactersAndCanBeRemoved)
{
    // Compared by code point because the on and off characters look much alike in an editor.
    EXPECT_EQ(style::boldOn, QString(QChar(0x2286)));
    EXPECT_EQ(style::boldOff, QString(QChar(0x2287)));
    EXPECT_EQ(style::italicOn, QString(QChar(0x228A)));
    EXPECT_EQ(style::italicOff, QString(QChar(0x228B)));
    // Markers stand between letters, next to each other and at the very end, so removal is tested
    // in each of these places.
    const QString text = QStringLiteral("a") + style::boldOn + QStringLiteral("bc") + style::boldOff + style::italicOn
                         + QStringLiteral("d") + style::italicOff;
    EXPECT_EQ(style::removingStyleMarkers(text), QStringLiteral("abcd"));
}
