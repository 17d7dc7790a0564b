/*
 * Sends the files as URIs in one asynchronous D-Bus call to the file manager and falls back to
 * opening their folders, either at once when there is no session bus or later when the call fails
 * or times out.
 */
#include "workspace/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace vellora::workspace {

namespace {

void openFoldersOf(const QStringList &paths)
{
    // Remembers the folders already opened: /a/x, /b/y and /a/z open /a and then /b.
    QStringList folders;
    for (const QString &path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!folders.contains(folder)) {
            folders.append(folder);
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        }
    }
}

} // namespace

void showItemsInFileManager(const QStringList &paths)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFoldersOf(paths);
        return;
    }
    QStringList uris;
    for (const QString &path : paths)
        uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // Waits at most 5000 ms for the reply. The watcher has no parent and outlives this function,
    // so the handler holds a copy of the paths and deletes the watcher itself.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [paths](QDBusPendingCallWatcher *done) {
        if (done->isError())
            openFoldersOf(paths);
        done->deleteLater();
    });
}

} // namespace vellora::workspace
