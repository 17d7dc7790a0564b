// What happens when an export file's name is taken: the question, its answers and
// their effects on the history row.
#include "support/ExportFixture.h"
#include "support/FakeExistingFileQuestion.h"

#include "export/ExistingFiles.h"
#include "model/keys/OutputLogKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace vellora::exporting {
namespace {

namespace row = model::keys::outputLog;
using Choice = DuplicateFileChoice;

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class ExistingFilesTest : public testing::ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
    }
    QString inFolder(const QString &name) const { return QDir(m_folder.path()).filePath(name); }
    QVariant lastRow(const QString &key) const { return fileRow.value(key); }
    // Starts the file's row as the run does, then asks where the file goes.
    QString decide(ExistingFiles &files, const QString &path)
    {
        fileRow = ExportHistory::newFileRow(pinnedMoment());
        fileRow.insert(row::exportFilePath, path);
        return files.exportFilePath(path, fileRow);
    }
    ExistingFiles filesAsking(bool warnBeforeReplacing)
    {
        return ExistingFiles(stopped, warnBeforeReplacing,
                             [this](const QString &name) { return question.askWhatToDoWithDuplicateFile(name); });
    }

    testing::FakeExistingFileQuestion question;
    std::atomic<bool> stopped{false};
    QVariantMap fileRow;

private:
    QTemporaryDir m_folder;
};

TEST_F(ExistingFilesTest, EachAnswerWithItsRowAndPath)
{
    const QString existing = inFolder(QStringLiteral("Sheet_001.pdf"));
    ASSERT_TRUE(writeFile(existing, "old"));
    ASSERT_TRUE(writeFile(inFolder(QStringLiteral("Sheet_0011.pdf")), "x")); // numbers already taken are passed over

    const struct
    {
        Choice choice;
        const char *path; // in the folder; "" for none
        bool overwrite;
        int code;
        const char *message;
        bool stops;
    } cases[] = {
        {Choice::Replace, "Sheet_001.pdf", true, 0, "OK", false},
        {Choice::AddDigit, "Sheet_0012.pdf", false, 0, "OK", false},
        {Choice::Skip, "", false, 14, "Export skipped. Duplicate file found.", false},
        {Choice::Stop, "", false, 14, "Export skipped. Duplicate file found.", true},
    };
    for (const auto &c : cases) {
        stopped = false;
        question.answers.append({c.choice});
        ExistingFiles files = filesAsking(true);
        const QString chosen = decide(files, existing);
        const QString expectedPath = *c.path ? inFolder(QString::fromLatin1(c.path)) : QString();
        EXPECT_EQ(chosen, expectedPath);
        EXPECT_EQ(lastRow(row::exportFilePath).toString(), *c.path ? expectedPath : existing);
        EXPECT_EQ(lastRow(row::overwritePrevious).toBool(), c.overwrite);
        EXPECT_EQ(lastRow(row::customErrorCode).toInt(), c.code);
        EXPECT_EQ(lastRow(row::customErrorMessage).toString(), QString::fromLatin1(c.message));
        EXPECT_EQ(stopped.load(), c.stops);
        // Nothing is deleted by the decision itself.
        EXPECT_EQ(contents(existing), QByteArray("old"));
    }
    EXPECT_EQ(question.askedNames, QStringList(4, QStringLiteral("Sheet_001.pdf")));
}

TEST_F(ExistingFilesTest, AddDigitNumbersFromTheNameWithoutExtension)
{
    ExistingFiles files = filesAsking(true);
    for (const char *name : {"photo", "photo1", "photo2", "photo.jpg", "photo1.jpg"})
        ASSERT_TRUE(writeFile(inFolder(QString::fromLatin1(name)), "x"));
    EXPECT_EQ(files.firstFreeNumberedPath(inFolder(QStringLiteral("photo"))), inFolder(QStringLiteral("photo3")));
    EXPECT_EQ(files.firstFreeNumberedPath(inFolder(QStringLiteral("photo.jpg"))),
              inFolder(QStringLiteral("photo2.jpg")));
    EXPECT_EQ(files.firstFreeNumberedPath(inFolder(QStringLiteral("new.jpg"))), inFolder(QStringLiteral("new.jpg")));
    // A folder in the way counts as taken too.
    ASSERT_TRUE(QDir(inFolder(QString())).mkdir(QStringLiteral("photo2.jpg")));
    EXPECT_EQ(files.firstFreeNumberedPath(inFolder(QStringLiteral("photo.jpg"))),
              inFolder(QStringLiteral("photo3.jpg")));
}

