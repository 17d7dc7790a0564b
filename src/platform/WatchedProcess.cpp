#include "platform/WatchedProcess.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace vellora::platform {

namespace {

// How often the end is looked for where the system gives no process descriptor.
constexpr int kPollInterval = 200;

} // namespace

WatchedProcess *WatchedProcess::start(const QString &program, const QStringList &arguments, QObject *parent,
                                      QString *errorText)
{
    std::vector<QByteArray> encoded{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    argv.reserve(encoded.size() + 1);
    for (QByteArray &bytes : encoded)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The child starts with every signal handled the default way and none blocked,
    // whatever this process ignores or this thread blocks.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        if (errorText)
            *errorText = qt_error_string(error);
        return nullptr;
    }
    return new WatchedProcess(pid, parent);
}

WatchedProcess::WatchedProcess(pid_t pid, QObject *parent) : QObject(parent), m_pid(pid)
{
    // A process descriptor turns readable when the process ends: no polling, no signal
    // handler shared with the libraries that start processes of their own.
    m_pidDescriptor = int(::syscall(SYS_pidfd_open, pid, 0));
    if (m_pidDescriptor >= 0) {
        m_notifier = new QSocketNotifier(m_pidDescriptor, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &WatchedProcess::check);
    } else {
        m_poll = new QTimer(this);
        connect(m_poll, &QTimer::timeout, this, &WatchedProcess::check);
        m_poll->start(kPollInterval);
    }
}

WatchedProcess::~WatchedProcess()
{
    delete m_notifier;
    if (m_pidDescriptor >= 0)
        ::close(m_pidDescriptor);
}

void WatchedProcess::check()
{
    int status = 0;
    const pid_t result = ::waitpid(m_pid, &status, WNOHANG);
    if (result == 0 || (result < 0 && errno == EINTR))
        return; // still running
    if (m_notifier)
        m_notifier->setEnabled(false);
    if (m_poll)
        m_poll->stop();
    // Reaped by somebody else (result < 0): how it ended is not known, so not a success.
    Q_EMIT ended(result == m_pid && WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace vellora::platform
