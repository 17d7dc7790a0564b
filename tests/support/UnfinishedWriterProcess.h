#pragma once

// The program tests/support/UnfinishedWriter.cpp run as a child: a write that another
// instance has under way, or leaves behind when it is killed.
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <sys/types.h>

namespace vellora::testing {

class UnfinishedWriterProcess
{
public:
    // `temporaryFolder` non-empty: the child's temporary folder (TMPDIR).
    explicit UnfinishedWriterProcess(const QStringList &arguments, const QString &temporaryFolder = QString())
    {
        m_process.setProgram(QStringLiteral(UNFINISHED_WRITER));
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!temporaryFolder.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);
            m_process.setProcessEnvironment(environment);
        }
        m_process.start();
        if (m_process.waitForStarted() && m_process.waitForReadyRead(60000)) {
            const QString line = QString::fromLocal8Bit(m_process.readLine()).trimmed();
            if (line.startsWith(QStringLiteral("writing ")))
                m_writtenPath = line.mid(8);
        }
    }
    ~UnfinishedWriterProcess() { kill(); }
    UnfinishedWriterProcess(const UnfinishedWriterProcess &) = delete;
    UnfinishedWriterProcess &operator=(const UnfinishedWriterProcess &) = delete;

    // The file being written (a temporary file, or the draft in a working folder); empty
    // when the child could not start writing.
    QString writtenPath() const { return m_writtenPath; }
    QString writtenName() const { return QFileInfo(m_writtenPath).fileName(); }

    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
    QString m_writtenPath;
};

} // namespace vellora::testing
