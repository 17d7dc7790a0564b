#include "platform/FileAttributes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QMutex>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace vellora::platform {

namespace {

// The translation context of this file's texts.
class Texts
{
    Q_DECLARE_TR_FUNCTIONS(FileAttributes)
};

bool isDocumentPackage(const QFileInfo &info)
{
    const QString extension = info.suffix();
    return extension == QLatin1String("rtfd") || extension == QLatin1String("pages");
}

bool mimeTypeIsOrInherits(const QMimeType &type, bool (*test)(const QString &))
{
    if (test(type.name()))
        return true;
    const QStringList ancestors = type.allAncestors();
    for (const QString &name : ancestors)
        if (test(name))
            return true;
    return false;
}

// A description of the type, the generic data type's for an invalid one.
QString kindOf(QMimeType type)
{
    if (!type.isValid())
        type = QMimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream"));
    const QString description = type.comment();
    return description.isEmpty() ? Texts::tr("Unknown Kind") : description;
}

// What tells that a file changed: its modification time, size and mode.
struct FileStamp
{
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    qint64 size = 0;
    quint32 mode = 0;

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The kinds found, by path, for the locale they were described in; any thread.
class KindCache
{
public:
    std::optional<QString> find(const QString &path, const FileStamp &stamp, const QLocale &locale) const
    {
        const QMutexLocker lock(&m_mutex);
        if (locale != m_locale)
            return std::nullopt;
        const auto found = m_entries.constFind(path);
        if (found == m_entries.cend() || !(found->stamp == stamp))
            return std::nullopt;
        return found->kind;
    }
    void insert(const QString &path, const FileStamp &stamp, const QLocale &locale, const QString &kind)
    {
        const QMutexLocker lock(&m_mutex);
        // Bounded: a new locale or too many files start afresh.
        if (locale != m_locale || m_entries.size() >= kLimit) {
            m_entries.clear();
            m_locale = locale;
        }
        m_entries.insert(path, {stamp, kind});
    }

private:
    static constexpr qsizetype kLimit = 200'000;
    struct Entry
    {
        FileStamp stamp;
        QString kind;
    };
    mutable QMutex m_mutex;
    // Compared as a locale, not by its name: naming it costs a string a call.
    QLocale m_locale = QLocale::c();
    QHash<QString, Entry> m_entries;
};

} // namespace

bool checkFolderExistance(const QString &path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(path).isDir();
}

bool checkFileExistance(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    return !info.isDir() || isDocumentPackage(info);
}

FileReadability fileReadability(const QString &path)
{
    if (path.isEmpty())
        return FileReadability::Missing;
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::stat(name.constData(), &status) != 0)
        return errno == EACCES ? FileReadability::Unreadable : FileReadability::Missing;
    if (S_ISDIR(status.st_mode))
        return FileReadability::Missing;
    // Opened as the reader will open it (access() would judge by the real user instead).
    const int file = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0)
        return FileReadability::Unreadable;
    ::close(file);
    return FileReadability::Readable;
}

QDateTime fileCreationDate(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QDateTime::currentDateTime();
    // Qt reads the birth time through statx where the file system keeps one.
    QDateTime date = info.birthTime();
    if (!date.isValid())
        date = info.lastModified();
    return date.isValid() ? date : QDateTime::currentDateTime();
}

QDateTime fileModifiedDate(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QDateTime::currentDateTime();
    const QDateTime date = info.lastModified();
    return date.isValid() ? date : QDateTime::currentDateTime();
}

qint64 fileSize(const QString &path)
{
    if (path.isEmpty())
        return 0;
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

namespace {

// The status of the file the path names (links followed); none when it cannot be read.
std::optional<struct statx> statusOf(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct statx status = {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME,
                &status)
        != 0)
        return std::nullopt;
    return status;
}

// In local time, to the millisecond, as QFileInfo gives it; invalid for none (0).
QDateTime localTimeOf(const struct statx_timestamp &time)
{
    const qint64 ms = qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
    return ms == 0 ? QDateTime() : QDateTime::fromMSecsSinceEpoch(ms);
}

FileDatesAndSize datesAndSizeOf(const std::optional<struct statx> &status)
{
    if (!status) {
        const QDateTime now = QDateTime::currentDateTime();
        return {now, now, 0};
    }
    QDateTime modified = localTimeOf(status->stx_mtime);
    if (!modified.isValid())
        modified = QDateTime::currentDateTime();
    QDateTime created = status->stx_mask & STATX_BTIME ? localTimeOf(status->stx_btime) : QDateTime();
    if (!created.isValid())
        created = modified;
    return {created, modified, qint64(status->stx_size)};
}

// The kind of a file whose status was read, or of a missing one (none).
QString kindOf(const QString &path, const std::optional<struct statx> &status)
{
    if (path.isEmpty())
        return Texts::tr("Unknown Kind");
    if (!status) {
        // A missing file still has the kind its extension names.
        const QList<QMimeType> byName = QMimeDatabase().mimeTypesForFileName(QFileInfo(path).fileName().toLower());
        return kindOf(byName.isEmpty() ? QMimeType() : byName.first());
    }
    // Every flow composes each picture's caption again, and matching a name against the
    // database's patterns is slow: the answer is kept while the file stays as it was.
    static KindCache cache;
    const FileStamp stamp{status->stx_mtime.tv_sec, status->stx_mtime.tv_nsec, qint64(status->stx_size),
                          status->stx_mode};
    const QLocale locale;
    if (std::optional<QString> kind = cache.find(path, stamp, locale))
        return *std::move(kind);
    const QString kind = kindOf(QMimeDatabase().mimeTypeForFile(QFileInfo(path)));
    cache.insert(path, stamp, locale, kind);
    return kind;
}

} // namespace

FileDatesAndSize fileDatesAndSize(const QString &path)
{
    return datesAndSizeOf(statusOf(path));
}

QString fileKind(const QString &path)
{
    return kindOf(path, statusOf(path));
}

FileDatesSizeAndKind fileDatesSizeAndKind(const QString &path)
{
    const std::optional<struct statx> status = statusOf(path);
    return {datesAndSizeOf(status), kindOf(path, status)};
}

QString stringFromFileSize(qint64 bytes)
{
    if (bytes == 0)
        return QStringLiteral("-");
    if (bytes <= 1022)
        return Texts::tr("%1 bytes").arg(bytes);
    double value = static_cast<double>(bytes) / 1024.0;
    if (value < 1023.0)
        return Texts::tr("%1 KB").arg(value, 0, 'f', 1);
    value /= 1024.0;
    if (value < 1023.0)
        return Texts::tr("%1 MB").arg(value, 0, 'f', 1);
    value /= 1024.0;
    return Texts::tr("%1 GB").arg(value, 0, 'f', 1);
}

bool fileConformsToPicture(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return false;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    if (!type.isValid())
        return false;
    return mimeTypeIsOrInherits(type, [](const QString &name) {
        return name.startsWith(QLatin1String("image/")) || name == QLatin1String("application/postscript")
               || name == QLatin1String("application/pdf");
    });
}

} // namespace vellora::platform
