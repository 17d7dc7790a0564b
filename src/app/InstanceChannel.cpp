#include "app/InstanceChannel.h"

#include "platform/ThreadHandOff.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vellora::app {

namespace {

// "VLO3": the launch commits after the offer and waits for the instance to confirm.
// (Launches and instances of the earlier forms are turned away.)
constexpr quint32 kMagic = 0x564c4f33;
constexpr char kOffered = 'A';
constexpr char kCommitted = 'C';
constexpr char kTaken = 'T';
constexpr int kHeaderBytes = 8;
// A client that has not sent a whole request by then is dropped (it was never answered).
constexpr int kRequestTimeoutMs = 10000;
// Launches being answered at once; more are turned away (they open their files themselves).
constexpr int kMaximumClients = 16;

// Why a folder cannot hold the socket: not there, not a folder, a link (followed only
// where asked: the runtime folder the session names, never a folder made here), not this
// user's, or open to others. Empty when it is this user's alone.
QByteArray folderRefusal(const QByteArray &path, bool followLink)
{
    struct stat status
    {};
    if ((followLink ? ::stat(path.constData(), &status) : ::lstat(path.constData(), &status)) != 0)
        return QByteArray("it cannot be reached: ") + ::strerror(errno);
    if (S_ISLNK(status.st_mode))
        return "it is a link";
    if (!S_ISDIR(status.st_mode))
        return "it is not a folder";
    if (status.st_uid != ::geteuid())
        return "it belongs to another user";
    if ((status.st_mode & 077) != 0)
        return "it is open to others";
    return {};
}

// A local socket's path, with its ending NUL, must fit the address.
bool fitsSocketAddress(const QByteArray &folder, const QString &socketFile)
{
    const QByteArray path = folder + '/' + QFile::encodeName(socketFile);
    return size_t(path.size()) < sizeof(sockaddr_un{}.sun_path);
}

} // namespace

QString InstanceChannel::displayKey(const QString &platform)
{
    QString display;
    if (platform == QLatin1String("xcb")) {
        display = qEnvironmentVariable("DISPLAY");
        // ":0" and ":0.0" name one display.
        const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
        const qsizetype dot = display.indexOf(QLatin1Char('.'), colon + 1);
        if (colon >= 0 && dot > colon)
            display.truncate(dot);
    } else if (platform.startsWith(QLatin1String("wayland"))) {
        display = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    }
    const QString key = display.isEmpty() ? platform : platform + QLatin1Char('-') + display;
    return QString::fromLatin1(QUrl::toPercentEncoding(key.isEmpty() ? QStringLiteral("none") : key));
}

// The instance's side, on the channel's thread: reads requests, offers to take them,
// and has the channel take the committed ones, which it delivers on the main thread.
class InstanceListener final : public QObject
{
public:
    // The server is a child, so that it moves to the channel's thread with the listener.
    explicit InstanceListener(InstanceChannel &channel) : m_channel(channel), m_server(this)
    {
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        connect(&m_server, &QLocalServer::newConnection, this, [this] { acceptClients(); });
    }

    bool listen(const QString &name)
    {
        if (m_server.isListening() || m_server.listen(name))
            return true;
        // The lock says no instance runs: what holds the name was left by one that ended.
        if (m_server.serverError() == QAbstractSocket::AddressInUseError) {
            QLocalServer::removeServer(name);
            return m_server.listen(name);
        }
        return false;
    }
    bool isListening() const { return m_server.isListening(); }
    QString errorString() const { return m_server.errorString(); }

    // No later launch reaches this instance any more: the name goes (a launch then finds
    // nobody listening), and launches being answered are turned away.
    void close()
    {
        m_server.close();
        for (QLocalSocket *socket : m_server.findChildren<QLocalSocket *>()) {
            if (socket->property("state").toInt() != int(State::Done))
                refuse(socket);
        }
    }

    ~InstanceListener() override
    {
        // The clients go with the server, and no longer report to this listener.
        for (QLocalSocket *socket : m_server.findChildren<QLocalSocket *>())
            socket->disconnect(this);
    }

private:
    enum class State {
        Reading,
        Offered,
        Done,
    };

