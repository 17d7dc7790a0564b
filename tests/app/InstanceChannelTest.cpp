#include "app/InstanceChannel.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using vellora::app::InstanceChannel;

namespace {

// A later launch, run on a thread of its own; true when the running instance took its
// files. With `busy`, this (the instance's main) thread does not run its event loop
// meanwhile, as when it opens a large document.
bool launchAgain(const QString &name, const QStringList &paths, bool busy = false)
{
    std::atomic<int> answer{-1};
    std::thread launch([&] {
        InstanceChannel later(name);
        answer = later.handOffOrListen(paths) ? 1 : 0;
    });
    const QDeadlineTimer deadline(20000);
    while (answer < 0 && !deadline.hasExpired()) {
        if (busy)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        else
            QTest::qWait(10);
    }
    launch.join();
    return answer == 1;
}

// Sets an environment variable for the scope; unset when `value` is empty.
class ScopedVariable
{
public:
    ScopedVariable(const char *name, const QByteArray &value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_saved = qgetenv(name);
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (m_saved)
            qputenv(m_name, *m_saved);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    std::optional<QByteArray> m_saved;
};

// The warnings `run` gives.
QStringList warningsOf(const std::function<void()> &run)
{
    static QStringList *collected = nullptr;
    QStringList warnings;
    collected = &warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtWarningMsg && collected)
                collected->append(message);
        });
    run();
    qInstallMessageHandler(previous);
    collected = nullptr;
    return warnings;
}

class InstanceChannelTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    QString name() const { return folder.filePath(QStringLiteral("instance")); }
};

TEST_F(InstanceChannelTest, ALaterLaunchHandsItsFilesToTheRunningInstance)
{
    InstanceChannel running(name());
    ASSERT_FALSE(running.handOffOrListen({}));
    ASSERT_TRUE(running.isListening());
    QSignalSpy requests(&running, &InstanceChannel::launchRequested);

    const QStringList given{QStringLiteral("relative/sheet.vldoc"),
                            QStringLiteral("/abs/with space\nand newline.vltmp"), QStringLiteral("/abs/naïve.vldoc")};
    EXPECT_TRUE(launchAgain(name(), given));
    ASSERT_TRUE(requests.count() == 1 || requests.wait(5000));
    const QStringList expected{QDir::current().absoluteFilePath(QStringLiteral("relative/sheet.vldoc")), given[1],
                               given[2]};
    EXPECT_EQ(requests.at(0).at(0).toStringList(), expected);

    // A launch without files only brings the window forward.
    EXPECT_TRUE(launchAgain(name(), {}));
    ASSERT_TRUE(requests.count() == 2 || requests.wait(5000));
    EXPECT_TRUE(requests.at(1).at(0).toStringList().isEmpty());
}

TEST_F(InstanceChannelTest, ABusyInstanceTakesTheFilesAtOnceAndOpensThemWhenFree)
{
    InstanceChannel running(name());
    ASSERT_FALSE(running.handOffOrListen({}));
    QSignalSpy requests(&running, &InstanceChannel::launchRequested);

    // Longer than a launch waits: the answer cannot come from the busy main thread.
    EXPECT_TRUE(launchAgain(name(), {QStringLiteral("/big/B.vldoc")}, true));
    EXPECT_EQ(requests.count(), 0);
    ASSERT_TRUE(requests.wait(5000));
    EXPECT_EQ(requests.at(0).at(0).toStringList(), QStringList{QStringLiteral("/big/B.vldoc")});
}

// A launch of this program as it goes about the hand-off, stopping where the case says;
// answers what the instance said last.
enum class Until {
    Request, // gives up before the instance answers
    Offer,   // gives up once offered, without committing
    Commit,
};
QByteArray launchBy(const QString &name, const QByteArray &path, Until until,
                    const std::function<void()> &beforeCommit = {})
{
    QLocalSocket socket;
    socket.connectToServer(name);
    EXPECT_TRUE(socket.waitForConnected(5000));
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << quint32(0x564c4f33) << quint32(path.size() + 1);
    socket.write(message + path + '\0');
    socket.flush();
    QByteArray said;
    if (until != Until::Request) {
        EXPECT_TRUE(socket.waitForReadyRead(5000));
        said = socket.read(1);
        EXPECT_EQ(said, QByteArray("A"));
        if (until == Until::Commit) {
            if (beforeCommit)
                beforeCommit();
            socket.write("C");
            socket.flush();
            // The instance confirms, or ends the connection unconfirmed.
            if (socket.bytesAvailable() < 1)
                socket.waitForReadyRead(5000);
            said = socket.read(1);
        }
    }
    socket.disconnectFromServer();
    EXPECT_TRUE(socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(5000));
    return said;
}

