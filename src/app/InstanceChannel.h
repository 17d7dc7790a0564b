#pragma once

#include <QObject>
#include <QStringList>
#include <QThread>

namespace vellora::app {

class InstanceListener;

// One running instance per user and display: a later launch hands the files it was given
// to the running one and ends.
//
// The channel is a local socket in a folder only the user can reach, named after the
// display the launch shows on; a lock file beside it tells which process is the instance.
// The instance answers on a thread of its own, so a launch is answered while the
// interface is busy (opening a large document, say); the files wait for the interface.
// A hand-off is done in three steps: the launch sends its files, the instance
// acknowledges them, and the launch commits. The instance opens files only once
// committed, and a launch commits only while it is still waiting, so a launch that gave
// up (and opens its files itself) never has them opened by the instance as well.
//
// Thread contract: made, used and destroyed on the main thread; launchRequested is
// emitted there.
class InstanceChannel final : public QObject
{
    Q_OBJECT
public:
    // Bounds of one hand-off, so that a stray client cannot make the instance hoard memory.
    static constexpr qint64 kMaximumMessageBytes = qint64(4) << 20;
    // How long a launch tries to reach the instance and waits for its answer.
    static constexpr int kHandOffTimeoutMs = 5000;

    // `name`: the socket's path; empty: the application's name for this user and display
    // (none when no private folder can be had: then every launch runs on its own).
    explicit InstanceChannel(const QString &name = QString(), QObject *parent = nullptr);
    ~InstanceChannel() override;

    // The folder for the socket, which only this user can reach: the runtime folder when
    // it is the user's own and closed to others, else a folder made for the user under the
    // temporary folder (mode 0700, its owner and mode checked, never a link). Empty when
    // neither can be had.
    static QString privateFolder();
    // The folder, and in it a name for the display this launch shows on.
    static QString defaultName();
    // The display a launch on the Qt platform given shows its window on, as it goes into
    // the name: launches on other displays (or sessions with displays of their own) each
    // have an instance of their own.
    static QString displayKey(const QString &platform);
    QString name() const { return m_name; }

    // A launch: hands the paths (made absolute here) to the running instance and answers
    // true when it took them; otherwise answers false, and this launch becomes the
    // instance that listens, unless a live instance holds the name (and did not answer).
    bool handOffOrListen(const QStringList &paths);
    bool isListening() const;

Q_SIGNALS:
    // A later launch handed these absolute paths over (possibly none: it only wants the
    // window to come forward).
    void launchRequested(const QStringList &paths);

private:
    enum class HandOff {
        Taken,    // the instance has the files
        NoAnswer, // nobody listens (yet): try again or take over
        Refused,  // an instance listens but did not take them in time
    };
    bool takeInstanceLock();
    HandOff handOff(const QStringList &paths, int timeoutMs);
    bool listen();

    QString m_name;
    int m_lockFile = -1;
    QThread m_thread;
    InstanceListener *m_listener = nullptr;
};

} // namespace vellora::app
