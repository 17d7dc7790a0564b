#include "app/CompositionRoot.h"
#include "app/InstanceChannel.h"
#include "platform/LibraryInit.h"

#include <QApplication>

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

    vellora::app::CompositionRoot root;
    QObject::connect(&channel, &vellora::app::InstanceChannel::launchRequested, &root.mainWindow(),
                     [&root](const QStringList &paths) { root.openFiles(paths); });
    root.mainWindow().show();
    root.finishStartup();
    if (!files.isEmpty())
        root.openFiles(files);
    return app.exec();
}
