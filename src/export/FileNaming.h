#pragma once

#include "model/Globals.h"
#include "model/SettingEnums.h"
#include "model/SharedInstance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <functional>
#include <optional>

namespace vellora::exporting {

// The coded values of a slot are the model's.
using model::ComponentCustomText;
using model::ComponentDate;
using model::ComponentDocumentName;
using model::ComponentExportFolder;
using model::ComponentOff;
using model::ComponentPageSequence;
using model::ComponentSerialNumber;
using model::ComponentTime;
using model::ComponentType;
using model::ComponentUserName;
using model::SerialDecimal;
using model::SerialFormat;
using model::SerialLowerLetters;
using model::SerialUpperLetters;
using model::UserFullName;
using model::UserNameKind;
using model::UserShortName;

// Which text a composition gives: the file name of an export, or the bracketed
// placeholders of the one-line summary.
enum NameMode : int { NameForExport = 0, NameForSummary = 1 };

inline constexpr int fileNameSlotCount = 9;
// Widths beyond any file name's length are cut to this, so a damaged document cannot
// ask for a string of a billion zeros.
inline constexpr int maximumLeadingZeros = 255;

// Where the texts of dates, times and the user name come from. Copyable; the
// functions must be safe to call from the export thread.
struct NamingEnvironment
{
    QLocale locale;
    std::function<QDateTime()> now;            // the current moment, in the zone to show
    std::function<QString(int kind)> userName; // by UserNameKind; "" for any other kind

    // The system's: default locale, local time, the account's names.
    static NamingEnvironment system();
};

// The date by date-format index: the pattern of the index, or the locale's long date
// and long time for an index without one (separators, out of range).
QString formattedDate(const QDateTime &moment, int index, const QLocale &locale);
// The time by time-format index and AM/PM kind (1 appends the marker); the long date
// and long time for an index without a pattern.
QString formattedTime(const QDateTime &moment, int index, int kind, const QLocale &locale);

// The name components of one file name, over a copy of the "File Naming" area, the
// export folder and the serial counters. A value: the export thread takes its own.
class FileNameComposer
{
public:
    FileNameComposer(QVariantMap fileNamingSettings, QString destFolderPath,
                     NamingEnvironment environment = NamingEnvironment::system());

    // The file name without extension: the slots 0 to 8 in order, no separators.
    // For export each component is made harmless (safeComponentText) and the whole
    // name fit for one folder entry (safeNameText).
    QString composedFileName(int mode, const QVariantMap &arguments) const;
    // The text of one slot; nothing for a slot that adds nothing.
    std::optional<QString> componentString(int slot, int mode, const QVariantMap &arguments) const;

    // Every counter to its slot's `serialStart`.
    void resetSerialNumbers();
    // Every counter grows by its slot's `serialStep`, serial slot or not.
    void advanceSerialNumbers();
    qint64 serialCounter(int slot) const;
    const std::array<qint64, fileNameSlotCount> &serialCounters() const { return m_counters; }
    void setSerialCounters(const std::array<qint64, fileNameSlotCount> &counters) { m_counters = counters; }

    const NamingEnvironment &environment() const { return m_environment; }

private:
    QVariantMap slotEntry(int slot) const;
    QString exportText(ComponentType type, int slot, const QVariantMap &entry, const QVariantMap &arguments) const;

    QVariantMap m_settings;
    QString m_destFolderPath;
    NamingEnvironment m_environment;
    std::array<qint64, fileNameSlotCount> m_counters{};
};

// The file-naming controller's model half: the slots of the current document's "File
// Naming" area, the application's serial counters and the composition over them.
// Main thread; the export thread works on a snapshot().
class FileNaming : public model::SharedInstance<FileNaming>
{
    Q_DECLARE_TR_FUNCTIONS(FileNaming)
public:
    explicit FileNaming(model::Globals &globals = model::Globals::instance(),
                        NamingEnvironment environment = NamingEnvironment::system());

    // One key of one slot; invalid when the slot or key is absent.
    QVariant getGlobal(const QString &key, int slot) const;
    // Replaces the slot's entry by a copy with the key set, or refuses a value the slot
    // cannot keep. Records a global change; announces the key when its value changed.
    model::SetResult setGlobal(const QVariant &value, const QString &key, int slot);
    QVariant getPreferenceGlobal(const QString &key) const;
    model::SetResult setPreferenceGlobal(const QVariant &value, const QString &key);

    QString composedFileName(int mode, const QVariantMap &arguments) const;
    std::optional<QString> componentString(int slot, int mode, const QVariantMap &arguments) const;

    void resetSerialNumbers();
    void advanceSerialNumbers();
    // 0 for a slot outside 0 to 8.
    qint64 serialCounter(int slot) const
    {
        return slot >= 0 && slot < fileNameSlotCount ? m_counters[size_t(slot)] : 0;
    }

    // The current settings, export folder and counters, for the export thread.
    FileNameComposer snapshot() const;

    const NamingEnvironment &environment() const { return m_environment; }
    void setEnvironment(NamingEnvironment environment) { m_environment = std::move(environment); }

    static QString stringAddingLeadingZeros(const QString &text, int width);
    static QString serialNumberWithFormat(qint64 value, int format);
    static QString formattedSerialNumberString(qint64 value, int width, int format);

private:
    model::Globals &m_globals;
    NamingEnvironment m_environment;
    std::array<qint64, fileNameSlotCount> m_counters{};
};

// The counters of the installed FileNaming (nothing when none is installed).
void resetSerialNumbers();
void advanceSerialNumbers();
// The current date and time by format index, in the installed FileNaming's
// environment (the system's when none is installed).
QString formattedCurrentDate(int index);
QString formattedCurrentTime(int index, int kind);

// A component's text made harmless inside a file name: "/" becomes "-" and NUL
// characters go, so no component can lead into another folder.
QString safeComponentText(const QString &text);
// A whole file name made fit for one visible entry of a folder: as safeComponentText,
// and the dots it starts with (all of "." or "..") turned into "_".
QString safeNameText(const QString &text);

// The name of the file `baseName` (made safe; "_" when empty) with the extension (none
// when empty): one visible entry of a folder.
QString safeFileName(const QString &baseName, const QString &extension);
// The path of the file named so directly inside `folder`. Export paths are built only
// through this.
QString exportPathInFolder(const QString &folder, const QString &baseName, const QString &extension);

} // namespace vellora::exporting
