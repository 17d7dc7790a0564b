// The one main of every test program: starts the libraries once, runs the
// widgets offscreen and keeps settings and runtime files in private folders.
#include "platform/LibraryInit.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtimeDir;
    if (runtimeDir.isValid())
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());

    vellora::platform::initLibraries(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellora Pro Tests"));
    QApplication::setOrganizationName(QStringLiteral("Vellora"));
    QStandardPaths::setTestModeEnabled(true);

    return RUN_ALL_TESTS();
}
