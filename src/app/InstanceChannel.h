#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <mutex>

namespace vellora::app {

class InstanceListener;

// One running instance per user and display: a later launch hands the files it was given
// to the running one and ends.
//
// The channel is a local socket in a folder only the user can reach, named after the
// display the launch shows on; a lock file beside it tells which process is the instance.
// The instance answers on a thread of its own, so a launch is answered while the
// interface is busy (opening a large document, say); the files wait for the interface.
// A hand-off is done in four steps: the launch sends its files, the instance offers to
// take them, the launch commits, and the instance confirms that it took them. A launch
// commits only while it is still waiting, so a launch that gave up (and opens its files
// itself) never has them opened by the instance as well; and a launch ends only once
// the instance confirmed, so files the instance did not take are never lost.
//
// Taken files are the instance's to open: they wait in the channel until delivered
// (launchRequested). An instance that is about to quit stops taking hand-offs first
// (later launches then find nobody listening and wait for it to end), and gets what it
// took but had not yet delivered, so that the quit can give way to it.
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
    // (none when no private folder can hold it: then every launch runs on its own).
    explicit InstanceChannel(const QString &name = QString(), QObject *parent = nullptr);
    ~InstanceChannel() override;

    // The folder for a socket named `socketFile`, which only this user can reach: the
    // runtime folder when it is the user's own, closed to others and short enough for
    // the socket's path (a local socket's path has a small limit), else a folder made for
    // the user under the temporary folder (mode 0700, its owner and mode checked, never a
    // link). Empty when neither can be had. A runtime folder passed over is reported on
    // stderr with what serves instead; a temporary folder refused, with its reason.
    static QString privateFolder(const QString &socketFile = QString());
    // The folder, and in it a name for the display this launch shows on.
    static QString defaultName();
    // The display a launch on the Qt platform given shows its window on, as it goes into
    // the name: launches on other displays (or sessions with displays of their own) each
    // have an instance of their own.
    static QString displayKey(const QString &platform);
    QString name() const { return m_name; }

    // A launch: hands the paths (made absolute here) to the running instance and answers
    // true when it took them; otherwise answers false, and this launch becomes the
    // instance that listens, unless a live instance holds the name (and did not answer
    // in time). When it cannot listen, it says so on stderr and lets go of the name, so
    // that later launches do not wait for an instance that never answers.
    bool handOffOrListen(const QStringList &paths);
    bool isListening() const;

    // The instance is about to quit: from now on later launches find nobody listening.
    // Hand-offs taken before and not yet delivered are delivered now (launchRequested);
    // answers how many there were, so that the quit can give way to them.
    int stopTakingHandOffs();
    // The quit was cancelled: later launches are taken again.
    void resumeTakingHandOffs();

Q_SIGNALS:
    // A later launch handed these absolute paths over (possibly none: it only wants the
    // window to come forward).
    void launchRequested(const QStringList &paths);

private:
    friend class InstanceListener;
    enum class HandOff {
        Taken,    // the instance has the files
        NoAnswer, // nobody listens, or the instance turned them away: try again or take over
        Refused,  // an instance listens but did not take them in time
    };
    bool takeInstanceLock();
    HandOff handOff(const QStringList &paths, int timeoutMs);
    bool listen();
    // On the listener's thread: true when the paths are taken (they wait for delivery).
    bool take(const QStringList &paths);
    void deliver();

    QString m_name;
    int m_lockFile = -1;
    QThread m_thread;
    InstanceListener *m_listener = nullptr;
    std::mutex m_takenMutex;
    bool m_taking = false;      // guarded by m_takenMutex
    QList<QStringList> m_taken; // guarded by m_takenMutex: taken, not yet delivered
};

} // namespace vellora::app
