/*
 * Builds export file names from nine numbered slots, and keeps the serial counters those names
 * use. FileNaming works on the live settings and holds the application's counters; for each
 * composition, reset or advance it makes a FileNameComposer through snapshot() and, for the last
 * two, copies the counters back. In the composer a slot's settings become a text, the text is
 * stripped of characters that would break a path, and the joined name is then checked for leading
 * dots. Counters start at zero, so a reset has to come before the first name if the slots' start
 * values are to count.
 */
#include "export/FileNaming.h"

#include "model/keys/AreaNames.h"
#include "model/keys/FileNamingKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/DateFormat.h"
#include "platform/UserName.h"

#include <QCoreApplication>
#include <QDir>

#include <iterator>
#include <limits>

namespace vellora::exporting {

namespace f = model::keys::fileNaming;
namespace args = model::keys::fileNameArguments;
namespace pref = model::keys::preferences;

namespace {

const char *datePattern(int index)
{
    // The position in the table is the stored format index, so entries must keep their places.
    // Index 5 gives "dd-MM"; 4 and 10 are null and take the long styles, as an index out of range
    // does.
    static const char *const patterns[] = {"dd",    "MM",    "yy",       "yyyy",     nullptr,
                                           "dd-MM", "MM-dd", "dd-MM-yy", "MM-dd-yy", "yy-MM-dd",
                                           nullptr, "EEEE",  "EEE",      "MMMM",     "MMM"};
    if (index < 0 || index >= int(std::size(patterns)))
        return nullptr;
    return patterns[index];
}

const char *timePattern(int index, bool withMarker)
{
    // Both tables need the same length and order: the range check below measures only the first,
    // and the same index then reads either. Index 4 gives "hh.mm", or "hh.mma" with the marker.
    static const char *const plain[] = {"hh", "mm", "ss", nullptr, "hh.mm", "hh.mm.ss"};
    static const char *const marked[] = {"hha", "mma", "ssa", nullptr, "hh.mma", "hh.mm.ssa"};
    if (index < 0 || index >= int(std::size(plain)))
        return nullptr;
    return withMarker ? marked[index] : plain[index];
}

QString textInPatternOrLongStyles(const QDateTime &moment, const char *pattern, const QLocale &locale)
{
    if (!pattern)
        return platform::formatDateTime(moment, platform::DateStyle::Long, platform::DateStyle::Long, locale);
    return platform::formatDatePattern(moment, QString::fromLatin1(pattern), locale);
}

// The name without its last dot-part, as far as the dot lies in the last path
// component and is not its first character.
QString withoutPathExtension(const QString &name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    // A missing slash counts as -1, so "report.pdf" has its dot at 6, past 0, and becomes
    // "report". In ".profile" the dot is at 0 and the name stays whole, and in "a.b/c" the dot
    // lies before the slash and is ignored.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > slash + 1)
        return name.left(dot);
    return name;
}

QString lastPathComponent(const QString &path)
{
    // Cleaning the path first drops a trailing slash, which would otherwise leave an empty last
    // part: "/Jobs/Out/" gives "Out".
    return QDir::cleanPath(path).section(QLatin1Char('/'), -1);
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Signed overflow is undefined in C++, so the builtin does the addition and reports it. A sum
    // can only overflow when both numbers have the same sign, so the sign of b alone tells which
    // limit to stop at.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace

NamingEnvironment NamingEnvironment::system()
{
    // The locale is fixed when the environment is made, while the moment and the user name are
    // fetched anew at each call.
    return NamingEnvironment{
        QLocale(),
        [] { return QDateTime::currentDateTime(); },
        [](int kind) {
            if (kind == UserFullName)
                return platform::userFullName();
            if (kind == UserShortName)
                return platform::userShortName();
            return QString();
        },
    };
}

QString formattedDate(const QDateTime &moment, int index, const QLocale &locale)
{
    return textInPatternOrLongStyles(moment, datePattern(index), locale);
}

QString formattedTime(const QDateTime &moment, int index, int kind, const QLocale &locale)
{
    return textInPatternOrLongStyles(moment, timePattern(index, kind == model::toInt(model::TimeKind::WithMarker)),
                                     locale);
}

QString safeComponentText(const QString &text)
{
    // Leading dots stay here, because a component may land in the middle of a name, where a dot
    // does no harm.
    QString safe = text;
    safe.replace(QLatin1Char('/'), QLatin1Char('-'));
    safe.remove(QChar(u'\0'));
    return safe;
}

QString safeNameText(const QString &text)
{
    // The characters are cleaned before the dots are looked at, since removing a NUL can bring a
    // dot to the front. Only the leading run changes: "..a.b" becomes "__a.b".
    QString safe = safeComponentText(text);
    // "." and ".." lead out of the folder and any other leading dot hides the file.
    for (qsizetype i = 0; i < safe.size() && safe.at(i) == QLatin1Char('.'); ++i)
        safe[i] = QLatin1Char('_');
    return safe;
}

QString safeFileName(const QString &baseName, const QString &extension)
{
    QString name = safeNameText(baseName);
    if (!extension.isEmpty()) {
        // Tested after the cleaning, because a base name made only of NUL characters is empty by
        // now.
        if (name.isEmpty())
            name = QStringLiteral("_"); // the extension alone would be a hidden name
        name += QLatin1Char('.') + safeComponentText(extension);
    }
    return name;
}

QString exportPathInFolder(const QString &folder, const QString &baseName, const QString &extension)
{
    // QDir::filePath returns an absolute name unchanged, without the folder. The cleaned name
    // holds no slash, so it cannot take that way out.
    return QDir(folder).filePath(safeFileName(baseName, extension));
}

// ---------------------------------------------------------------------------------

FileNameComposer::FileNameComposer(QVariantMap fileNamingSettings, QString destFolderPath,
                                   NamingEnvironment environment)
    : m_settings(std::move(fileNamingSettings))
    , m_destFolderPath(std::move(destFolderPath))
    , m_environment(std::move(environment))
{
}

QVariantMap FileNameComposer::slotEntry(int slot) const
{
    // A slot without settings gives an empty map, from which numbers read as 0 and texts as empty.
    return m_settings.value(QString::number(slot)).toMap();
}

qint64 FileNameComposer::serialCounter(int slot) const
{
    if (slot < 0 || slot >= fileNameSlotCount)
        return 0;
    return m_counters[size_t(slot)];
}

void FileNameComposer::resetSerialNumbers()
{
    for (int slot = 0; slot < fileNameSlotCount; ++slot)
        m_counters[size_t(slot)] = slotEntry(slot).value(f::serialStart).toLongLong();
}

void FileNameComposer::advanceSerialNumbers()
{
    // With start 10 and step 5 the counter runs 10, 15, 20. A negative step counts down, a missing
    // one leaves the counter as it is, and at the limits of 64 bits it stays put instead of
    // wrapping.
    for (int slot = 0; slot < fileNameSlotCount; ++slot)
        m_counters[size_t(slot)] =
            saturatingAdd(m_counters[size_t(slot)], slotEntry(slot).value(f::serialStep).toLongLong());
}

QString FileNameComposer::exportText(ComponentType type, int slot, const QVariantMap &entry,
                                     const QVariantMap &arguments) const
{
    // The slot indexes the counters below without a check, so it must already be in range;
    // componentString sees to that before it calls. The document name is also handled there and
    // never reaches this switch.
    const int width = entry.value(f::leadingZeros).toInt();
    switch (type) {
    case ComponentPageSequence:
        return FileNaming::stringAddingLeadingZeros(arguments.value(args::pageSequence).toString(), width);
    case ComponentSerialNumber:
        return FileNaming::formattedSerialNumberString(m_counters[size_t(slot)], width,
                                                       entry.value(f::serialFormat).toInt());
    case ComponentDate:
        return formattedDate(m_environment.now(), entry.value(f::dateFormat).toInt(), m_environment.locale);
    case ComponentTime:
        return formattedTime(m_environment.now(), entry.value(f::timeFormat).toInt(), entry.value(f::timeKind).toInt(),
                             m_environment.locale);
    case ComponentUserName:
        // An environment may lack the user name function, and calling an empty std::function
        // throws. The clock has no such guard, so an environment used for dates or times must
        // supply it.
        return m_environment.userName ? m_environment.userName(entry.value(f::userNameKind).toInt()) : QString();
    case ComponentExportFolder:
        // Not translated: it becomes part of a file's name.
        return m_destFolderPath.isEmpty() ? QStringLiteral("[Folder]") : lastPathComponent(m_destFolderPath);
    case ComponentCustomText:
        return entry.value(f::customText).toString();
    default:
        return {};
    }
}

std::optional<QString> FileNameComposer::componentString(int slot, int mode, const QVariantMap &arguments) const
{
    if (slot < 0 || slot >= fileNameSlotCount)
        return std::nullopt;
    const QVariantMap entry = slotEntry(slot);
    const ComponentType type = model::access::get(entry, model::schema::fileNaming::componentType);
    if (type == ComponentOff)
        return std::nullopt;

    // The summary returns before any counter, clock or argument is read, so it can be built with
    // no run under way. Its custom text is shown as typed, without the cleaning that file names
    // get.
    if (mode == NameForSummary) {
        switch (type) {
        case ComponentDocumentName:
            return FileNaming::tr("[Document]");
        case ComponentPageSequence:
            return FileNaming::tr("[Page]");
        case ComponentSerialNumber:
            return FileNaming::tr("[Serial]");
        case ComponentDate:
            return FileNaming::tr("[Date]");
        case ComponentTime:
            return FileNaming::tr("[Time]");
        case ComponentUserName:
            return FileNaming::tr("[User]");
        case ComponentExportFolder:
            return FileNaming::tr("[Folder]");
        case ComponentCustomText:
            return entry.value(f::customText).toString();
        default:
            return QString();
        }
    }

    if (type == ComponentDocumentName) {
        const auto name = arguments.constFind(args::documentName);
        if (name == arguments.constEnd() || name->isNull())
            return std::nullopt;
        // The extension goes before slashes are replaced, because the slash decides which dot
        // counts. "a.b/c" keeps its dot and becomes "a.b-c"; in the other order it would shrink to
        // "a".
        return safeComponentText(withoutPathExtension(name->toString()));
    }
    return safeComponentText(exportText(type, slot, entry, arguments));
}

QString FileNameComposer::composedFileName(int mode, const QVariantMap &arguments) const
{
    QString name;
    for (int slot = 0; slot < fileNameSlotCount; ++slot) {
        if (const std::optional<QString> text = componentString(slot, mode, arguments))
            name += *text;
    }
    // Dots are checked once, on the joined name: "v" followed by ".2" stays "v.2", while ".2" in
    // front becomes "_2". The summary names no file and skips this.
    return mode == NameForSummary ? name : safeNameText(name);
}

// ---------------------------------------------------------------------------------

FileNaming::FileNaming(model::Globals &globals, NamingEnvironment environment)
    : m_globals(globals), m_environment(std::move(environment))
{
}

QVariant FileNaming::getGlobal(const QString &key, int slot) const
{
    return m_globals.getFileNamingValue().value(QString::number(slot)).toMap().value(key);
}

model::SetResult FileNaming::setGlobal(const QVariant &value, const QString &key, int slot)
{
    QVariantMap &area = m_globals.getFileNamingValue();
    const QString slotKey = QString::number(slot);
    // The entry is edited as a copy and put back only when the value changed, which happens before
    // the announcement so that a listener reading the area finds the new value. The global change
    // is recorded in either case, even for a refused value.
    QVariantMap entry = area.value(slotKey).toMap();
    const model::SetResult result = model::access::storeValue(entry, model::schema::Area::FileNamingSlot, key, value);
    if (result.changed()) {
        area.insert(slotKey, entry);
        m_globals.events().announceSetting(model::keys::area::fileNaming, key);
    }
    m_globals.recordGlobalChange();
    return result;
}

QVariant FileNaming::getPreferenceGlobal(const QString &key) const
{
    return m_globals.getPreferencesValue().value(key);
}

model::SetResult FileNaming::setPreferenceGlobal(const QVariant &value, const QString &key)
{
    return m_globals.setValue(model::schema::Area::Preferences, value, key);
}

FileNameComposer FileNaming::snapshot() const
{
    FileNameComposer composer(m_globals.getFileNamingValue(), getPreferenceGlobal(pref::destFolderPath).toString(),
                              m_environment);
    // A new composer has all its counters at zero; without this copy its serial numbers would not
    // continue from the application's.
    composer.setSerialCounters(m_counters);
    return composer;
}

QString FileNaming::composedFileName(int mode, const QVariantMap &arguments) const
{
    return snapshot().composedFileName(mode, arguments);
}

std::optional<QString> FileNaming::componentString(int slot, int mode, const QVariantMap &arguments) const
{
    return snapshot().componentString(slot, mode, arguments);
}

void FileNaming::resetSerialNumbers()
{
    // The composer does the counting, so the live counters and those of an export run follow the
    // same rules. Only the counters come back; the rest of the temporary composer is dropped.
    FileNameComposer composer = snapshot();
    composer.resetSerialNumbers();
    m_counters = composer.serialCounters();
}

void FileNaming::advanceSerialNumbers()
{
    FileNameComposer composer = snapshot();
    composer.advanceSerialNumbers();
    m_counters = composer.serialCounters();
}

QString FileNaming::stringAddingLeadingZeros(const QString &text, int width)
{
    width = qMin(width, maximumLeadingZeros);
    // Text is padded but never cut: "7" at width 3 gives "007", and "1234" stays. A zero or
    // negative width also ends here, so the count of zeros below is always positive.
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), QLatin1Char('0')) + text;
}

QString FileNaming::serialNumberWithFormat(qint64 value, int format)
{
    if (format == SerialDecimal)
        return QString::number(value);
    if (format != SerialUpperLetters && format != SerialLowerLetters)
        return {};
    const char16_t first = format == SerialUpperLetters ? u'A' : u'a';
    QString letters;
    // Bijective base 26: 1 is A, 26 is Z, 27 is AA.
    while (value > 0) {
        // Taking 1 off first makes up for letters having no zero. For 28, digit is 27: 27 % 26 = 1
        // gives B and 27 / 26 = 1 remains, which gives A in front, so "AB". Zero and negative
        // values never enter the loop and give an empty text.
        const qint64 digit = value - 1;
        letters.prepend(QChar(char16_t(first + digit % 26)));
        value = digit / 26;
    }
    return letters;
}

QString FileNaming::formattedSerialNumberString(qint64 value, int width, int format)
{
    // Letters are padded with the digit 0 as well: 28 in capitals at width 4 gives "00AB".
    return stringAddingLeadingZeros(serialNumberWithFormat(value, format), width);
}

// ---------------------------------------------------------------------------------

void resetSerialNumbers()
{
    if (FileNaming *naming = FileNaming::instancePointer())
        naming->resetSerialNumbers();
}

void advanceSerialNumbers()
{
    if (FileNaming *naming = FileNaming::instancePointer())
        naming->advanceSerialNumbers();
}

namespace {
NamingEnvironment currentEnvironment()
{
    // Going through the installed object makes these texts use the same clock and locale as the
    // file names, including an environment set later by setEnvironment.
    if (FileNaming *naming = FileNaming::instancePointer())
        return naming->environment();
    return NamingEnvironment::system();
}
} // namespace

QString formattedCurrentDate(int index)
{
    const NamingEnvironment environment = currentEnvironment();
    return formattedDate(environment.now(), index, environment.locale);
}

QString formattedCurrentTime(int index, int kind)
{
    const NamingEnvironment environment = currentEnvironment();
    return formattedTime(environment.now(), index, kind, environment.locale);
}

} // namespace vellora::exporting
