#include "app/InstanceChannel.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace vellora::app {

namespace {

constexpr quint32 kMagic = 0x564c4f31; // "VLO1"
constexpr int kTimeoutMs = 2000;
constexpr char kAccepted = 'A';

} // namespace

InstanceChannel::InstanceChannel(const QString &name, QObject *parent)
    : QObject(parent), m_name(name.isEmpty() ? defaultName() : name)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
            readRequest(socket);
        }
    });
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::defaultName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(QStringLiteral("vellora-pro.instance"));
    return QStringLiteral("vellora-pro-%1.instance").arg(::getuid());
}

bool InstanceChannel::handOffOrListen(const QStringList &paths)
{
    if (handOff(paths))
        return true;
    listen();
    return false;
}

bool InstanceChannel::handOff(const QStringList &paths)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kTimeoutMs))
        return false;

    // The paths as UTF-8, each ended by a NUL (which no path holds), behind the magic
    // number and the payload's length.
    QByteArray payload;
    for (const QString &path : paths)
        payload += QFileInfo(path).absoluteFilePath().toUtf8() + '\0';
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << kMagic << quint32(payload.size());
    message += payload;

    socket.write(message);
    if (!socket.waitForBytesWritten(kTimeoutMs))
        return false;
    // Only an instance that answered has the files; otherwise this launch opens them.
    if (!socket.waitForReadyRead(kTimeoutMs))
        return false;
    return socket.read(1) == QByteArray(1, kAccepted);
}

bool InstanceChannel::listen()
{
    if (m_server.listen(m_name))
        return true;
    // A socket left by an instance that ended without closing it answers nobody.
    if (m_server.serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(m_name);
        return m_server.listen(m_name);
    }
    return false;
}

void InstanceChannel::readRequest(QLocalSocket *socket)
{
    if (socket->property("handled").toBool() || socket->bytesAvailable() < 8)
        return;
    QDataStream header(socket->peek(8));
    quint32 magic = 0;
    quint32 size = 0;
    header >> magic >> size;
    if (magic != kMagic || qint64(size) > kMaximumMessageBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 8 + qint64(size))
        return; // the rest has not arrived yet
    socket->read(8);
    const QByteArray payload = socket->read(size);
    socket->setProperty("handled", true);

    QStringList paths;
    for (const QByteArray &path : payload.split('\0')) {
        if (!path.isEmpty())
            paths.append(QString::fromUtf8(path));
    }
    socket->write(QByteArray(1, kAccepted));
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT launchRequested(paths);
}

} // namespace vellora::app
