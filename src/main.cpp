#include "app/CompositionRoot.h"
#include "platform/LibraryInit.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    vellora::platform::initLibraries(argv[0]);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellora Pro"));
    QApplication::setOrganizationName(QStringLiteral("Vellora"));
    QApplication::setApplicationVersion(QStringLiteral("8.0"));

    vellora::app::CompositionRoot root;
    root.mainWindow().show();
    root.finishStartup();
    return app.exec();
}
