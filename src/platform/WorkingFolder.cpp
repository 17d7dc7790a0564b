#include "platform/WorkingFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <unistd.h>

namespace vellora::platform {

namespace {

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
// Private temporary folders: this prefix and six characters QTemporaryDir chooses.
constexpr QLatin1StringView kTemporaryPrefix("vellora-working-");
constexpr QLatin1StringView kLockSuffix(".lock");

// A lock that a process which has ended left is taken over; a live one is never.
std::unique_ptr<QLockFile> takenLock(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    return lock->tryLock(0) ? std::move(lock) : nullptr;
}

bool isTemporaryFolderLock(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^vellora-working-[A-Za-z0-9]{6}\\.lock$"));
    return pattern.match(name).hasMatch();
}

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

    std::unique_ptr<QLockFile> lock = takenLock(folder + kLockSuffix);
    if (!lock)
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
    m_temporary = std::make_unique<QTemporaryDir>(QDir::temp().filePath(kTemporaryPrefix + QStringLiteral("XXXXXX")));
    // Without even a temporary folder, files go to the system's temporary folder itself.
    m_path = m_temporary->isValid() ? m_temporary->path() : QDir::tempPath();
    // Held while the folder is in use. A folder without its lock (one just made, or made
    // by a program that locked none) is never taken for abandoned.
    if (m_temporary->isValid())
        m_temporaryLock = takenLock(m_path + kLockSuffix);
}

void WorkingFolder::removeAbandonedTemporaryFolders(const QString &temporaryFolder)
{
    const QString parent = temporaryFolder.isEmpty() ? QDir::tempPath() : temporaryFolder;
    QDirIterator entries(parent, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo lockInfo = entries.fileInfo();
        if (lockInfo.isSymLink() || !isTemporaryFolderLock(lockInfo.fileName()) || lockInfo.ownerId() != ::geteuid())
            continue;
        const std::unique_ptr<QLockFile> lock = takenLock(lockInfo.filePath());
        if (!lock)
            continue; // its instance is running
        const QString folder = lockInfo.filePath().chopped(kLockSuffix.size());
        const QFileInfo folderInfo(folder);
        // Only a real folder of this user is emptied and removed; a link stays.
        if (folderInfo.isDir() && !folderInfo.isSymLink() && folderInfo.ownerId() == ::geteuid())
            removeEntry(folderInfo);
        // The lock goes with its folder as the lock is released.
    }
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