TEST_F(InstanceChannelTest, OnlyARequestItsLaunchCommittedIsActedOn)
{
    InstanceChannel running(name());
    ASSERT_FALSE(running.handOffOrListen({}));
    QSignalSpy requests(&running, &InstanceChannel::launchRequested);

    EXPECT_EQ(launchBy(name(), "/gave-up-early.vldoc", Until::Request), QByteArray());
    EXPECT_EQ(launchBy(name(), "/gave-up-late.vldoc", Until::Offer), QByteArray("A"));
    EXPECT_EQ(launchBy(name(), "/committed.vldoc", Until::Commit), QByteArray("T"));

    ASSERT_TRUE(requests.wait(5000));
    QTest::qWait(200);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).toStringList(), QStringList{QStringLiteral("/committed.vldoc")});
}

TEST_F(InstanceChannelTest, AnInstanceThatBeginsToQuitTakesNothingMoreAndHandsBackWhatItTook)
{
    InstanceChannel running(name());
    ASSERT_FALSE(running.handOffOrListen({}));
    QSignalSpy requests(&running, &InstanceChannel::launchRequested);

    // Taken while the main thread was busy, not yet delivered when the quit begins: the
    // quit gets it at once.
    EXPECT_TRUE(launchAgain(name(), {QStringLiteral("/taken.vldoc")}, true));
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(running.stopTakingHandOffs(), 1);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).toStringList(), QStringList{QStringLiteral("/taken.vldoc")});
    running.resumeTakingHandOffs();

    // Offered, and the quit begins before the launch commits: its commit is turned away
    // unconfirmed (the launch then waits for this instance to end), and nothing is
    // delivered, then or later.
    int handedBack = -1;
    EXPECT_EQ(launchBy(name(), "/late.vldoc", Until::Commit, [&] { handedBack = running.stopTakingHandOffs(); }),
              QByteArray());
    EXPECT_EQ(handedBack, 0);
    // Nobody listens while quitting.
    QLocalSocket probe;
    probe.connectToServer(name());
    EXPECT_FALSE(probe.waitForConnected(1000));
    QTest::qWait(200);
    EXPECT_EQ(requests.count(), 1);

    // The quit was cancelled: launches are taken again.
    running.resumeTakingHandOffs();
    EXPECT_TRUE(running.isListening());
    EXPECT_TRUE(launchAgain(name(), {QStringLiteral("/again.vldoc")}));
    ASSERT_TRUE(requests.count() == 2 || requests.wait(5000));
    EXPECT_EQ(requests.at(1).at(0).toStringList(), QStringList{QStringLiteral("/again.vldoc")});
}

TEST_F(InstanceChannelTest, ALeftOverSocketFileDoesNotKeepTheFirstLaunchFromListening)
{
    // What a crashed instance leaves: the name taken by a file nobody answers on.
    QFile stale(name());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    InstanceChannel first(name());
    EXPECT_FALSE(first.handOffOrListen({QStringLiteral("/a.vldoc")}));
    EXPECT_TRUE(first.isListening());
}

QStringList capturedWarnings;

TEST_F(InstanceChannelTest, AChannelThatCannotListenSaysSoAndLetsGoOfTheName)
{
    // Longer than a local socket's path may be.
    const QString tooLong = folder.filePath(QString(120, QLatin1Char('n')));
    capturedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { capturedWarnings.append(message); });
    InstanceChannel first(tooLong);
    const bool handedOff = first.handOffOrListen({QStringLiteral("/a.vldoc")});
    qInstallMessageHandler(previous);

    EXPECT_FALSE(handedOff);
    EXPECT_FALSE(first.isListening());
    ASSERT_EQ(capturedWarnings.size(), 1);
    EXPECT_TRUE(capturedWarnings.first().contains(QStringLiteral("later launches cannot reach this instance")))
        << capturedWarnings.first().toStdString();
    // The name is not held by an instance that never answers: a later launch does not
    // wait for it.
    const int lock = ::open(QFile::encodeName(tooLong + QStringLiteral(".lock")).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    ::close(lock);
}

TEST_F(InstanceChannelTest, StrayBytesAreDroppedAndTheChannelStaysOpen)
{
    InstanceChannel running(name());
    ASSERT_FALSE(running.handOffOrListen({}));
    QSignalSpy requests(&running, &InstanceChannel::launchRequested);

    for (const QByteArray &junk : {QByteArray("hello, anyone there?"), QByteArray::fromHex("564c4f32ffffffff"),
                                   QByteArray::fromHex("564c4f3100000000")}) {
        QLocalSocket stray;
        stray.connectToServer(name());
        ASSERT_TRUE(stray.waitForConnected(2000));
        stray.write(junk);
        stray.flush();
        EXPECT_TRUE(QTest::qWaitFor([&] { return stray.state() == QLocalSocket::UnconnectedState; }, 5000));
    }
    EXPECT_EQ(requests.count(), 0);

    EXPECT_TRUE(launchAgain(name(), {QStringLiteral("/b.vldoc")}));
    ASSERT_TRUE(requests.count() == 1 || requests.wait(5000));
}

