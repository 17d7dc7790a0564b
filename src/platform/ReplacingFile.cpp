#include "platform/ReplacingFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vellora::platform {

namespace {

// Tries before giving up on finding a free temporary name (a clash is most unlikely).
constexpr int kNameAttempts = 16;
// A folder written into again and again is looked through for abandoned temporary files
// at most this often.
constexpr auto kSweepInterval = std::chrono::seconds(10);

bool entryExists(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// The names of temporary files (".", 16 lower-case hexadecimal digits, ".part"), and
// nothing a person would name a file.
bool isTemporaryName(const char *name)
{
    constexpr std::size_t kDigits = 16;
    constexpr std::string_view kSuffix = ".part";
    const std::string_view text(name);
    if (text.size() != 1 + kDigits + kSuffix.size() || text.front() != '.' || !text.ends_with(kSuffix))
        return false;
    return std::all_of(text.begin() + 1, text.begin() + 1 + kDigits,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the entry `name` of the open folder `folder` when it is a temporary file of
// this user that no writer holds: a regular file only, never through a link.
void removeIfAbandoned(int folder, const char *name)
{
    struct stat listed;
    if (::fstatat(folder, name, &listed, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(listed.st_mode)
        || listed.st_uid != ::geteuid())
        return;
    const int descriptor = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return;
    struct stat opened;
    // Held by its writer, it is being written; the entry must still be the file locked.
    if (::fstat(descriptor, &opened) == 0 && sameFile(opened, listed) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0
        && ::fstatat(folder, name, &listed, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, listed))
        ::unlinkat(folder, name, 0);
    ::close(descriptor);
}

// Removes the abandoned temporary files of the open folder `folder`.
void removeAbandonedIn(int folder)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR *entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return;
    }
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(entries)) {
        if (isTemporaryName(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    ::closedir(entries);
    for (const std::string &name : names)
        removeIfAbandoned(folder, name.c_str());
}

// Whether the open folder `folder` at `path` is due to be looked through: not looked
// through in this process within the interval. Marks it as looked through.
bool sweepDue(int folder, const QString &path)
{
    struct stat status;
    if (::fstat(folder, &status) != 0)
        return false;
    // By path too: a folder made anew may have the number of one removed before.
    const QString key = QStringLiteral("%1:%2:%3").arg(status.st_dev).arg(status.st_ino).arg(path);
    static std::mutex mutex;
    static std::map<QString, std::chrono::steady_clock::time_point> lastSweeps;
    const std::lock_guard lock(mutex);
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(lastSweeps, [now](const auto &sweep) { return now - sweep.second >= kSweepInterval; });
    return lastSweeps.emplace(key, now).second;
}

int openFolder(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

ReplacingFile::ReplacingFile(const QString &finalPath) : m_finalPath(finalPath) {}

ReplacingFile::~ReplacingFile()
{
    removeTemporary();
}

bool ReplacingFile::open(OpenMode mode)
{
    if (isOpen() || (mode & ~OpenMode(Unbuffered)) != OpenMode(WriteOnly)) {
        setErrorString(QStringLiteral("A replacing file is opened once, for writing."));
        return false;
    }
    const QDir folder = QFileInfo(m_finalPath).dir();
    // What writers that ended before their commit (a program killed) left in the folder
    // goes, as at start-up, whichever folder it is.
    int folderDescriptor = openFolder(folder.path());
    if (folderDescriptor >= 0 && sweepDue(folderDescriptor, folder.path()))
        removeAbandonedIn(folderDescriptor);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString candidate = folder.filePath(
            QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        setFileName(candidate);
        // NewOnly: made anew, never opened through a link or over another file.
        if (QFile::open(mode | NewOnly)) {
            if (holdTemporary()) {
                m_temporaryPath = candidate;
                break;
            }
            close(); // taken for abandoned by a clean-up before it was held: it removes it
            continue;
        }
        if (!entryExists(candidate))
            break; // the folder cannot take the file: QFile's reason stands
    }
    if (m_temporaryPath.isEmpty()) {
        if (folderDescriptor >= 0)
            ::close(folderDescriptor);
        return false;
    }
    // The temporary file is removed from the folder it was made in, even when a link
    // takes that folder's place meanwhile.
    struct stat made;
    struct stat listed;
    if (folderDescriptor >= 0
        && (::fstat(handle(), &made) != 0
            || ::fstatat(folderDescriptor, QFile::encodeName(QFileInfo(m_temporaryPath).fileName()).constData(),
                         &listed, AT_SYMLINK_NOFOLLOW)
                   != 0
            || !sameFile(made, listed))) {
        ::close(folderDescriptor);
        folderDescriptor = -1;
    }
    m_folder = folderDescriptor;
    // A replaced file keeps its permissions, as it would when written over; a link at
    // the final path says nothing about them.
    struct stat previous;
    if (::lstat(QFile::encodeName(m_finalPath).constData(), &previous) == 0 && S_ISREG(previous.st_mode))
        ::fchmod(handle(), previous.st_mode & 07777);
    return true;
}

bool ReplacingFile::holdTemporary()
{
    // Held until the file is renamed or dropped: clean-ups remove only temporary files
    // that no writer holds. One that took the file between its making and this lock
    // removes it.
    if (::flock(handle(), LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK; // a file system without locks: written unheld
    struct stat status;
    return ::fstat(handle(), &status) != 0 || status.st_nlink > 0;
}

bool ReplacingFile::commit()
{
    if (!isOpen() || m_temporaryPath.isEmpty()) {
        setErrorString(QStringLiteral("The file is not open."));
        return false;
    }
    if (!flush()) {
        const QString reason = errorString();
        removeTemporary();
        setErrorString(reason);
        return false;
    }
    if (::fsync(handle()) != 0)
        return fail(errno);
    // Renamed while still held, so that no start-up clean-up takes it meanwhile. rename()
    // replaces the entry at the final path, a link included, never its target.
    if (::rename(QFile::encodeName(m_temporaryPath).constData(), QFile::encodeName(m_finalPath).constData()) != 0)
        return fail(errno);
    m_temporaryPath.clear();
    close();
    closeFolder();
    return true;
}

void ReplacingFile::removeAbandoned(const QString &folder)
{
    if (folder.isEmpty())
        return;
    const int descriptor = openFolder(folder);
    if (descriptor < 0)
        return;
    sweepDue(descriptor, folder); // a write into it soon after need not look again
    removeAbandonedIn(descriptor);
    ::close(descriptor);
}

void ReplacingFile::cancelWriting()
{
    removeTemporary();
}

bool ReplacingFile::fail(int error)
{
    removeTemporary();
    setErrorString(qt_error_string(error));
    return false;
}

void ReplacingFile::removeTemporary()
{
    if (!m_temporaryPath.isEmpty()) {
        if (m_folder >= 0)
            ::unlinkat(m_folder, QFile::encodeName(QFileInfo(m_temporaryPath).fileName()).constData(), 0);
        else
            QFile::remove(m_temporaryPath);
        m_temporaryPath.clear();
    }
    if (isOpen())
        close();
    closeFolder();
}

void ReplacingFile::closeFolder()
{
    if (m_folder >= 0)
        ::close(m_folder);
    m_folder = -1;
}

} // namespace vellora::platform
