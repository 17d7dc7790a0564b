#include "platform/WorkingFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vellora::platform {

namespace {

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

bool removeEntry(const QFileInfo &entry)
{
    // A link (to a folder or not) goes by itself; only a real folder is descended into.
    if (entry.isSymLink() || !entry.isDir())
        return QFile::remove(entry.filePath());
    return WorkingFolder::emptyFolder(entry.filePath()) && QDir().rmdir(entry.filePath());
}

} // namespace

WorkingFolder::WorkingFolder(const QString &baseFolder)
{
    const QString base =
        baseFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : baseFolder;
    if (base.isEmpty() || !claim(base))
        useTemporaryFolder();
}

WorkingFolder::~WorkingFolder() = default;

bool WorkingFolder::claim(const QString &baseFolder)
{
    if (!QDir().mkpath(baseFolder))
        return false;
    const QString folder = QDir(baseFolder).filePath(QString::fromLatin1(kFolderName));

    auto lock = std::make_unique<QLockFile>(folder + QStringLiteral(".lock"));
    // A lock left by a process that has ended is taken over; a live one is never.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;

    const QFileInfo existing(folder);
    if (existing.isSymLink() || (existing.exists() && !existing.isDir())) {
        if (!QFile::remove(folder))
            return false;
    } else if (existing.isDir() && !emptyFolder(folder)) {
        return false;
    }
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        return false;
    QFile::setPermissions(folder, kOwnerOnly);

    m_lock = std::move(lock);
    m_path = folder;
    return true;
}

void WorkingFolder::useTemporaryFolder()
{
    m_temporary = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vellora-working-XXXXXX")));
    // Without even a temporary folder, files go to the system's temporary folder itself.
    m_path = m_temporary->isValid() ? m_temporary->path() : QDir::tempPath();
}

bool WorkingFolder::emptyFolder(const QString &folder)
{
    bool ok = true;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        ok = removeEntry(entries.fileInfo()) && ok;
    }
    return ok;
}

} // namespace vellora::platform
