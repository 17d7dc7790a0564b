#include "platform/ReplacingFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellora::platform {

namespace {

// Tries before giving up on finding a free temporary name (a clash is most unlikely).
constexpr int kNameAttempts = 16;

bool entryExists(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// The names of temporary files, and nothing a person would name a file.
const QRegularExpression &temporaryName()
{
    static const QRegularExpression name(QStringLiteral("^\\.[0-9a-f]{16}\\.part$"));
    return name;
}

// Removes the temporary file at `path` unless a writer holds it: a regular file only,
// never through a link.
void removeIfAbandoned(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return;
    struct stat status;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        ::unlink(name.constData());
    ::close(descriptor);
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
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString candidate = folder.filePath(
            QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        setFileName(candidate);
        // NewOnly: made anew, never opened through a link or over another file.
        if (QFile::open(mode | NewOnly)) {
            m_temporaryPath = candidate;
            // Held until the file is renamed or dropped: a later start of the program
            // removes only temporary files that no writer holds.
            ::flock(handle(), LOCK_EX | LOCK_NB);
            break;
        }
        if (!entryExists(candidate))
            return false; // the folder cannot take the file: QFile's reason stands
    }
    if (m_temporaryPath.isEmpty())
        return false;
    // A replaced file keeps its permissions, as it would when written over; a link at
    // the final path says nothing about them.
    struct stat previous;
    if (::lstat(QFile::encodeName(m_finalPath).constData(), &previous) == 0 && S_ISREG(previous.st_mode))
        ::fchmod(handle(), previous.st_mode & 07777);
    return true;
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
    return true;
}

void ReplacingFile::removeAbandoned(const QString &folder)
{
    if (folder.isEmpty())
        return;
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        if (temporaryName().match(entries.fileName()).hasMatch())
            removeIfAbandoned(entries.filePath());
    }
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
    if (isOpen())
        close();
    if (!m_temporaryPath.isEmpty()) {
        QFile::remove(m_temporaryPath);
        m_temporaryPath.clear();
    }
}

} // namespace vellora::platform
