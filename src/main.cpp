#include "app/DesktopFileOpener.h"
#include "app/MainWindow.h"
#include "app/QtUserInteraction.h"
#include "model/UndoStack.h"
#include "platform/LibraryInit.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    vellora::platform::initLibraries(argv[0]);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellora Pro"));
    QApplication::setOrganizationName(QStringLiteral("Vellora"));
    QApplication::setApplicationVersion(QStringLiteral("8.0"));

    vellora::model::UndoStack undoStack; // the one undo stack, 50 steps deep
    vellora::app::MainWindow window;
    vellora::app::QtUserInteraction userInteraction(&window);
    vellora::app::DesktopFileOpener fileOpener;
    window.show();
    return app.exec();
}
