#include "app/CompositionRoot.h"
#include "app/InstanceChannel.h"
#include "platform/LibraryInit.h"

#include <QApplication>
#include <QThread>

int main(int argc, char *argv[])
{
    vellora::platform::initLibraries(argv[0]);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellora Pro"));
    QApplication::setOrganizationName(QStringLiteral("Vellora"));
    QApplication::setApplicationVersion(QStringLiteral("8.0"));
    QApplication::setDesktopFileName(QStringLiteral("vellora"));
    // Closing the window passes the quit gate, which decides.
    QApplication::setQuitOnLastWindowClosed(false);

    // Every argument is a document to open; a running instance takes them over.
    const QStringList files = QApplication::arguments().mid(1);
    vellora::app::InstanceChannel channel;
    if (channel.handOffOrListen(files))
        return 0;

    // Tests of the hand-off keep the main thread busy this long before each open, as a
    // large document would, and this long once the event loop has ended, as closing many
    // documents would.
    const int busyMs = qEnvironmentVariableIntValue("VELLORA_TEST_BUSY_OPEN_MS");
    const int busyEndMs = qEnvironmentVariableIntValue("VELLORA_TEST_BUSY_END_MS");
    vellora::app::CompositionRoot *ready = nullptr;
    QStringList early; // handed over while the window was being made, or too late
    const auto open = [&ready, busyMs](const QStringList &paths) {
        if (busyMs > 0)
            QThread::msleep(busyMs);
        ready->openFiles(paths);
    };
    QObject::connect(&channel, &vellora::app::InstanceChannel::launchRequested, &channel,
                     [&](const QStringList &paths) {
                         if (ready)
                             open(paths);
                         else
                             early += paths;
                     });

    vellora::app::CompositionRoot root;
    root.setInstanceChannel(&channel);
    root.mainWindow().show();
    root.finishStartup();
    ready = &root;
    if (!files.isEmpty() || !early.isEmpty())
        open(files + std::exchange(early, {}));
    const int status = app.exec();
    ready = nullptr;
    // The quit gate stopped the hand-offs; an end it did not pass (the session's) stops
    // them here. Nothing can open any more.
    channel.stopTakingHandOffs();
    if (!early.isEmpty())
        qWarning("Vellora Pro ended before it could open: %s", qUtf8Printable(early.join(QStringLiteral(", "))));
    if (busyEndMs > 0)
        QThread::msleep(busyEndMs);
    root.setInstanceChannel(nullptr);
    return status;
}
