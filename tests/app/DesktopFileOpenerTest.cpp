// Exported files opened with the desktop's launcher, as the program is put together:
// a launcher that runs and fails, as where no application is set for a kind of file,
// is told as surely as a missing one, in one alert per run or Open Selected Files.
#include "app/CompositionRoot.h"
#include "app/ExportHistoryView.h"
#include "app/ExportSheet.h"
#include "export/ExportHistory.h"
#include "model/FileListEntry.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/OutputLogKeys.h"
#include "model/keys/PicturesKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "support/FakeDocumentDialogs.h"
#include "support/FakeExistingFileQuestion.h"
#include "support/FakeUserInteraction.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

using namespace vellora;
using Kind = vellora::testing::FakeUserInteraction::Kind;
namespace prefs = model::keys::preferences;

namespace {

// Puts a shell script named xdg-open at the front of PATH, so that the root's real file opener
// starts the script instead of the desktop's launcher. Script and test talk through files in the
// bin folder: the test writes "failing" and "lingering", the script writes "launched" and
// "lingering.pid". The user's answers come from fakes, which also record the alerts that the tests
// read.
class DesktopOpening : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bin")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("out")));
        // The desktop's launcher: it notes each file, fails for the names listed in
        // "failing", and for those in "lingering" stays, as one that runs the
        // application itself.
        QFile launcher(launcherPath());
        ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
        // The script finds its lists through the folder in $0. grep -xF compares whole lines as
        // plain text, so the dot in "Untitled-1_001.pdf" is no wildcard, and a list that was never
        // written counts as empty because the error is discarded. exec replaces the shell with
        // sleep under the same process number, so the number written just before is the one
        // TearDown has to end.
        launcher.write("#!/bin/sh\n"
                       "here=$(dirname \"$0\")\n"
                       "printf '%s\\n' \"$1\" >> \"$here/launched\"\n"
                       "grep -qxF \"$(basename \"$1\")\" \"$here/failing\" 2>/dev/null && exit 4\n"
                       "if grep -qxF \"$(basename \"$1\")\" \"$here/lingering\" 2>/dev/null; then\n"
                       "  echo $$ >> \"$here/lingering.pid\"; exec sleep 60\n"
                       "fi\n"
                       "exit 0\n");
        // The script must be closed before it is run: its text is then fully written, and Linux
        // refuses to execute a file that is still open for writing.
        launcher.close();
        ASSERT_TRUE(launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_path = qgetenv("PATH");
        // The bin folder goes in front, so the script is found before an installed xdg-open, while
        // the rest of PATH still provides dirname, grep and sleep.
        qputenv("PATH", QFile::encodeName(binFolder()) + ':' + m_path);

        // The composition root's own file opener: the desktop's.
        root = std::make_unique<app::CompositionRoot>(
            std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))),
            dir.filePath(QStringLiteral("data")), app::PortOverrides{&user, &dialogs, nullptr, &question});
        ASSERT_TRUE(root->model().appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
        model::Globals &globals = root->model().globals();
        globals.getPreferencesValue().insert(prefs::destFolderPath, dir.filePath(QStringLiteral("out")));
        globals.getPreferencesValue().insert(prefs::autoSwitchWhenFinished, true);
        // One row and one column put one picture on each page. With three pictures and one PDF per
        // page, a run writes three files, Untitled-1_001.pdf to Untitled-1_003.pdf, which the
        // tests name.
        globals.getDocumentValue().insert(model::keys::document::rowCount, 1);
        globals.getDocumentValue().insert(model::keys::document::columnCount, 1);
        globals.getCaptionsValue().insert(model::keys::captions::addCaptions, false);
        globals.getOutputValue().insert(model::keys::output::outputType, 1); // one PDF per page
        QVariantList list;
        for (int i = 0; i < 3; ++i) {
            const QString path = dir.filePath(QStringLiteral("%1.png").arg(i + 1));
            QImage picture(60, 40, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 100, 200, 200));
            ASSERT_TRUE(picture.save(path));
            list.append(model::fileListEntry::create(path));
        }
        globals.setFolderFileListValue(list);
        // The count is stored apart from the list, so it has to be set along with it.
        globals.getPicturesValue().insert(model::keys::pictures::fileListCount, int(list.size()));
        globals.pageModelFlags().autoAddPagesRequested = true;
        root->model().output().updatePageInfoArray();
        // The file names expected in the alerts rest on there being three pages, so a wrong set-up
        // stops here and not in a puzzling text comparison.
        ASSERT_EQ(root->model().output().pageCount(), 3);
    }
    void TearDown() override
    {
        // The root goes first, while the fakes it holds pointers to are still alive and before
        // PATH is put back.
        root.reset();
        QFile pids(dir.filePath(QStringLiteral("bin/lingering.pid")));
        if (pids.open(QIODevice::ReadOnly)) {
            // Each lingering launcher is a sleep of 60 seconds that would outlive the test. The
            // file ends with a newline, so the split leaves an empty last part, which is skipped.
            for (const QByteArray &pid : pids.readAll().split('\n'))
                if (!pid.isEmpty())
                    ::kill(pid.toInt(), SIGTERM);
        }
        qputenv("PATH", m_path);
    }

    QString binFolder() const { return dir.filePath(QStringLiteral("bin")); }
    QString launcherPath() const { return dir.filePath(QStringLiteral("bin/xdg-open")); }
    void failFor(const QStringList &names) { listNames(QStringLiteral("failing"), names); }
    void lingerFor(const QStringList &names) { listNames(QStringLiteral("lingering"), names); }
    // Each call replaces the earlier list. An empty list still writes a single newline; that blank
    // line equals no file name, so failFor({}) makes every file open again.
    void listNames(const QString &list, const QStringList &names)
    {
        QFile file(QDir(binFolder()).filePath(list));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QFile::encodeName(names.join(QLatin1Char('\n')) + QLatin1Char('\n')));
    }
    // The files the launcher was started on, sorted (launchers run side by side).
    QStringList launched() const
    {
        // The script creates this file on its first start, so a missing file means nothing was
        // launched yet. Repeated names are kept, which lets the tests count launches across
        // several openings.
        QFile file(dir.filePath(QStringLiteral("bin/launched")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList names;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.isEmpty())
                names << QFileInfo(QFile::decodeName(line)).fileName();
        names.sort();
        return names;
    }
    // Counts all alerts since the fixture was built, so the tests wait for the number to rise
    // above the one they have already seen.
    int alerts() const { return user.count(Kind::ModalAlert); }
    QString lastAlertText() const
    {
        // Message and informative text are joined with a bar so that one comparison covers both;
        // without an alert the result is empty.
        const auto *alert = user.last(Kind::ModalAlert);
        return alert ? alert->message + QLatin1Char('|') + alert->informative : QString();
    }

    QTemporaryDir dir;
    vellora::testing::FakeUserInteraction user;
    vellora::testing::FakeDocumentDialogs dialogs;
    vellora::testing::FakeExistingFileQuestion question;
    std::unique_ptr<app::CompositionRoot> root;

private:
    QByteArray m_path;
};