    void acceptClients()
    {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            if (m_clients >= kMaximumClients) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            ++m_clients;
            socket->setProperty("state", int(State::Reading));
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
                // A commit that arrived with the end of the connection still counts; a
                // launch that went away before it commits nothing.
                read(socket);
                socket->setProperty("state", int(State::Done));
                --m_clients;
                socket->deleteLater();
            });
            QTimer::singleShot(kRequestTimeoutMs, socket, [socket] {
                if (socket->property("state").toInt() == int(State::Reading))
                    socket->abort();
            });
            read(socket);
        }
    }

    void read(QLocalSocket *socket)
    {
        switch (State(socket->property("state").toInt())) {
        case State::Reading:
            readRequest(socket);
            break;
        case State::Offered:
            readCommit(socket);
            break;
        case State::Done:
            break;
        }
    }

    void readRequest(QLocalSocket *socket)
    {
        if (socket->bytesAvailable() < kHeaderBytes)
            return;
        QDataStream header(socket->peek(kHeaderBytes));
        quint32 magic = 0;
        quint32 size = 0;
        header >> magic >> size;
        if (magic != kMagic || qint64(size) > InstanceChannel::kMaximumMessageBytes) {
            refuse(socket);
            return;
        }
        if (socket->bytesAvailable() < kHeaderBytes + qint64(size))
            return; // the rest has not arrived yet
        socket->read(kHeaderBytes);
        const QByteArray payload = socket->read(size);
        QStringList paths;
        for (const QByteArray &path : payload.split('\0')) {
            if (!path.isEmpty())
                paths.append(QString::fromUtf8(path));
        }
        socket->setProperty("paths", paths);
        socket->setProperty("state", int(State::Offered));
        socket->write(&kOffered, 1);
        socket->flush();
        readCommit(socket); // in case it came along already
    }

    void readCommit(QLocalSocket *socket)
    {
        if (socket->bytesAvailable() < 1)
            return;
        char answer = 0;
        socket->getChar(&answer);
        if (answer != kCommitted) {
            refuse(socket);
            return;
        }
        // Turned away once the instance has begun to quit: the launch, which sees the
        // connection end unconfirmed, tries again.
        if (!m_channel.take(socket->property("paths").toStringList())) {
            refuse(socket);
            return;
        }
        socket->setProperty("state", int(State::Done));
        socket->write(&kTaken, 1);
        socket->flush();
        socket->disconnectFromServer();
        // The channel outlives this thread (it joins it before it goes).
        InstanceChannel *channel = &m_channel;
        platform::postToThread(channel, [channel] { channel->deliver(); });
    }

    static void refuse(QLocalSocket *socket)
    {
        socket->setProperty("state", int(State::Done));
        socket->abort();
    }

    InstanceChannel &m_channel;
    QLocalServer m_server;
    int m_clients = 0;
};

InstanceChannel::InstanceChannel(const QString &name, QObject *parent)
    : QObject(parent), m_name(name.isEmpty() ? defaultName() : name)
{
    m_thread.setObjectName(QStringLiteral("instance channel"));
}

InstanceChannel::~InstanceChannel()
{
    {
        const std::lock_guard lock(m_takenMutex);
        m_taking = false;
    }
    if (m_listener) {
        // The server and its sockets are closed on their own thread.
        InstanceListener *listener = m_listener;
        platform::runOnThreadAndWait(listener, [listener] { delete listener; });
        m_listener = nullptr;
    }
    m_thread.quit();
    m_thread.wait();
    if (m_lockFile >= 0)
        ::close(m_lockFile);
}

QString InstanceChannel::privateFolder(const QString &socketFile)
{
    // What was wrong with the runtime folder, said together with what serves instead.
    QByteArray passedOver;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QByteArray refusal = folderRefusal(runtime, true);
        if (refusal.isEmpty() && fitsSocketAddress(runtime, socketFile))
            return QFile::decodeName(runtime);
        passedOver = refusal.isEmpty()
                         ? "the runtime folder's path is too long for the socket later launches reach this instance "
                           "through ("
                               + runtime + ")"
                         : "the runtime folder (" + runtime
                               + ") is not used for the socket later launches reach "
                                 "this instance through: "
                               + refusal;
    }
    const QByteArray own = QFile::encodeName(QDir::tempPath()) + "/vellora-pro-" + QByteArray::number(::geteuid());
    // Said once with the runtime folder's fault, else in full.
    const QByteArray socket =
        passedOver.isEmpty() ? QByteArray("the socket later launches reach this instance through") : "it";
    QByteArray ownRefusal;
    if (!fitsSocketAddress(own, socketFile)) {
        ownRefusal = "the temporary folder's path is too long for " + socket + " (" + own + ")";
    } else {
        ::mkdir(own.constData(), 0700); // may be there already: checked below either way
        if (const QByteArray refusal = folderRefusal(own, false); !refusal.isEmpty())
            ownRefusal = "the folder in the temporary folder for " + socket + " (" + own + ") is refused: " + refusal;
    }
    if (ownRefusal.isEmpty()) {
        if (!passedOver.isEmpty())
            qWarning("Vellora Pro: %s; the folder %s serves instead.", passedOver.constData(), own.constData());
        return QFile::decodeName(own);
    }
    qWarning("Vellora Pro: %s%s%s; each launch runs on its own.", passedOver.constData(),
             passedOver.isEmpty() ? "" : ", and ", ownRefusal.constData());
    return {};
}

QString InstanceChannel::defaultName()
{
    const QString socketFile =
        QStringLiteral("vellora-pro-%1.instance").arg(displayKey(QGuiApplication::platformName()));
    const QString folder = privateFolder(socketFile);
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(socketFile);
}

bool InstanceChannel::isListening() const
{
    return m_listener && m_listener->isListening();
}

