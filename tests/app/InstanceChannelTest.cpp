#include "app/InstanceChannel.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using vellora::app::InstanceChannel;

namespace {

// A later launch, run on a thread of its own: it blocks on the socket while the
// running instance answers from this thread's event loop.
bool launchAgain(const QString &name, const QStringList &paths)
{
    std::atomic<int> answer{-1};
    std::thread launch([&] {
        InstanceChannel later(name);
        answer = later.handOffOrListen(paths) ? 1 : 0;
    });
    const bool ended = QTest::qWaitFor([&] { return answer >= 0; }, 10000);
    launch.join();
    return ended && answer == 1;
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

TEST_F(InstanceChannelTest, StrayBytesAreDroppedAndTheChannelStaysOpen)
{
    InstanceChannel running(name());
    ASSERT_FALSE(running.handOffOrListen({}));
    QSignalSpy requests(&running, &InstanceChannel::launchRequested);

    for (const QByteArray &junk : {QByteArray("hello, anyone there?"), QByteArray::fromHex("564c4f31ffffffff")}) {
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

} // namespace
