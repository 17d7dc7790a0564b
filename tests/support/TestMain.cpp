// The one main of every test program: starts the libraries once, runs offscreen and
// keeps settings, data, cache and runtime files in folders of this process alone, so
// that test programs run side by side never share a settings file.
#include "platform/LibraryInit.h"

#ifdef VELLORA_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own test mode would put every process's files under one shared
    // folder in the home directory, so the XDG variables point here instead.
    QTemporaryDir privateRoot;
    if (!privateRoot.isValid()) {
        fprintf(stderr, "No private folder for the test's files: %s\n", qPrintable(privateRoot.errorString()));
        return 1;
    }
    const std::pair<const char *, const char *> folders[] = {{"XDG_CONFIG_HOME", "config"},
                                                             {"XDG_DATA_HOME", "data"},
                                                             {"XDG_CACHE_HOME", "cache"},
                                                             {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto &[variable, folder] : folders) {
        const QString path = privateRoot.filePath(QString::fromLatin1(folder));
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(variable, QFile::encodeName(path));
    }

    vellora::platform::initLibraries(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);

    TestApplication app(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("Vellora Pro Tests"));
    TestApplication::setOrganizationName(QStringLiteral("Vellora"));

    return RUN_ALL_TESTS();
}
