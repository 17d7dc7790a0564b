#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

namespace vellora::app {

// One running instance per user: a later launch hands the files it was given to the
// running one and ends. The channel is a local socket in the user's runtime folder (a
// per-user name in the temporary folder where there is none). Main thread only.
class InstanceChannel final : public QObject
{
    Q_OBJECT
public:
    // Bounds of one hand-off, so that a stray client cannot make the instance hoard memory.
    static constexpr qint64 kMaximumMessageBytes = qint64(4) << 20;

    // `name` empty: the application's per-user name.
    explicit InstanceChannel(const QString &name = QString(), QObject *parent = nullptr);
    ~InstanceChannel() override;

    static QString defaultName();
    QString name() const { return m_name; }

    // A launch: hands the paths (made absolute here) to a running instance and answers
    // true when one took them; otherwise this launch becomes the instance that listens
    // and answers false.
    bool handOffOrListen(const QStringList &paths);
    bool isListening() const { return m_server.isListening(); }

Q_SIGNALS:
    // A later launch handed these absolute paths over (possibly none: it only wants the
    // window to come forward).
    void launchRequested(const QStringList &paths);

private:
    bool handOff(const QStringList &paths);
    bool listen();
    void readRequest(class QLocalSocket *socket);

    QString m_name;
    QLocalServer m_server;
};

} // namespace vellora::app
