#include "platform/FileAttributes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>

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

QString fileKind(const QString &path)
{
    if (path.isEmpty())
        return Texts::tr("Unknown Kind");
    const QMimeDatabase database;
    QMimeType type;
    const QFileInfo info(path);
    if (info.exists()) {
        type = database.mimeTypeForFile(info);
    } else {
        // A missing file still has the kind its extension names.
        const QList<QMimeType> byName = database.mimeTypesForFileName(info.fileName().toLower());
        if (!byName.isEmpty())
            type = byName.first();
    }
    if (!type.isValid())
        type = database.mimeTypeForName(QStringLiteral("application/octet-stream"));
    const QString description = type.comment();
    return description.isEmpty() ? Texts::tr("Unknown Kind") : description;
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
