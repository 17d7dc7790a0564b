#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vellora::model::tokens {

// A template element that begins and ends with a figure space is a token; the
// name between them is looked up in the token tables below, and its index there
// is the token's code. Names are stored untranslated in documents.
inline constexpr QChar tokenDelimiter{0x2007}; // figure space around a token name
inline constexpr QChar tokenSeparator{0x2009}; // thin space: the token field's tokenizing character

// "<filler>" stands at index 0 and at the menu separators; it yields nothing.
inline const QString filler = QStringLiteral("<filler>");

// Codes of the caption tables (index in each table).
enum FileToken : int {
    FileCreator = 1,
    DateCreated,
    DateModified,
    Folder,
    FileKind,
    FileName,
    FileNameNoExtension,
    FilePath,
    FileSize,
    Volume,
};
enum ImageToken : int {
    Aperture = 1,
    Artist,
    Brightness,
    CameraMake,
    CameraModel,
    City,
    ColorModel,
    ColorProfile,
    Copyright,
    Country,
    DateTimeOriginal,
    Description,
    Dimensions,
    FNumber,
    FocalLength,
    Headline,
    Instructions,
    IsoSpeed,
    Keywords,
    Latitude,
    Longitude,
    Resolution,
    ShutterSpeed,
    Software,
    StateProvince,
    Title,
    WhiteBalance,
};
enum PageToken : int { SequenceNumber = 1, PageNumber };
enum CharacterToken : int {
    Space = 1,
    DoubleSpace,
    EnSpace,
    EmSpace,
    EnDash = 6,
    EmDash,
    CharReturn = 9,
    CharTab,
    CharBoldOn,
    CharBoldOff,
    CharItalicOn,
    CharItalicOff,
};
// Codes of the header, footer and watermark tables.
enum LayoutToken : int {
    LayoutDateTime = 1,
    LayoutPageNumber,
    LayoutFolderName = 4,
    LayoutFolderPath,
    LayoutVolume,
    LayoutReturn = 8,
    LayoutTab,
    LayoutBoldOn,
    LayoutBoldOff,
    LayoutItalicOn,
    LayoutItalicOff,
};

// The four caption tables, in menu order.
const QStringList &captionFileTokenNames();
const QStringList &captionImageTokenNames();
const QStringList &captionPageTokenNames();
const QStringList &captionCharacterTokenNames();

// The header, footer and watermark tables hold the same names in the same order.
const QStringList &layoutTokenNames();
inline const QStringList &headerTokenNames()
{
    return layoutTokenNames();
}
inline const QStringList &footerTokenNames()
{
    return layoutTokenNames();
}
inline const QStringList &watermarkTokenNames()
{
    return layoutTokenNames();
}

// True when the element begins and ends with the token delimiter.
bool isTokenElement(const QString &element);

// The element with the token delimiter trimmed from both ends.
QString tokenName(const QString &element);

// Index of the element's trimmed name in the table; -1 when it is not there.
int tokenIndex(const QString &element, const QStringList &names);

// The elements of a stored template (a list of strings). Anything else a damaged
// document may hold, the whole value or one element, is left out.
QStringList templateElements(const QVariant &storedTemplate);

// A template element for the name (delimiter, name, delimiter).
QString tokenElement(const QString &name);

// The text a token field inserts for the name: separator, element, separator.
QString tokenInsertionText(const QString &name);

} // namespace vellora::model::tokens
