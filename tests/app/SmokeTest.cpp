// The real program under a virtual X server: started with a document of solid-colour
// pictures on its command line, it shows that document with the pictures' colours on
// the screen and quits on Ctrl+Q, writing its preferences. Skipped only where Xvfb is
// not installed. Every wait is bounded, so it never hangs.
#include "model/DocumentFile.h"
#include "model/FileListEntry.h"
#include "model/ModelRoot.h"
#include "model/RecentDocuments.h"
#include "model/keys/AreaNames.h"
#include "model/keys/PicturesKeys.h"
#include "platform/UserDefaults.h"
#include "support/FakeAddPagesSheet.h"
#include "support/FakeDocumentDialogs.h"
#include "support/FakeUserInteraction.h"
#include "support/VirtualScreen.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vellora;
using namespace vellora::testing;

namespace {

#ifdef VELLORA_HAVE_XCB

// Colours no part of the window's own frame or controls is drawn in.
const QList<QColor> kPictureColours{QColor(220, 30, 30), QColor(30, 200, 40), QColor(40, 50, 220),
                                    QColor(230, 200, 20)};

// A document as the program writes it, its first page holding a picture of each colour.
QString makeDocument(const QString &folder)
{
    vellora::testing::FakeUserInteraction user;
    vellora::testing::FakeDocumentDialogs dialogs;
    vellora::testing::FakeAddPagesSheet addPages;
    model::ModelRoot model(std::make_unique<platform::UserDefaults>(QDir(folder).filePath(QStringLiteral("maker.ini"))),
                           {&user, &dialogs, &addPages});
    if (!model.appDocuments().createNewAppDocumentSplashScreen({2, 0, true}))
        return {};
    QVariantList list;
    for (qsizetype i = 0; i < kPictureColours.size(); ++i) {
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(kPictureColours[i]);
        const QString path = QDir(folder).filePath(QStringLiteral("colour-%1.png").arg(i + 1));
        if (!picture.save(path))
            return {};
        list.append(model::fileListEntry::create(path));
    }
    model.globals().setFolderFileListValue(list);
    model.globals().getPicturesValue().insert(model::keys::pictures::fileListCount, int(list.size()));
    model.globals().pageModelFlags().autoAddPagesRequested = true;
    model.output().updatePageInfoArray();
    const QString path = QDir(folder).filePath(QStringLiteral("smoke.vldoc"));
    QString error;
    return model::writeDocumentFile(path, model.appDocuments().dictionaryForEntireDocument(), &error) ? path
                                                                                                      : QString();
}

#endif

TEST(Smoke, TheProgramShowsThePicturesOfTheDocumentItIsGivenAndQuitsOnControlQ)
{
    // Only a machine without Xvfb may skip: where it is installed, the program must show.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
#ifndef VELLORA_HAVE_XCB
    FAIL() << "Xvfb is installed, but the tests were built without xcb (libxcb1-dev)";
#else
    QProcess server;
    ProcessGuard serverGuard{server};
    QString error;
    const QByteArray display = startXvfb(server, xvfb, QSize(1600, 1000), &error);
    ASSERT_FALSE(display.isEmpty()) << error.toStdString();
    XConnection x(display);
    ASSERT_TRUE(x.ok()) << "no connection to the X server on " << display.toStdString();

    QTemporaryDir home;
    const QString document = makeDocument(home.path());
    ASSERT_FALSE(document.isEmpty());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    addProgramLeakSuppressions(environment);
    ASSERT_TRUE(addPrivateFolders(environment, home.path()));
    QProcess program;
    ProcessGuard programGuard{program};
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VELLORA_EXECUTABLE), {document});
    ASSERT_TRUE(program.waitForStarted(10000));

    // The window's title names the document once it is open.
    xcb_window_t window = 0;
    const QDeadlineTimer shown(30000);
    while (!window && !shown.hasExpired() && program.state() == QProcess::Running) {
        window = x.findWindow(QStringLiteral("smoke"));
        if (!window)
            QTest::qWait(100);
    }
    ASSERT_NE(window, 0u) << "no window titled after the document";

    // Each picture shows in its frame once its thumbnail has arrived: a patch of its
    // colour, not a stray pixel.
    constexpr int kPatch = 200;
    QList<int> counts;
    const auto allShown = [&] {
        counts = x.countColours(kPictureColours);
        return !counts.isEmpty() && std::all_of(counts.begin(), counts.end(), [](int n) { return n >= kPatch; });
    };
    const QDeadlineTimer drawn(30000);
    while (!allShown() && !drawn.hasExpired() && program.state() == QProcess::Running)
        QTest::qWait(200);
    ASSERT_FALSE(counts.isEmpty()) << "the screen could not be read";
    for (qsizetype c = 0; c < kPictureColours.size(); ++c)
        EXPECT_GE(counts[c], kPatch) << "picture " << c + 1 << " (" << qPrintable(kPictureColours[c].name())
                                     << ") is not on the screen";

    constexpr xcb_keysym_t kLetterQ = 0x71;
    ASSERT_NE(x.keycodeOf(kLetterQ), 0);
    // Sent again until it lands: the window may not be active yet when first seen.
    const QDeadlineTimer quitting(20000);
    while (program.state() == QProcess::Running && !quitting.hasExpired()) {
        x.sendKey(window, kLetterQ, XCB_MOD_MASK_CONTROL);
        program.waitForFinished(1000);
    }
    ASSERT_EQ(program.state(), QProcess::NotRunning) << "the program did not quit";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    // Quitting went through the gate: the preferences were written, and the document
    // was really opened (it is the newest recent document).
    platform::UserDefaults written(
        QDir(home.filePath(QStringLiteral("XDG_CONFIG_HOME"))).filePath(QStringLiteral("Vellora/Vellora Pro.conf")));
    EXPECT_TRUE(written.contains(model::keys::area::preferences));
    const QStringList recent = model::recentDocuments::recentDocumentPaths(written);
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(QFileInfo(recent.first()).canonicalFilePath(), QFileInfo(document).canonicalFilePath());
#endif
}

} // namespace
