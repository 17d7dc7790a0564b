#pragma once

#include "model/CaptionComposer.h"
#include "model/Globals.h"
#include "model/SettingsAccess.h"
#include "model/SharedInstance.h"

#include <QDateTime>

namespace vellora::model {

// The caption settings' model half: single values of the "Captions" area, and caption
// composition over the live settings.
//
// Main thread only. Another thread composes with a CaptionComposer of its own
// (captionComposerSnapshot()).
class Captions : public SharedInstance<Captions>, public SettingsReaders<Captions>
{
public:
    explicit Captions(Globals &globals = Globals::instance());

    // The value under the key in the "Captions" area; invalid when absent. A colour key
    // gives its QColor: black when nothing readable is stored.
    QVariant getGlobal(const QString &key) const;
    // Stores the value under the key as the area's schema keeps it (a QColor of a colour
    // key as its archive) or refuses it with a reason; see Globals::setValue.
    SetResult setGlobal(const QVariant &value, const QString &key);

    // Whether the key of this area holds an archived colour.
    static bool isColorKey(const QString &key);
    QColor colorValue(const QString &key) const { return getGlobal(key).value<QColor>(); }

    // --- Composition ---

    // The caption of the picture at path from the current template and preferences:
    // sequence 1 for the first auto-flow picture of the document, 1-based page. Never
    // null; "" for an empty template or path. Loads the picture's properties (through
    // the shared cache) only when the template holds an image token.
    QString composeCaption(const QString &path, qint64 sequence, qint64 currentPage);

    // The current template and preferences in a composer of its own (default locale).
    CaptionComposer captionComposerSnapshot() const;

    // The image properties the information report and the value strings read: those of
    // the picture loaded last (by this call or a composition); empty when unreadable.
    void loadImageEXIFDictionary(const QString &path);
    const platform::ImageProperties &imageProperties() const { return m_composer.imageProperties(); }
    // The text of an image token (1 "Aperture" ... 27 "White balance") from them.
    QString imageTokenValue(int code);
    // The three value strings that depend on the preferences.
    QString formattedDimensionsString();
    QString colorSpaceString() const;
    QString resolutionString() const;

    // Index of the element's trimmed name in the table; -1 when it is not there.
    static int getFileTokenIndex(const QString &element);
    static int getImageTokenIndex(const QString &element);
    static int getPageTokenIndex(const QString &element);
    static int getCharacterTokenIndex(const QString &element);

    // The caption's volume name ("-" when none) and the file's creation date (now when
    // it cannot be read).
    static QString volumeNameForPath(const QString &path);
    static QDateTime fileCreationDate(const QString &path);

private:
    CaptionSettings currentSettings() const;
    // Hands the composer the current settings when an area or the locale changed since.
    void refreshComposerSettings();

    Globals &m_globals;
    // Kept across compositions for the loaded properties and the remembered
    // default applications.
    CaptionComposer m_composer;
    // The areas the composer's settings were read from: a write to an area detaches it
    // from these copies, which tells that the settings must be read again.
    QVariantMap m_readCaptions;
    QVariantMap m_readPreferences;
    bool m_settingsRead = false;
};

// Through the caption controller's shared instance (the auto-flow's caption hook).
QString composeCaptionForPicture(const QString &path, qint64 sequence, qint64 page);
// The value strings of the picture loaded last.
QString captionsFormattedDimensionsString();
QString captionsColorSpaceString();
QString captionsResolutionString();

} // namespace vellora::model