TEST_F(InstanceChannelTest, TheSocketLivesInAFolderOnlyTheUserCanReach)
{
    const ScopedVariable tmp("TMPDIR", QFile::encodeName(folder.path()));
    const QString own = folder.filePath(QStringLiteral("vellora-pro-%1").arg(::geteuid()));
    const QString runtime = folder.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    // Deeper than a local socket's path may be.
    const QString deep = folder.filePath(QStringLiteral("deep/") + QString(120, QLatin1Char('d')));
    ASSERT_TRUE(QDir().mkpath(deep));
    ::chmod(qPrintable(deep), 0700);
    const auto mode = [](const QString &path) {
        struct stat status
        {};
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    };

    // What each says on stderr: why a folder was passed over, and what serves instead
    // or that each launch runs on its own; nothing where the first choice serves.
    struct Case
    {
        const char *what;
        QByteArray runtimeFolder;
        std::function<void()> before;
        QString expected;
        QStringList said;
    };
    const QString serves = QStringLiteral("the folder %1 serves instead").arg(own);
    const QString onItsOwn = QStringLiteral("each launch runs on its own");
    const Case cases[] = {
        {"the session's runtime folder",
         QFile::encodeName(runtime),
         [&] { ::chmod(qPrintable(runtime), 0700); },
         runtime,
         {}},
        {"no runtime folder: one made for the user", QByteArray(), [] {}, own, {}},
        {"a runtime folder open to others",
         QFile::encodeName(runtime),
         [&] { ::chmod(qPrintable(runtime), 0755); },
         own,
         {runtime, QStringLiteral("it is open to others"), serves}},
        {"a runtime folder too deep for a socket",
         QFile::encodeName(deep),
         [] {},
         own,
         {QStringLiteral("runtime folder's path is too long"), deep, serves}},
        {"the user's folder opened to others is refused",
         QByteArray(),
         [&] { ::chmod(qPrintable(own), 0777); },
         QString(),
         {own, QStringLiteral("is refused: it is open to others"), onItsOwn}},
        {"a link in the user's folder's place is refused",
         QByteArray(),
         [&] {
             QDir(own).removeRecursively();
             ::chmod(qPrintable(runtime), 0700);
             QFile::link(runtime, own);
         },
         QString(),
         {own, QStringLiteral("is refused: it is a link"), onItsOwn}},
        {"a runtime folder too deep, and a link in the user's folder's place",
         QFile::encodeName(deep),
         [] {},
         QString(),
         {QStringLiteral("runtime folder's path is too long"), deep, own, QStringLiteral("it is a link"), onItsOwn}},
        {"a file in the user's folder's place is refused",
         QByteArray(),
         [&] {
             QFile::remove(own);
             QFile file(own);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         QString(),
         {own, QStringLiteral("is refused: it is not a folder"), onItsOwn}},
        {"another user's folder is refused",
         QByteArray(),
         [&] {
             QFile::remove(own);
             QDir().mkdir(own);
             ::chmod(qPrintable(own), 0700);
             if (::geteuid() != 0 || ::chown(qPrintable(own), 65534, 65534) != 0)
                 ::chmod(qPrintable(own), 0770); // not root: stands in for it
         },
         QString(),
         {own, QStringLiteral("is refused"), onItsOwn}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedVariable variable("XDG_RUNTIME_DIR", c.runtimeFolder);
        c.before();
        const QStringList said = warningsOf([&] { EXPECT_EQ(InstanceChannel::privateFolder(), c.expected); });
        if (c.expected == own) {
            EXPECT_EQ(mode(own), 0700);
        }
        if (c.said.isEmpty()) {
            EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('\n')).toStdString();
        for (const QString &part : c.said)
            EXPECT_TRUE(said.first().contains(part)) << part.toStdString() << " in " << said.first().toStdString();
        // Never the opposite of what happened.
        EXPECT_NE(said.first().contains(QStringLiteral("serves instead")), c.expected.isEmpty());
    }

    // Without a private folder there is no name: the launch runs on its own.
    const ScopedVariable variable("XDG_RUNTIME_DIR", QByteArray());
    InstanceChannel alone;
    EXPECT_TRUE(alone.name().isEmpty());
    EXPECT_FALSE(alone.handOffOrListen({QStringLiteral("/c.vldoc")}));
    EXPECT_FALSE(alone.isListening());
}

TEST_F(InstanceChannelTest, EachDisplayHasAnInstanceOfItsOwn)
{
    const auto key = [](const char *platform, const QByteArray &display, const QByteArray &wayland = QByteArray()) {
        const ScopedVariable x("DISPLAY", display);
        const ScopedVariable w("WAYLAND_DISPLAY", wayland);
        return InstanceChannel::displayKey(QString::fromLatin1(platform));
    };
    EXPECT_NE(key("xcb", ":0"), key("xcb", ":1"));
    EXPECT_EQ(key("xcb", ":1"), key("xcb", ":1.0"));
    EXPECT_NE(key("wayland", ":0", "wayland-0"), key("wayland", ":0", "wayland-1"));
    EXPECT_NE(key("wayland", ":0", "wayland-0"), key("xcb", ":0", "wayland-0"));
    // Whatever the display is called, the name stays one file in the folder.
    EXPECT_FALSE(key("xcb", "host/../x:0").contains(QLatin1Char('/')));
}

} // namespace