bool InstanceChannel::handOffOrListen(const QStringList &paths)
{
    if (m_name.isEmpty())
        return false;
    const QDeadlineTimer deadline(kHandOffTimeoutMs);
    for (;;) {
        if (takeInstanceLock()) {
            if (!listen()) {
                // Holding the name without answering would keep every later launch waiting.
                ::close(m_lockFile);
                m_lockFile = -1;
            }
            return false;
        }
        switch (handOff(paths, int(std::max<qint64>(1, deadline.remainingTime())))) {
        case HandOff::Taken:
            return true;
        case HandOff::Refused:
            return false;
        case HandOff::NoAnswer:
            // The instance is starting (it holds the lock and is about to listen) or ending
            // (it no longer listens, or turned the files away): it is waited for.
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
            break;
        }
    }
}

bool InstanceChannel::takeInstanceLock()
{
    if (m_lockFile < 0) {
        const QByteArray path = QFile::encodeName(m_name + QStringLiteral(".lock"));
        m_lockFile = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_lockFile < 0)
            return false;
    }
    // Held while this process lives; the system lets go of it when the process ends.
    return ::flock(m_lockFile, LOCK_EX | LOCK_NB) == 0;
}

InstanceChannel::HandOff InstanceChannel::handOff(const QStringList &paths, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return HandOff::NoAnswer;

    // The paths as UTF-8, each ended by a NUL (which no path holds), behind the magic
    // number and the payload's length.
    QByteArray payload;
    for (const QString &path : paths)
        payload += QFileInfo(path).absoluteFilePath().toUtf8() + '\0';
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << kMagic << quint32(payload.size());
    message += payload;

    // The connection ended by the instance (turning the files away, or going) is asked
    // again; one that gives no word in time is given up.
    const auto unanswered = [&socket] {
        return socket.state() == QLocalSocket::ConnectedState ? HandOff::Refused : HandOff::NoAnswer;
    };
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime()))) || deadline.hasExpired())
            return unanswered();
    }
    // Given up before the offer: this launch opens the files, and the instance, which
    // sees the connection end without a commit, opens nothing.
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            return unanswered();
    }
    char answer = 0;
    if (!socket.getChar(&answer) || answer != kOffered)
        return HandOff::Refused;
    socket.write(&kCommitted, 1);
    if (!socket.flush())
        return HandOff::NoAnswer; // the instance is gone: it cannot have read the commit
    // Committed: the instance takes the files unless it has begun to quit, and says which.
    // It answers from its own thread at once; no word even then means it was stopped
    // after reading the commit, and holds the files for when it runs again.
    const QDeadlineTimer confirmation(kHandOffTimeoutMs);
    while (socket.bytesAvailable() < 1 && socket.state() == QLocalSocket::ConnectedState && !confirmation.hasExpired())
        socket.waitForReadyRead(int(std::max<qint64>(1, confirmation.remainingTime())));
    if (socket.bytesAvailable() > 0)
        return socket.getChar(&answer) && answer == kTaken ? HandOff::Taken : HandOff::NoAnswer;
    return socket.state() == QLocalSocket::ConnectedState ? HandOff::Taken : HandOff::NoAnswer;
}

int InstanceChannel::stopTakingHandOffs()
{
    QList<QStringList> waiting;
    {
        const std::lock_guard lock(m_takenMutex);
        m_taking = false;
        waiting = std::exchange(m_taken, {});
    }
    if (InstanceListener *listener = m_listener)
        platform::runOnThreadAndWait(listener, [listener] { listener->close(); });
    for (const QStringList &paths : std::as_const(waiting))
        Q_EMIT launchRequested(paths);
    return int(waiting.size());
}

void InstanceChannel::resumeTakingHandOffs()
{
    // Only an instance that listened listens again (its lock keeps the name its own).
    if (m_listener && m_lockFile >= 0)
        listen();
}

bool InstanceChannel::take(const QStringList &paths)
{
    const std::lock_guard lock(m_takenMutex);
    if (!m_taking)
        return false;
    m_taken.append(paths);
    return true;
}

void InstanceChannel::deliver()
{
    QList<QStringList> taken;
    {
        const std::lock_guard lock(m_takenMutex);
        taken = std::exchange(m_taken, {});
    }
    for (const QStringList &paths : std::as_const(taken))
        Q_EMIT launchRequested(paths);
}

bool InstanceChannel::listen()
{
    if (!m_listener) {
        m_listener = new InstanceListener(*this);
        m_listener->moveToThread(&m_thread);
        m_thread.start();
    }
    {
        const std::lock_guard lock(m_takenMutex);
        m_taking = true;
    }
    bool listening = false;
    InstanceListener *listener = m_listener;
    const QString name = m_name;
    QString error;
    platform::runOnThreadAndWait(listener, [&listening, &error, listener, name] {
        listening = listener->listen(name);
        if (!listening)
            error = listener->errorString();
    });
    if (listening)
        return true;
    {
        const std::lock_guard lock(m_takenMutex);
        m_taking = false;
    }
    qWarning("Vellora Pro: later launches cannot reach this instance (%s: %s); each opens its files on its own.",
             qUtf8Printable(m_name), qUtf8Printable(error));
    return false;
}

} // namespace vellora::app
