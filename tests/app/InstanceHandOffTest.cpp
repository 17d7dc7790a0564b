// The real program, twice: a later launch hands its document to the running instance
// while that instance's main thread is busy, and the document opens there only; a
// launch while the instance ends is not taken by it, but opens its document itself; and
// where the runtime folder is too deep for the socket, the launches still meet, unless
// the temporary folder's one is refused as well: then each runs on its own and says so.
#include "model/DocumentFile.h"
#include "model/ModelRoot.h"
#include "model/RecentDocuments.h"
#include "platform/UserDefaults.h"
#include "support/FakeAddPagesSheet.h"
#include "support/FakeDocumentDialogs.h"
#include "support/FakeUserInteraction.h"
#include "support/VirtualScreen.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace vellora;
using namespace vellora::testing;

namespace {

// An empty one-page document as the program writes it.
QString makeDocument(const QString &folder, const QString &name)
{
    vellora::testing::FakeUserInteraction user;
    vellora::testing::FakeDocumentDialogs dialogs;
    vellora::testing::FakeAddPagesSheet addPages;
    model::ModelRoot model(
        std::make_unique<platform::UserDefaults>(QDir(folder).filePath(name + QStringLiteral(".ini"))),
        {&user, &dialogs, &addPages});
    if (!model.appDocuments().createNewAppDocumentSplashScreen({1, 0, false}))
        return {};
    const QString path = QDir(folder).filePath(name + QStringLiteral(".vldoc"));
    QString error;
    return model::writeDocumentFile(path, model.appDocuments().dictionaryForEntireDocument(), &error) ? path
                                                                                                      : QString();
}

TEST(InstanceHandOff, ABusyInstanceOpensTheDocumentOfALaterLaunchWhichEndsAtOnce)
{
    QTemporaryDir home;
    const QString first = makeDocument(home.path(), QStringLiteral("first"));
    const QString second = makeDocument(home.path(), QStringLiteral("second"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());

    // Both launches as one user on one display, each document taking the instance's main
    // thread 4 s: longer than a launch waits for its answer.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VELLORA_TEST_BUSY_OPEN_MS"), QStringLiteral("4000"));
    ASSERT_TRUE(addPrivateFolders(environment, home.path()));
    const QDir runtime(home.filePath(QStringLiteral("XDG_RUNTIME_DIR")));

    QProcess instance;
    ProcessGuard instanceGuard{instance};
    instance.setProcessEnvironment(environment);
    instance.setProcessChannelMode(QProcess::ForwardedChannels);
    instance.start(QStringLiteral(VELLORA_EXECUTABLE), {first});
    ASSERT_TRUE(instance.waitForStarted(10000));
    // The instance listens before it makes its window.
    const QDeadlineTimer listening(60000);
    while (runtime.entryList({QStringLiteral("*.instance")}, QDir::System).isEmpty() && !listening.hasExpired()
           && instance.state() == QProcess::Running)
        QTest::qWait(50);
    ASSERT_FALSE(runtime.entryList({QStringLiteral("*.instance")}, QDir::System).isEmpty())
        << "the instance does not listen";

    QProcess later;
    ProcessGuard laterGuard{later};
    later.setProcessEnvironment(environment);
    later.setProcessChannelMode(QProcess::ForwardedChannels);
    later.start(QStringLiteral(VELLORA_EXECUTABLE), {second});
    ASSERT_TRUE(later.waitForStarted(10000));
    // Handed over, the later launch ends with success and opens nothing itself.
    EXPECT_TRUE(later.waitForFinished(30000)) << "the later launch opened its document itself";
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_EQ(instance.state(), QProcess::Running);

    // The instance opens both documents in turn: the second becomes the newest recent one.
    const QString settings =
        QDir(home.filePath(QStringLiteral("XDG_CONFIG_HOME"))).filePath(QStringLiteral("Vellora/Vellora Pro.conf"));
    QStringList recent;
    const QDeadlineTimer opened(60000);
    while (!opened.hasExpired() && instance.state() == QProcess::Running) {
        recent = model::recentDocuments::recentDocumentPaths(platform::UserDefaults(settings));
        if (recent.size() >= 2)
            break;
        QTest::qWait(100);
    }
    ASSERT_EQ(recent.size(), 2) << "the instance did not open both documents";
    EXPECT_EQ(QFileInfo(recent.at(0)).canonicalFilePath(), QFileInfo(second).canonicalFilePath());
    EXPECT_EQ(QFileInfo(recent.at(1)).canonicalFilePath(), QFileInfo(first).canonicalFilePath());
}

// The recent documents the program wrote, newest first.
QStringList recentDocuments(const QTemporaryDir &home)
{
    const QString settings =
        QDir(home.filePath(QStringLiteral("XDG_CONFIG_HOME"))).filePath(QStringLiteral("Vellora/Vellora Pro.conf"));
    return model::recentDocuments::recentDocumentPaths(platform::UserDefaults(settings));
}

bool sameFile(const QString &a, const QString &b)
{
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

TEST(InstanceHandOff, ALaunchWhileTheInstanceEndsOpensItsDocumentItself)
{
    // Ending is reached through the quit gate by Ctrl+Q, which needs a window system.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
#ifndef VELLORA_HAVE_XCB
    FAIL() << "Xvfb is installed, but the tests were built without xcb (libxcb1-dev)";
#else
    QProcess server;
    ProcessGuard serverGuard{server};
    QString error;
    const QByteArray display = startXvfb(server, xvfb, QSize(1366, 768), &error);
    ASSERT_FALSE(display.isEmpty()) << error.toStdString();
    XConnection x(display);
    ASSERT_TRUE(x.ok()) << "no connection to the X server on " << display.toStdString();

    QTemporaryDir home;
    const QString first = makeDocument(home.path(), QStringLiteral("first"));
    const QString second = makeDocument(home.path(), QStringLiteral("second"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    addProgramLeakSuppressions(environment);
    ASSERT_TRUE(addPrivateFolders(environment, home.path()));

    // Once its event loop has ended, the instance takes 5 s to go, as one closing many
    // documents would: a later launch reaches it then.
    QProcess instance;
    ProcessGuard instanceGuard{instance};
    QProcessEnvironment ending = environment;
    ending.insert(QStringLiteral("VELLORA_TEST_BUSY_END_MS"), QStringLiteral("5000"));
    instance.setProcessEnvironment(ending);
    instance.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    instance.start(QStringLiteral(VELLORA_EXECUTABLE), {first});
    ASSERT_TRUE(instance.waitForStarted(10000));
    xcb_window_t window = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            window = x.findWindow(QStringLiteral("first"));
            return window != 0 || instance.state() != QProcess::Running;
        },
        60000));
    ASSERT_NE(window, 0u) << "no window titled after the first document";

    // Ctrl+Q, sent again until it lands; the window goes as the quit passes its gate.
    constexpr xcb_keysym_t kLetterQ = 0x71;
    ASSERT_TRUE(waitFor(
        [&] {
            if (!x.findWindow(QStringLiteral("first")))
                return true;
            x.sendKey(window, kLetterQ, XCB_MOD_MASK_CONTROL);
            return false;
        },
        30000))
        << "the instance did not quit";
    ASSERT_EQ(instance.state(), QProcess::Running) << "the instance ended before the later launch";

    QProcess later;
    ProcessGuard laterGuard{later};
    later.setProcessEnvironment(environment);
    later.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    later.start(QStringLiteral(VELLORA_EXECUTABLE), {second});
    ASSERT_TRUE(later.waitForStarted(10000));

    // The ending instance cannot open the document any more, so it does not take it: the
    // later launch opens it in a window of its own, once the instance has gone or has
    // kept it waiting long enough.
    ASSERT_TRUE(waitFor(
        [&] { return x.findWindow(QStringLiteral("second")) != 0 || later.state() != QProcess::Running; }, 60000));
    EXPECT_EQ(later.state(), QProcess::Running) << "the later launch ended, its document open nowhere";
    EXPECT_NE(x.findWindow(QStringLiteral("second")), 0u);
    EXPECT_TRUE(instance.state() == QProcess::NotRunning || instance.waitForFinished(30000));
    EXPECT_EQ(instance.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(instance.exitCode(), 0);
#endif
}

TEST(InstanceHandOff, WhereTheRuntimeFolderIsTooDeepForTheSocketTwoLaunchesShareOneInstanceAndSaySo)
{
    QTemporaryDir home;
    const QString document = makeDocument(home.path(), QStringLiteral("shared"));
    ASSERT_FALSE(document.isEmpty());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ASSERT_TRUE(addPrivateFolders(environment, home.path()));
    // A private runtime folder whose path leaves no room for a socket's, and a temporary
    // folder of the test's own.
    const QString deep = home.filePath(QStringLiteral("run/") + QString(110, QLatin1Char('r')));
    const QString temporary = home.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(deep) && QDir().mkpath(temporary));
    ASSERT_TRUE(QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), deep);
    environment.insert(QStringLiteral("TMPDIR"), temporary);

    QProcess instance;
    ProcessGuard instanceGuard{instance};
    instance.setProcessEnvironment(environment);
    instance.start(QStringLiteral(VELLORA_EXECUTABLE), {document});
    ASSERT_TRUE(instance.waitForStarted(10000));
    ASSERT_TRUE(waitFor(
        [&] {
            const QStringList recent = recentDocuments(home);
            return (!recent.isEmpty() && sameFile(recent.first(), document)) || instance.state() != QProcess::Running;
        },
        60000))
        << "the instance did not open the document";
    ASSERT_EQ(instance.state(), QProcess::Running);

    // The later launch hands the same document over and ends, rather than opening it too.
    QProcess later;
    ProcessGuard laterGuard{later};
    later.setProcessEnvironment(environment);
    later.start(QStringLiteral(VELLORA_EXECUTABLE), {document});
    ASSERT_TRUE(later.waitForStarted(10000));
    EXPECT_TRUE(later.waitForFinished(30000)) << "the later launch opened the document itself";
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_EQ(instance.state(), QProcess::Running);

    // Both said why they met elsewhere.
    const QString laterSaid = QString::fromUtf8(later.readAllStandardError());
    const QString instanceSaid = QString::fromUtf8(instance.readAllStandardError());
    for (const QString &said : {laterSaid, instanceSaid})
        EXPECT_TRUE(said.contains(QStringLiteral("runtime folder's path is too long")) && said.contains(deep))
            << said.toStdString();
}

// Where the runtime folder is too deep for the socket and something else stands in the
// place of the temporary folder's one, each launch opens its document itself, and both
// say so rather than that the temporary folder serves.
TEST(InstanceHandOff, WhereTheTemporaryFolderIsRefusedTooEachLaunchRunsOnItsOwnAndSaysSo)
{
    const QString own = QStringLiteral("vellora-pro-%1").arg(::geteuid());
    struct Case
    {
        const char *what;
        std::function<bool(const QDir &temporary)> stand;
        const char *reason;
    };
    const Case cases[] = {
        {"a file",
         [&](const QDir &temporary) {
             QFile file(temporary.filePath(own));
             return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
         },
         "it is not a folder"},
        {"a link to a private folder",
         [&](const QDir &temporary) {
             const QString target = temporary.filePath(QStringLiteral("private"));
             return temporary.mkdir(QStringLiteral("private"))
                    && QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
                    && QFile::link(target, temporary.filePath(own));
         },
         "it is a link"},
        {"a folder open to others",
         [&](const QDir &temporary) {
             return temporary.mkdir(own) && ::chmod(QFile::encodeName(temporary.filePath(own)).constData(), 0777) == 0;
         },
         "it is open to others"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir shared;
        const QString deep = shared.filePath(QStringLiteral("run/") + QString(110, QLatin1Char('r')));
        const QDir temporary(shared.filePath(QStringLiteral("tmp")));
        ASSERT_TRUE(QDir().mkpath(deep) && QDir().mkpath(temporary.path()));
        ASSERT_TRUE(QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_TRUE(c.stand(temporary));

        // Two launches on one display, each with settings of its own so that each one's
        // recent documents say what it opened.
        QTemporaryDir homes[2];
        QProcess launches[2];
        const ProcessGuard guards[] = {{launches[0]}, {launches[1]}};
        for (int i = 0; i < 2; ++i) {
            const QString document = makeDocument(homes[i].path(), QStringLiteral("own"));
            ASSERT_FALSE(document.isEmpty());
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            ASSERT_TRUE(addPrivateFolders(environment, homes[i].path()));
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), deep);
            environment.insert(QStringLiteral("TMPDIR"), temporary.path());
            launches[i].setProcessEnvironment(environment);
            launches[i].start(QStringLiteral(VELLORA_EXECUTABLE), {document});
            ASSERT_TRUE(launches[i].waitForStarted(10000));
            // The later launch starts once the first has its document open.
            ASSERT_TRUE(waitFor(
                [&] {
                    const QStringList recent = recentDocuments(homes[i]);
                    return (!recent.isEmpty() && sameFile(recent.first(), document))
                           || launches[i].state() != QProcess::Running;
                },
                60000))
                << "launch " << i << " did not open its document";
            ASSERT_EQ(launches[i].state(), QProcess::Running) << "launch " << i;
        }
        EXPECT_EQ(launches[0].state(), QProcess::Running);

        for (QProcess &launch : launches) {
            const QString said = QString::fromUtf8(launch.readAllStandardError());
            EXPECT_TRUE(said.contains(QStringLiteral("runtime folder's path is too long")) && said.contains(deep))
                << said.toStdString();
            EXPECT_TRUE(said.contains(temporary.filePath(own)) && said.contains(QLatin1String(c.reason))
                        && said.contains(QStringLiteral("each launch runs on its own")))
                << said.toStdString();
            EXPECT_FALSE(said.contains(QStringLiteral("serves instead"))) << said.toStdString();
        }
    }
}

} // namespace
