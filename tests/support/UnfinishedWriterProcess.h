#pragma once

// The program tests/support/UnfinishedWriter.cpp run as a child: a write that another
// instance has under way, or leaves behind when it is killed.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace vellora::testing {

class UnfinishedWriterProcess
{
public:
    // `temporaryFolder` non-empty: the child's temporary folder (TMPDIR).
    // The child is started by posix_spawn, never by a fork of this process, whose
    // threads (the export's, Qt's, libvips') hold locks a forked copy could not get back.
    explicit UnfinishedWriterProcess(const QStringList &arguments, const QString &temporaryFolder = QString())
    {
        std::vector<QByteArray> words{QByteArrayLiteral(UNFINISHED_WRITER)};
        for (const QString &argument : arguments)
            words.push_back(QFile::encodeName(argument));
        std::vector<QByteArray> variables;
        for (char **variable = environ; *variable; ++variable) {
            if (temporaryFolder.isEmpty() || std::strncmp(*variable, "TMPDIR=", 7) != 0)
                variables.emplace_back(*variable);
        }
        if (!temporaryFolder.isEmpty())
            variables.push_back("TMPDIR=" + QFile::encodeName(temporaryFolder));

        int output[2];
        if (::pipe2(output, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        const std::vector<char *> argv = pointers(words);
        const std::vector<char *> envp = pointers(variables);
        if (::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        if (m_pid > 0) {
            const QByteArray line = readLine(output[0], 60000).trimmed();
            if (line.startsWith("writing "))
                m_writtenPath = QString::fromLocal8Bit(line.mid(8));
        }
        ::close(output[0]);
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
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR)
            continue;
        m_pid = -1;
    }

private:
    static std::vector<char *> pointers(std::vector<QByteArray> &strings)
    {
        std::vector<char *> list;
        for (QByteArray &string : strings)
            list.push_back(string.data());
        list.push_back(nullptr);
        return list;
    }

    // The child's first line, or what came before it ended or `timeoutMs` passed.
    static QByteArray readLine(int fd, int timeoutMs)
    {
        QByteArray line;
        while (!line.contains('\n')) {
            pollfd ready{fd, POLLIN, 0};
            const int polled = ::poll(&ready, 1, timeoutMs);
            if (polled < 0 && errno == EINTR)
                continue;
            char buffer[256];
            const ssize_t got = polled > 0 ? ::read(fd, buffer, sizeof buffer) : 0;
            if (got <= 0)
                break;
            line.append(buffer, qsizetype(got));
        }
        return line.left(line.indexOf('\n'));
    }

    pid_t m_pid = -1;
    QString m_writtenPath;
};

} // namespace vellora::testing
