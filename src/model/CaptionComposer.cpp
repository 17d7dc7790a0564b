/*
 * Turns a caption template into the caption text of one picture. Setting the settings resolves
 * each template element once into a list of parts, and composing walks that list in order and
 * appends the text each part gives. File texts are worked out from the path, page texts from the
 * numbers passed in, and image texts from the properties held by the composer, which therefore
 * have to be loaded before an image token is asked for. The settings, the parts and the flags
 * derived from them change together, through setSettings().
 */
#include "model/CaptionComposer.h"

#include "model/FileListEntry.h"
#include "model/ImageTokenFormatting.h"
#include "model/ListDateText.h"
#include "model/StyleMarkers.h"
#include "model/TokenNames.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/FileAttributes.h"
#include "platform/VolumeName.h"

#include <algorithm>

namespace vellora::model {

// A key missing from its area reads as an invalid QVariant, which converts to 0 or false, the same
// values a default CaptionSettings has.
CaptionSettings CaptionSettings::fromAreas(const QVariantMap &captionsArea, const QVariantMap &preferencesArea,
                                           const QLocale &locale)
{
    CaptionSettings settings;
    settings.captionTemplate = tokens::templateElements(captionsArea.value(keys::captions::formattedCaption));
    settings.unitsType = preferencesArea.value(keys::preferences::unitsType).toInt();
    settings.useResolutionForDimensions = preferencesArea.value(keys::preferences::useResolutionForDimensions).toBool();
    settings.locale = locale;
    return settings;
}

namespace {

// An image token decides only when no file token of that name comes first; the filler
// (code 0) yields nothing.
bool needsImageProperties(const QStringList &captionTemplate)
{
    // Has to follow the table order of setSettings(): a name found in both the file and the image
    // table becomes a file part, so reading metadata for it would be wasted.
    return std::any_of(captionTemplate.cbegin(), captionTemplate.cend(), [](const QString &element) {
        return tokens::isTokenElement(element) && tokens::tokenIndex(element, tokens::captionFileTokenNames()) < 0
               && tokens::tokenIndex(element, tokens::captionImageTokenNames()) > 0;
    });
}

} // namespace

// The settings go through setSettings() rather than the initialiser list, because the parts and
// flags must be built from them. The cache is kept as a plain pointer and not owned, so it has to
// outlive this composer and its copies.
CaptionComposer::CaptionComposer(CaptionSettings settings, platform::DefaultApplicationFinder applications,
                                 platform::ImagePropertiesCache &properties)
    : m_applications(std::move(applications)), m_cache(&properties)
{
    setSettings(std::move(settings));
}

// Rebuilds all that is derived from the template. The picture properties already loaded are left
// alone, so image texts can be read again in new units without another load.
void CaptionComposer::setSettings(CaptionSettings settings)
{
    m_settings = std::move(settings);
    m_needsProperties = needsImageProperties(m_settings.captionTemplate);
    // Tokens are looked up here rather than for every caption.
    m_parts.clear();
    m_parts.reserve(size_t(m_settings.captionTemplate.size()));
    // as_const keeps the loop from detaching the list, which may be shared with other copies of
    // the settings.
    for (const QString &element : std::as_const(m_settings.captionTemplate)) {
        Part part;
        if (!tokens::isTokenElement(element)) {
            part.kind = Part::Kind::Literal;
            part.literal = element;
        } else if (const int code = tokens::tokenIndex(element, tokens::captionFileTokenNames()); code >= 0) {
            // The tables are tried in turn and the first hit ends the chain. The code is the
            // name's index in that one table, so it means nothing without the kind stored beside
            // it.
            part = {Part::Kind::File, code, {}};
        } else if (const int code = tokens::tokenIndex(element, tokens::captionImageTokenNames()); code >= 0) {
            part = {Part::Kind::Image, code, {}};
        } else if (const int code = tokens::tokenIndex(element, tokens::captionPageTokenNames()); code >= 0) {
            part = {Part::Kind::Page, code, {}};
        } else if (const int code = tokens::tokenIndex(element, tokens::captionCharacterTokenNames()); code >= 0) {
            part = {Part::Kind::Character, code, {}};
        }
        // A token found in no table is still added, as Kind::Nothing with code -1, and gives no
        // text. It is not copied out as a literal.
        m_parts.push_back(std::move(part));
    }
    // Kind and code are compared together, because each table numbers its names on its own and the
    // same code can occur in several of them.
    const auto uses = [this](Part::Kind kind, std::initializer_list<int> codes) {
        return std::any_of(m_parts.cbegin(), m_parts.cend(), [&](const Part &part) {
            return part.kind == kind && std::find(codes.begin(), codes.end(), part.code) != codes.end();
        });
    };
    m_usesSequence = uses(Part::Kind::Page, {tokens::SequenceNumber});
    m_usesPage = uses(Part::Kind::Page, {tokens::PageNumber});
    // Captions reads these flags to decide which numbers belong in the key of a kept caption and
    // whether a caption may be kept at all. A new token that depends on the page, the sequence or
    // the clock has to be counted here too.
    m_usesFileDates = uses(Part::Kind::File, {tokens::DateCreated, tokens::DateModified});
}

// Example: the literal "Fig. " followed by the sequence number token, with sequence 3, gives "Fig.
// 3". Both early exits come before the load, so they leave the held properties as they were.
QString CaptionComposer::composeCaption(const QString &path, qint64 sequence, qint64 currentPage)
{
    if (m_settings.captionTemplate.isEmpty() || path.isEmpty())
        return QStringLiteral(""); // never null
    // Reading metadata is most of a caption's cost (a large PNG takes milliseconds).
    if (m_needsProperties)
        loadImageEXIFDictionary(path);

    // Starts empty but not null, and appending a null string keeps it so. A template whose tokens
    // all yield nothing therefore still returns "".
    QString caption = QStringLiteral("");
    for (const Part &part : m_parts) {
        switch (part.kind) {
        case Part::Kind::Literal:
            caption += part.literal;
            break;
        case Part::Kind::File:
            caption += fileTokenValue(part.code, path);
            break;
        case Part::Kind::Image:
            caption += imageTokenValue(part.code);
            break;
        case Part::Kind::Page:
            caption += pageTokenValue(part.code, sequence, currentPage);
            break;
        case Part::Kind::Character:
            caption += characterTokenValue(part.code);
            break;
        case Part::Kind::Nothing:
            break;
        }
    }
    return caption;
}

void CaptionComposer::loadImageEXIFDictionary(const QString &path)
{
    // Replaces the whole set, so no value of the previous picture can show through. It stays held
    // after the caption is done, for later calls of imageTokenValue().
    m_properties = m_cache->properties(path);
}

QString CaptionComposer::fileTokenValue(int code, const QString &path)
{
    const QLocale &locale = m_settings.locale;
    switch (code) {
    case tokens::FileCreator:
        return m_applications.applicationNameForFile(path);
    case tokens::DateCreated:
        return formattedDateForList(platform::fileCreationDate(path), locale);
    case tokens::DateModified:
        return formattedDateForList(platform::fileModifiedDate(path), locale);
    case tokens::Folder:
        // The last component of the parent path: "/photos/trip/beach.jpg" gives "trip".
        return fileListEntry::lastPathComponent(fileListEntry::parentPath(path));
    case tokens::FileKind:
        return platform::fileKind(path);
    case tokens::FileName:
        return fileListEntry::lastPathComponent(path);
    case tokens::FileNameNoExtension:
        // The folders are cut off first. Otherwise the dot in "/v1.2/readme" would be taken for
        // the start of an extension.
        return fileNameWithoutExtension(fileListEntry::lastPathComponent(path));
    case tokens::FilePath:
        return path;
    case tokens::FileSize:
        return platform::stringFromFileSize(platform::fileSize(path));
    case tokens::Volume:
        return platform::volumeNameForPath(path);
    default:
        return {};
    }
}

// Reads no file: it formats whatever loadImageEXIFDictionary() left in m_properties, using the
// units, dimension setting and locale of the current settings.
QString CaptionComposer::imageTokenValue(int code) const
{
    return imagetokens::imageTokenValue(
        code, m_properties, {m_settings.unitsType, m_settings.useResolutionForDimensions, m_settings.locale});
}

QString CaptionComposer::pageTokenValue(int code, qint64 sequence, qint64 currentPage)
{
    switch (code) {
    case tokens::SequenceNumber:
        // QString::number ignores the locale, so 1234 comes out as "1234" with no group separator.
        return QString::number(sequence);
    case tokens::PageNumber:
        return QString::number(currentPage);
    default:
        return {};
    }
}

QString CaptionComposer::characterTokenValue(int code)
{
    switch (code) {
    case tokens::Space:
        return QStringLiteral(" ");
    case tokens::DoubleSpace:
        return QStringLiteral("  ");
    case tokens::EnSpace:
        // Written as code points, since these spaces cannot be told from an ordinary one in the
        // source.
        return QString(QChar(0x2002));
    case tokens::EmSpace:
        return QString(QChar(0x2003));
    case tokens::EnDash:
        return QString(QChar(0x2013));
    case tokens::EmDash:
        return QString(QChar(0x2014));
    case tokens::CharReturn:
        // A carriage return, not a line feed. Code that splits a caption into lines has to look
        // for this character.
        return QStringLiteral("\r");
    case tokens::CharTab:
        return QStringLiteral("\t");
    case tokens::CharBoldOn:
        // Style switches travel inside the caption string as markers. There is no separate
        // formatting result, so whoever shows the caption has to interpret them.
        return style::boldOn;
    case tokens::CharBoldOff:
        return style::boldOff;
    case tokens::CharItalicOn:
        return style::italicOn;
    case tokens::CharItalicOff:
        return style::italicOff;
    default:
        return {};
    }
}

QString fileNameWithoutExtension(const QString &fileName)
{
    // The index decides: 5 for "beach.jpg" cuts to "beach", while 0 for ".profile" and -1 for
    // "README" return the name whole.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

} // namespace vellora::model