TEST_F(ExistingFilesTest, WithoutTheWarningAnOldFileIsReplacedWithoutAsking)
{
    const QString existing = inFolder(QStringLiteral("Holiday_001.pdf"));
    ASSERT_TRUE(writeFile(existing, "old"));
    ExistingFiles files = filesAsking(false);
    EXPECT_EQ(decide(files, existing), existing);
    EXPECT_TRUE(lastRow(row::overwritePrevious).toBool());
    EXPECT_TRUE(question.askedNames.isEmpty());
    EXPECT_EQ(contents(existing), QByteArray("old"));

    EXPECT_EQ(decide(files, inFolder(QStringLiteral("Holiday_002.pdf"))), inFolder(QStringLiteral("Holiday_002.pdf")));
    EXPECT_FALSE(lastRow(row::overwritePrevious).toBool());
}

// Two pages of one run composing the same name (a name without serial or page):
// the second never silently takes the first one's file.
TEST_F(ExistingFilesTest, ANameAnEarlierFileOfTheRunTookCountsAsTaken)
{
    const QString name = inFolder(QStringLiteral("Holiday.pdf"));
    {
        ExistingFiles files = filesAsking(false);
        EXPECT_EQ(decide(files, name), name);
        EXPECT_EQ(decide(files, name), inFolder(QStringLiteral("Holiday1.pdf")));
        EXPECT_EQ(lastRow(row::exportFilePath).toString(), inFolder(QStringLiteral("Holiday1.pdf")));
        EXPECT_FALSE(lastRow(row::overwritePrevious).toBool());
        EXPECT_EQ(decide(files, name), inFolder(QStringLiteral("Holiday2.pdf")));
        EXPECT_TRUE(question.askedNames.isEmpty());
    }
    {
        // With the warning the user is asked, although nothing is on disk yet, and
        // Add Digit passes over the names the run took.
        ExistingFiles files = filesAsking(true);
        question.answers.append({Choice::AddDigit, Choice::AddDigit});
        EXPECT_EQ(decide(files, name), name);
        EXPECT_EQ(decide(files, name), inFolder(QStringLiteral("Holiday1.pdf")));
        EXPECT_EQ(decide(files, name), inFolder(QStringLiteral("Holiday2.pdf")));
        EXPECT_EQ(question.askedNames, QStringList(2, QStringLiteral("Holiday.pdf")));
    }
    // A new run starts with no names taken.
    ExistingFiles next = filesAsking(true);
    EXPECT_FALSE(next.isTaken(name));
}

