// The real program, twice: a later launch hands its document to the running instance
// while that instance's main thread is busy, and the document opens there only.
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
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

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

} // namespace
