#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class QSocketNotifier;
class QTimer;

namespace vellora::platform {

// A program run as a child process whose end is told without anybody waiting on it:
// ended() comes on the thread that started it once the process has ended. A watcher
// destroyed before then leaves the process running, untouched (it may hold an
// application the user is working in).
class WatchedProcess final : public QObject
{
    Q_OBJECT

public:
    // Starts `program` (a path) with `arguments`, its standard input from /dev/null and
    // its output the caller's. Null, with the system's reason, when it cannot be started.
    static WatchedProcess *start(const QString &program, const QStringList &arguments, QObject *parent = nullptr,
                                 QString *errorText = nullptr);
    ~WatchedProcess() override;

Q_SIGNALS:
    // The process has ended: `succeeded` when it exited with status 0.
    void ended(bool succeeded);

private:
    WatchedProcess(pid_t pid, QObject *parent);
    void check();

    pid_t m_pid;
    int m_pidDescriptor = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_poll = nullptr; // where the system has no process descriptors
};

} // namespace vellora::platform
