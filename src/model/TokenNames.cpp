/*
 * Holds the token name tables and converts between names, stored elements and table indexes. A
 * name's place in its table is its code, so each table has to keep the order of the matching enum
 * in the header, fillers included. Reading goes from templateElements, which extracts the strings,
 * through isTokenElement to tokenIndex; tokenElement builds the stored form in the other
 * direction.
 */
#include "model/TokenNames.h"

namespace vellora::model::tokens {

// Built on the first call and then shared by reference. Inserting a name anywhere but at the end
// shifts the codes after it, so the enum must change with it.
const QStringList &captionFileTokenNames()
{
    static const QStringList names{
        filler,
        QStringLiteral("File creator"),
        QStringLiteral("Date created"),
        QStringLiteral("Date modified"),
        QStringLiteral("Folder"),
        QStringLiteral("File kind"),
        QStringLiteral("File name"),
        QStringLiteral("File name (no ext)"),
        QStringLiteral("File path"),
        QStringLiteral("File size"),
        QStringLiteral("Volume"),
    };
    return names;
}

const QStringList &captionImageTokenNames()
{
    static const QStringList names{
        filler,
        QStringLiteral("Aperture"),
        QStringLiteral("Artist"),
        QStringLiteral("Brightness"),
        QStringLiteral("Camera make"),
        QStringLiteral("Camera model"),
        QStringLiteral("City"),
        QStringLiteral("Color model"),
        QStringLiteral("Color profile"),
        QStringLiteral("Copyright"),
        QStringLiteral("Country"),
        QStringLiteral("Date time original"),
        QStringLiteral("Description"),
        QStringLiteral("Dimensions"),
        QStringLiteral("F Number"),
        QStringLiteral("Focal length"),
        QStringLiteral("Headline"),
        QStringLiteral("Instructions"),
        QStringLiteral("ISO speed"),
        QStringLiteral("Keywords"),
        QStringLiteral("Latitude"),
        QStringLiteral("Longitude"),
        QStringLiteral("Resolution"),
        QStringLiteral("Shutter speed"),
        QStringLiteral("Software"),
        QStringLiteral("State/Prov."),
        QStringLiteral("Title"),
        QStringLiteral("White balance"),
    };
    return names;
}

const QStringList &captionPageTokenNames()
{
    static const QStringList names{
        filler,
        QStringLiteral("Sequence #"),
        QStringLiteral("Page #"),
    };
    return names;
}

// The fillers at 5 and 8 use up indexes, which is why EnDash is 6 and CharReturn is 9.
const QStringList &captionCharacterTokenNames()
{
    static const QStringList names{
        filler,
        QStringLiteral("Space"),
        QStringLiteral("Double space"),
        QStringLiteral("En space"),
        QStringLiteral("Em space"),
        filler,
        QStringLiteral("En dash"),
        QStringLiteral("Em dash"),
        filler,
        QStringLiteral("Return \u00B6"),
        QStringLiteral("Right ind tab \u2794"),
        QStringLiteral("<b>"),
        QStringLiteral("</b>"),
        QStringLiteral("<i>"),
        QStringLiteral("</i>"),
    };
    return names;
}

// The codes differ from the caption tables even for equal names: "Volume" is 6 here and 10 in the
// file table, so an index means nothing without its table.
const QStringList &layoutTokenNames()
{
    static const QStringList names{
        filler,
        QStringLiteral("Date & Time"),
        QStringLiteral("Page Number"),
        filler,
        QStringLiteral("Folder Name"),
        QStringLiteral("Folder Path"),
        QStringLiteral("Volume"),
        filler,
        QStringLiteral("Return \u00B6"),
        QStringLiteral("Right ind tab \u2794"),
        QStringLiteral("<b>"),
        QStringLiteral("</b>"),
        QStringLiteral("<i>"),
        QStringLiteral("</i>"),
    };
    return names;
}

// An empty element is not a token, but a single figure space is, since it matches at both ends.
bool isTokenElement(const QString &element)
{
    return element.startsWith(tokenDelimiter) && element.endsWith(tokenDelimiter);
}

QString tokenName(const QString &element)
{
    qsizetype begin = 0;
    qsizetype end = element.size();
    while (begin < end && element.at(begin) == tokenDelimiter)
        ++begin;
    // Stops at begin, so an element made up of delimiters alone yields an empty name.
    while (end > begin && element.at(end - 1) == tokenDelimiter)
        --end;
    return element.mid(begin, end - begin);
}

// Does not check for delimiters: a literal "Folder" gives 4 in the file table just as the token
// does, so callers separate the two with isTokenElement. A filler gives 0 wherever it stands, as
// the first match wins.
int tokenIndex(const QString &element, const QStringList &names)
{
    return static_cast<int>(names.indexOf(tokenName(element)));
}

QStringList templateElements(const QVariant &storedTemplate)
{
    if (storedTemplate.typeId() == QMetaType::QStringList)
        return storedTemplate.toStringList();
    QStringList elements;
    if (storedTemplate.typeId() != QMetaType::QVariantList)
        return elements;
    const QVariantList list = storedTemplate.toList();
    for (const QVariant &element : list) {
        // Tests the exact type because toString would also turn a number into text; a list of "a"
        // and 5 yields only "a".
        if (element.typeId() == QMetaType::QString)
            elements.append(element.toString());
    }
    return elements;
}

QString tokenElement(const QString &name)
{
    return tokenDelimiter + name + tokenDelimiter;
}

// The thin spaces stand outside the figure spaces, so this text as a whole fails isTokenElement;
// only the part between the separators is a stored element.
QString tokenInsertionText(const QString &name)
{
    return tokenSeparator + tokenElement(name) + tokenSeparator;
}

} // namespace vellora::model::tokens