// Pages 1 and 3 fail and page 2 opens, so exactly these two names belong in the alert, in page
// order.
const QString kTwoNotOpened = QStringLiteral(
    "The exported files could not be opened.|The desktop found no application to open \u201cUntitled-1_001.pdf\u201d, "
    "\u201cUntitled-1_003.pdf\u201d, or the application failed. The exported files stay in the export folder.");

TEST_F(DesktopOpening, ALauncherThatFailsIsToldOncePerRunAndPerOpenSelectedFiles)
{
    // The run opens its files; the desktop fails on pages 1 and 3.
    failFor({QStringLiteral("Untitled-1_001.pdf"), QStringLiteral("Untitled-1_003.pdf")});
    exporting::OutputExport &run = root->controllers().outputExport();
    ASSERT_TRUE(run.startExportingButtonAction());
    // The launchers end on their own time, after startExportingButtonAction has returned, so the
    // test keeps the event loop running until the alert arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts() > 0; }, 30000)) << "the failures were never told";
    EXPECT_FALSE(run.isOutputInProgress());
    EXPECT_EQ(launched(), (QStringList{QStringLiteral("Untitled-1_001.pdf"), QStringLiteral("Untitled-1_002.pdf"),
                                       QStringLiteral("Untitled-1_003.pdf")}));
    EXPECT_EQ(lastAlertText().toStdString(), kTwoNotOpened.toStdString());

    // The history's Open Selected Files on every row: one alert again, naming the same two.
    app::ExportHistoryView &history = *root->exportSheet().historyView();
    history.table()->selectAll();
    ASSERT_TRUE(history.openButton()->isEnabled());
    QTest::mouseClick(history.openButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts() > 1; }, 30000));
    // The file "launched" only grows: three names from the run and three from the history make
    // six.
    EXPECT_EQ(launched().size(), 6);
    EXPECT_EQ(lastAlertText().toStdString(), kTwoNotOpened.toStdString());

    // Every file opens: nothing to tell.
    failFor({});
    QTest::mouseClick(history.openButton(), Qt::LeftButton);
    // With no failure there is no alert to wait for, so the test waits for the launches instead: 6
    // + 3 = 9.
    ASSERT_TRUE(QTest::qWaitFor([&] { return launched().size() == 9; }, 30000));
    // The script notes a file before it exits, so the opener may still be handling its end. The
    // pause gives a wrong alert time to show before the count is checked.
    QTest::qWait(300);
    EXPECT_EQ(alerts(), 2);

    // No launcher at all: told the same way.
    qputenv("PATH", QFile::encodeName(dir.filePath(QStringLiteral("out"))));
    QTest::mouseClick(history.openButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts() > 2; }, 30000));
    EXPECT_EQ(lastAlertText().toStdString(),
              "The exported files could not be opened.|The desktop found no application to open "
              "\u201cUntitled-1_001.pdf\u201d, \u201cUntitled-1_002.pdf\u201d, \u201cUntitled-1_003.pdf\u201d, or the "
              "application failed. The exported files stay in the export folder.");
    // The three failed starts are gathered into one alert, which brings the total from 2 to 3.
    EXPECT_EQ(alerts(), 3);
}

// A launcher that stays, running the application itself, is never waited on: its file
// counts as opened after a few seconds, and the others' failures are told then.
TEST_F(DesktopOpening, ALauncherThatStaysIsNotWaitedOn)
{
    // Page 1 fails at once, page 2 stays and page 3 opens, so the alert names page 1 alone and
    // uses the singular wording.
    failFor({QStringLiteral("Untitled-1_001.pdf")});
    lingerFor({QStringLiteral("Untitled-1_002.pdf")});
    exporting::OutputExport &run = root->controllers().outputExport();
    ASSERT_TRUE(run.startExportingButtonAction());
    // The 30 second limit is shorter than the launcher's 60 second sleep: an opener that waited
    // for the launcher to end would run out of time here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts() > 0; }, 30000));
    EXPECT_EQ(lastAlertText().toStdString(),
              "The exported file could not be opened.|The desktop found no application to open "
              "\u201cUntitled-1_001.pdf\u201d, or the application failed. The exported files stay in the export "
              "folder.");
    // The script writes this file only on its lingering path, so it shows that page 2 really had a
    // launcher that stayed.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("bin/lingering.pid")))) << "the launcher still runs";
}

} // namespace