// Only "nothing there" makes a path free; what is there and is no file is never
// replaced, and a path that cannot be looked at is refused with the system's reason.
TEST_F(ExistingFilesTest, AFolderAFifoOrANameTooLongIsNeitherFreeNorReplaced)
{
    const QString fifo = inFolder(QStringLiteral("Sheet.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString folder = inFolder(QStringLiteral("Folder.pdf"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = inFolder(QStringLiteral("File"));
    ASSERT_TRUE(writeFile(file, "x"));
    const QString notAFile = QStringLiteral("Not a regular file (a FIFO, socket or device).");

    const struct
    {
        QString path;
        bool warn;
        std::optional<Choice> answer; // none: not asked
        QString chosen;
        QString reason;
    } cases[] = {
        {fifo, true, Choice::Replace, QString(), notAFile},
        {fifo, true, Choice::AddDigit, inFolder(QStringLiteral("Sheet1.pdf")), QString()},
        {fifo, false, std::nullopt, QString(), notAFile},
        {folder, false, std::nullopt, QString(), QStringLiteral("Is a directory")},
        {inFolder(QString(NAME_MAX + 1, QLatin1Char('n'))), true, std::nullopt, QString(),
         QStringLiteral("File name too long")},
        {file + QStringLiteral("/Sheet.pdf"), true, std::nullopt, QString(), QStringLiteral("Not a directory")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.path.right(40)));
        question.askedNames.clear();
        if (c.answer)
            question.answers.append(*c.answer);
        ExistingFiles files = filesAsking(c.warn);
        QString reason;
        fileRow = ExportHistory::newFileRow(pinnedMoment());
        EXPECT_EQ(files.exportFilePath(c.path, fileRow, &reason), c.chosen);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(question.askedNames.size(), c.answer ? 1 : 0);
        EXPECT_FALSE(lastRow(row::overwritePrevious).toBool());
        EXPECT_TRUE(files.isTaken(c.path));
    }
    struct stat status;
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// The export thread waits for the answer of the question asked on the main thread.
TEST_F(ExistingFilesTest, TheQuestionFromTheExportThreadIsAskedOnTheMainThread)
{
    const QString existing = inFolder(QStringLiteral("a.pdf"));
    ASSERT_TRUE(writeFile(existing, "old"));
    question.answers.append({Choice::Stop, Choice::AddDigit});
    QObject mainThreadObject;
    DuplicateQuestionRelay relay(&mainThreadObject);
    ExistingFiles files(stopped, true, [&](const QString &name) { return relay.ask(question, name); });
    std::atomic<bool> done{false};
    QString chosen = QStringLiteral("<unset>");
    QVariantMap workerRow = ExportHistory::newFileRow(pinnedMoment());
    std::thread worker([&] {
        chosen = files.filePathAfterDuplication(existing, workerRow);
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    ASSERT_EQ(question.askedOnThreads.size(), 1);
    EXPECT_EQ(question.askedOnThreads.first(), QCoreApplication::instance()->thread());
    EXPECT_EQ(chosen, QString());
    EXPECT_TRUE(stopped.load());
    EXPECT_EQ(workerRow.value(row::customErrorCode).toInt(), int(DuplicateSkipped));

    // Asked on the main thread itself, the question is asked at once.
    EXPECT_EQ(relay.ask(question, QStringLiteral("b.pdf")), Choice::AddDigit);
    EXPECT_EQ(question.askedNames.last(), QStringLiteral("b.pdf"));
}

// Closing the relay answers Stop to a question waiting for the main thread, whose event
// loop does not run meanwhile, and to every later one; the question is never shown.
TEST_F(ExistingFilesTest, AClosedRelayAnswersStopWithoutTheMainThread)
{
    question.answers.append({Choice::Replace, Choice::Replace});
    std::optional<DuplicateQuestionRelay> relay;
    relay.emplace(QCoreApplication::instance());
    std::atomic<bool> asking{false};
    std::optional<Choice> answer;
    std::thread worker([&] {
        asking = true;
        answer = relay->ask(question, QStringLiteral("a.pdf"));
    });
    while (!asking)
        std::this_thread::yield();
    relay->close();
    worker.join();
    EXPECT_EQ(answer, Choice::Stop);
    std::thread later([&] { answer = relay->ask(question, QStringLiteral("b.pdf")); });
    later.join();
    EXPECT_EQ(answer, Choice::Stop);
    relay.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(question.askedNames.isEmpty());
}

TEST(ExistingFileQuestionPort, TheMessageNamesTheFile)
{
    EXPECT_EQ(ExistingFileQuestion::duplicateFileMessage(QStringLiteral("a.pdf")),
              QStringLiteral("The file \"a.pdf\" already exists in the destination folder."));
}

} // namespace
} // namespace vellora::exporting
