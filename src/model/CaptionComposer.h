#pragma once

#include "platform/DefaultApplication.h"
#include "platform/ImageProperties.h"
#include "platform/ImagePropertiesCache.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace vellora::model {

// What a caption reads besides the picture: a copy of the caption template and of the
// preferences the image texts depend on.
struct CaptionSettings
{
    QStringList captionTemplate;             // "Captions" formattedCaption
    int unitsType = 0;                       // "Preferences" unitsType
    bool useResolutionForDimensions = false; // "Preferences" useResolutionForDimensions
    QLocale locale;                          // numbers and dates

    // From the "Captions" and "Preferences" areas (the live ones or copies).
    static CaptionSettings fromAreas(const QVariantMap &captionsArea, const QVariantMap &preferencesArea,
                                     const QLocale &locale = QLocale());
};

// Composes captions from the template: literal elements are copied, tokens are looked
// up in the file, image, page and character tables (in that order; the first table that
// holds the name decides) and replaced by their text. One pass: what a token yields is
// never read as a token again.
//
// A value that owns the properties of the picture it last loaded and its own
// default-application lookup, so each thread composes with a composer of its own. Not
// to be shared between threads. Properties come through a cache (thread-safe, shared
// by default with the rest of the program), so a picture's metadata is read once.
class CaptionComposer
{
public:
    explicit CaptionComposer(CaptionSettings settings = {},
                             platform::DefaultApplicationFinder applications = platform::DefaultApplicationFinder(),
                             platform::ImagePropertiesCache &properties = platform::ImagePropertiesCache::shared());

    const CaptionSettings &settings() const { return m_settings; }
    void setSettings(CaptionSettings settings);

    // The caption of the picture at path, with its sequence number (1 for the first
    // picture of the document) and 1-based page number. "" for an empty template or an
    // empty path. The picture's metadata is loaded only when the template holds an image
    // token; otherwise the properties held stay as they were.
    QString composeCaption(const QString &path, qint64 sequence, qint64 currentPage);

    // Whether the template holds a token whose text comes from the picture's metadata.
    bool templateNeedsImageProperties() const { return m_needsProperties; }
    // Whether a caption depends on the sequence number, on the page number, and on the
    // time it is composed at (a date of a file that cannot be read is the current one).
    bool templateUsesSequence() const { return m_usesSequence; }
    bool templateUsesPage() const { return m_usesPage; }
    bool templateUsesFileDates() const { return m_usesFileDates; }

    // Loads the picture's properties, replacing those held; a file that cannot be read
    // leaves them empty (every image text "").
    void loadImageEXIFDictionary(const QString &path);
    const platform::ImageProperties &imageProperties() const { return m_properties; }

    // The text of one token of each table by its code; "" for a code that yields nothing.
    QString fileTokenValue(int code, const QString &path);
    // From the properties loaded last.
    QString imageTokenValue(int code) const;
    static QString pageTokenValue(int code, qint64 sequence, qint64 currentPage);
    static QString characterTokenValue(int code);

private:
    // One element of the template, its token looked up once when the settings are set.
    struct Part
    {
        enum class Kind { Literal, File, Image, Page, Character, Nothing };
        Kind kind = Kind::Nothing;
        int code = -1;
        QString literal;
    };

    CaptionSettings m_settings;
    std::vector<Part> m_parts;
    bool m_needsProperties = false;
    bool m_usesSequence = false;
    bool m_usesPage = false;
    bool m_usesFileDates = false;
    platform::ImageProperties m_properties;
    platform::DefaultApplicationFinder m_applications;
    platform::ImagePropertiesCache *m_cache;
};

// The file name without its extension: "beach.jpg" → "beach", "a.tar.gz" → "a.tar";
// a name whose only dot leads it (".profile") stays whole.
QString fileNameWithoutExtension(const QString &fileName);

} // namespace vellora::model
