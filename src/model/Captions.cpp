#include "model/Captions.h"

#include "model/keys/AreaNames.h"

#include "model/ImageTokenFormatting.h"
#include "model/TokenNames.h"
#include "model/keys/CaptionsKeys.h"
#include "platform/FileAttributes.h"
#include "platform/VolumeName.h"

namespace vellora::model {

Captions::Captions(Globals &globals) : m_globals(globals) {}

QVariant Captions::getGlobal(const QString &key) const
{
    if (isColorKey(key))
        return access::colorValue(*m_globals.areaValue(schema::Area::Captions), key);
    return m_globals.value(schema::Area::Captions, key);
}

SetResult Captions::setGlobal(const QVariant &value, const QString &key)
{
    return m_globals.setValue(schema::Area::Captions, value, key);
}

bool Captions::isColorKey(const QString &key)
{
    return schema::isColorKey(schema::Area::Captions, key);
}

CaptionSettings Captions::currentSettings() const
{
    return CaptionSettings::fromAreas(m_globals.getCaptionsValue(), m_globals.getPreferencesValue());
}

void Captions::refreshComposerSettings()
{
    // A flow composes every picture's caption in a row; reading the settings for each
    // of them was a good part of its time.
    const QVariantMap &captions = m_globals.getCaptionsValue();
    const QVariantMap &preferences = m_globals.getPreferencesValue();
    const QLocale locale;
    if (m_settingsRead && captions.isSharedWith(m_readCaptions) && preferences.isSharedWith(m_readPreferences)
        && locale == m_composer.settings().locale)
        return;
    m_readCaptions = captions;
    m_readPreferences = preferences;
    m_settingsRead = true;
    m_composer.setSettings(CaptionSettings::fromAreas(captions, preferences, locale));
}

QString Captions::composeCaption(const QString &path, qint64 sequence, qint64 currentPage)
{
    refreshComposerSettings();
    return m_composer.composeCaption(path, sequence, currentPage);
}

CaptionComposer Captions::captionComposerSnapshot() const
{
    return CaptionComposer(currentSettings());
}

void Captions::loadImageEXIFDictionary(const QString &path)
{
    m_composer.loadImageEXIFDictionary(path);
}

QString Captions::imageTokenValue(int code)
{
    refreshComposerSettings();
    return m_composer.imageTokenValue(code);
}

QString Captions::formattedDimensionsString()
{
    return imageTokenValue(tokens::Dimensions);
}

QString Captions::colorSpaceString() const
{
    return imagetokens::colorSpaceString(imageProperties());
}

QString Captions::resolutionString() const
{
    return imagetokens::resolutionString(imageProperties());
}

int Captions::getFileTokenIndex(const QString &element)
{
    return tokens::tokenIndex(element, tokens::captionFileTokenNames());
}

int Captions::getImageTokenIndex(const QString &element)
{
    return tokens::tokenIndex(element, tokens::captionImageTokenNames());
}

int Captions::getPageTokenIndex(const QString &element)
{
    return tokens::tokenIndex(element, tokens::captionPageTokenNames());
}

int Captions::getCharacterTokenIndex(const QString &element)
{
    return tokens::tokenIndex(element, tokens::captionCharacterTokenNames());
}

QString Captions::volumeNameForPath(const QString &path)
{
    return platform::volumeNameForPath(path);
}

QDateTime Captions::fileCreationDate(const QString &path)
{
    return platform::fileCreationDate(path);
}

QString composeCaptionForPicture(const QString &path, qint64 sequence, qint64 page)
{
    return Captions::instance().composeCaption(path, sequence, page);
}

QString captionsFormattedDimensionsString()
{
    return Captions::instance().formattedDimensionsString();
}

QString captionsColorSpaceString()
{
    return Captions::instance().colorSpaceString();
}

QString captionsResolutionString()
{
    return Captions::instance().resolutionString();
}

} // namespace vellora::model
