#pragma once

#include "model/CaptionComposer.h"
#include "model/Globals.h"
#include "model/SettingsAccess.h"
#include "model/SharedInstance.h"

#include "platform/PathChangeWatch.h"

#include <QDateTime>
#include <QHash>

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
    //
    // A caption is composed once and kept for the picture, its number and page (those
    // the template shows) while the template, the preferences it reads and the picture's
    // file and folders stay as they were.
    QString composeCaption(const QString &path, qint64 sequence, qint64 currentPage);

    // A number that changes whenever a caption composed before may now come out
    // differently for the same picture, number and page: the template, the preferences
    // or the locale changed, a picture's file or a folder on its way changed on disk, or
    // a caption was composed that cannot be kept (a file that cannot be watched, or a
    // date that is the current one because the file cannot be read). Asked before a run
    // of captions: captions composed after it do not change it.
    quint64 captionGeneration();
    // The same, starting a run of captions (a flow's): until endCaptionRun(), captions
    // take the files on disk as they were when the run started, so that what changed
    // on disk is read once for the run rather than once for each caption.
    quint64 beginCaptionRun();
    void endCaptionRun() { m_inRun = false; }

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
    // Hands the composer the current settings when an area or the locale changed since,
    // forgetting the captions kept.
    void refreshComposerSettings();
    void forgetCaptions();

    struct CaptionKey
    {
        QString path;
        qint64 sequence = 0;
        qint64 page = 0;
        bool operator==(const CaptionKey &) const = default;
        friend size_t qHash(const CaptionKey &key, size_t hashBase = 0)
        {
            return qHashMulti(hashBase, key.path, key.sequence, key.page);
        }
    };
    static constexpr qsizetype kMaximumKeptCaptions = 200'000;

    Globals &m_globals;
    // Kept across compositions for the loaded properties and the remembered
    // default applications.
    CaptionComposer m_composer;
    // The areas the composer's settings were read from: a write to an area detaches it
    // from these copies, which tells that the settings must be read again.
    QVariantMap m_readCaptions;
    QVariantMap m_readPreferences;
    bool m_settingsRead = false;
    QHash<CaptionKey, QString> m_kept;
    platform::PathChangeWatch m_watch;
    quint64 m_generation = 1;
    bool m_unkeptComposed = false;
    // Within a run the changes on disk were read at its start: one read for the run, not
    // one for each caption.
    bool m_inRun = false;
};

// Through the caption controller's shared instance (the auto-flow's caption hook).
QString composeCaptionForPicture(const QString &path, qint64 sequence, qint64 page);
// The value strings of the picture loaded last.
QString captionsFormattedDimensionsString();
QString captionsColorSpaceString();
QString captionsResolutionString();

} // namespace vellora::model
