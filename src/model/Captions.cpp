/*
 * Gives access to the caption settings and composes captions over the live ones, keeping finished
 * captions for reuse. A request first brings the composer's settings up to date, then drops kept
 * captions if watched files changed, and only then looks for a kept caption or composes a new one.
 * A generation number tells callers when captions they hold may be out of date. The composer also
 * holds the properties of the picture loaded last, which the value strings read. The free
 * functions at the end go through the shared instance.
 */
#include "model/Captions.h"

#include "model/keys/AreaNames.h"

#include "model/ImageTokenFormatting.h"
#include "model/TokenNames.h"
#include "model/keys/CaptionsKeys.h"
#include "platform/FileAttributes.h"
#include "platform/VolumeName.h"

#include <QFileInfo>
#include <utility>

namespace vellora::model {

Captions::Captions(Globals &globals) : m_globals(globals) {}

QVariant Captions::getGlobal(const QString &key) const
{
    // Colour keys are stored as archives, so they are decoded here. The other keys return the
    // stored value as it is.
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

// Works in two steps: a cheap test whether the areas are still the same shared data, then a
// comparison of the few values the composer uses.
void Captions::refreshComposerSettings()
{
    // A flow composes every picture's caption in a row; reading the settings for each
    // of them was a good part of its time.
    const QVariantMap &captions = m_globals.getCaptionsValue();
    const QVariantMap &preferences = m_globals.getPreferencesValue();
    const QLocale locale;
    // Two default-constructed maps count as shared, so m_settingsRead is needed to force the first
    // read.
    if (m_settingsRead && captions.isSharedWith(m_readCaptions) && preferences.isSharedWith(m_readPreferences)
        && locale == m_composer.settings().locale)
        return;
    // Updated before the values are compared, so a write to an unrelated key costs one comparison
    // and the next call returns at the first test again.
    m_readCaptions = captions;
    m_readPreferences = preferences;
    m_settingsRead = true;
    CaptionSettings settings = CaptionSettings::fromAreas(captions, preferences, locale);
    const CaptionSettings &current = m_composer.settings();
    // A write to any key of an area leads here. Kept captions and the generation survive when
    // nothing the composer reads has changed.
    if (settings.captionTemplate == current.captionTemplate && settings.unitsType == current.unitsType
        && settings.useResolutionForDimensions == current.useResolutionForDimensions
        && settings.locale == current.locale)
        return;
    m_composer.setSettings(std::move(settings));
    forgetCaptions();
}

// Clearing and counting go together: without the new number, callers would go on using captions
// that have been dropped here.
void Captions::forgetCaptions()
{
    m_kept.clear();
    ++m_generation;
}

QString Captions::composeCaption(const QString &path, qint64 sequence, qint64 currentPage)
{
    // Has to come first, because the key below depends on which tokens the current template holds.
    refreshComposerSettings();
    if (path.isEmpty())
        return m_composer.composeCaption(path, sequence, currentPage);
    // What changed on disk is read at every caption outside a run: one read of what the
    // kernel queued, much less than looking at the file.
    if (!m_inRun && m_watch.takeChanged())
        forgetCaptions();
    // Numbers the template does not show are set to 0, so they cannot split the entries. Without a
    // page token, the same picture with sequence 3 on pages 2 and 5 shares the key {path, 3, 0}.
    CaptionKey key{path, m_composer.templateUsesSequence() ? sequence : 0,
                   m_composer.templateUsesPage() ? currentPage : 0};
    // A hit bypasses the composer, so the properties held stay those of the picture loaded last.
    if (const auto kept = m_kept.constFind(key); kept != m_kept.cend())
        return *kept;
    // Watched before it is read, so that a change made while it is read is seen.
    const bool watched = m_watch.watch(path);
    QString caption = m_composer.composeCaption(path, sequence, currentPage);
    // For a file that is gone, a date token gives the current time. Such a caption would age
    // without any change on disk to announce it.
    const bool keepable = watched && (!m_composer.templateUsesFileDates() || QFileInfo::exists(path));
    if (!keepable) {
        // Remembered so that the next captionGeneration() returns a new number and the caption is
        // asked for again.
        m_unkeptComposed = true;
        return caption;
    }
    // Empties the whole store at the limit. The generation stays, since the dropped captions are
    // still right and would be composed the same.
    if (m_kept.size() >= kMaximumKeptCaptions)
        m_kept.clear();
    m_kept.insert(std::move(key), caption);
    return caption;
}

quint64 Captions::captionGeneration()
{
    refreshComposerSettings();
    if (m_watch.takeChanged())
        forgetCaptions();
    // The flag is cleared as it is read, so several such captions raise the number once: from 4 to
    // 5, and a further call with nothing new still gives 5.
    if (std::exchange(m_unkeptComposed, false))
        ++m_generation;
    return m_generation;
}

quint64 Captions::beginCaptionRun()
{
    // Reads the pending changes before the run starts. From then on composeCaption() does not look
    // for changes on disk, so each run has to be closed with endCaptionRun().
    const quint64 generation = captionGeneration();
    m_inRun = true;
    return generation;
}

// Copies the settings only, not the kept captions or loaded properties. It reads the live areas,
// so it has to be called on the main thread, before the composer is handed to another.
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
    // Picks up changed units or locale before formatting. The picture itself is not loaded again.
    refreshComposerSettings();
    return m_composer.imageTokenValue(code);
}

QString Captions::formattedDimensionsString()
{
    return imageTokenValue(tokens::Dimensions);
}

// Takes only the loaded properties and no settings, so no refresh is needed first.
QString Captions::colorSpaceString() const
{
    return imagetokens::colorSpaceString(imageProperties());
}

QString Captions::resolutionString() const
{
    return imagetokens::resolutionString(imageProperties());
}

// Looks in this one table only. The precedence between tables is applied in
// CaptionComposer::setSettings().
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
