/*
 * Fills a file under a temporary name and moves it over the target once it is finished. open()
 * reserves the name, the writer fills it, and commit() or discard() ends the reservation. A
 * non-empty m_writePath marks a reservation as held, and both closing steps test it first.
 */
#include "export/AtomicFileTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellora::exporting {

namespace {

// The process's umask, read without changing it (umask() itself is not thread-safe).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The kernel prints the mask in octal: "Umask: 0022" leaves "0022", read as 022,
                // and commit() then gives the file 0666 & ~022 = 0644.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    return 022;
}

} // namespace

AtomicFileTarget::AtomicFileTarget(QString finalPath) : m_finalPath(std::move(finalPath)) {}

AtomicFileTarget::~AtomicFileTarget()
{
    discard();
}

bool AtomicFileTarget::open()
{
    // A second open() gives up the earlier reservation, so its temporary file is not left behind.
    discard();
    const QFileInfo target(m_finalPath);
    const QString suffix = target.suffix();
    // A short fixed stem, so that a target name near the length limit still has room.
    QString pattern = QStringLiteral(".vellora-partial-XXXXXX");
    if (!suffix.isEmpty())
        pattern += QLatin1Char('.') + suffix;
    QTemporaryFile reservation(target.dir().filePath(pattern));
    // The empty file has to outlive this local object, as it holds the name until the writer opens
    // it.
    reservation.setAutoRemove(false);
    if (!reservation.open()) {
        m_error = reservation.errorString();
        return false;
    }
    m_writePath = reservation.fileName();
    return true;
}

bool AtomicFileTarget::commit()
{
    if (m_writePath.isEmpty()) {
        m_error = QStringLiteral("No file was written");
        return false;
    }
    const QByteArray from = QFile::encodeName(m_writePath);
    const QByteArray to = QFile::encodeName(m_finalPath);
    // The reservation was made private (0600); a finished export reads like any new file.
    chmod(from.constData(), 0666 & ~currentUmask());
    const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
    if (std::rename(from.constData(), to.constData()) != 0) {
        // errno is read before discard(), whose file removal may overwrite it.
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        discard();
        return false;
    }
    m_writePath.clear();
    return true;
}

void AtomicFileTarget::discard()
{
    if (m_writePath.isEmpty())
        return;
    QFile::remove(m_writePath);
    m_writePath.clear();
}

} // namespace vellora::exporting
