#include "export/FileOpener.h"
#include "export/ExportHistory.h"
#include "model/keys/OutputLogKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "support/ModelFixture.h"
#include "support/RecordingFileOpener.h"

#include <QFile>
#include <QTemporaryDir>

using namespace vellora;

namespace {

namespace keys = model::keys::outputLog;
using exporting::RowConclusion, exporting::RowFile, exporting::RowFileWithWarnings, exporting::RowSeparator,
    exporting::RowStart, exporting::RowTrailer;
using vellora::testing::RecordingFileOpener;

QVariantMap row(int type, const QString &path = {}, int code = 0)
{
    QVariantMap entry{{keys::type, type}};
    if (type == RowFile || type == RowFileWithWarnings) {
        entry.insert(keys::exportFilePath, path);
        entry.insert(keys::customErrorCode, code);
    }
    return entry;
}

class FileOpenerTest : public vellora::testing::ModelTest
{
protected:
    QString makeFile(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("x");
        return path;
    }

    // An earlier run, then a run of four pages: page 2 skipped as a duplicate (its old
    // file still there), page 3 with a warning, page 4 written and since removed.
    QVariantList twoRuns()
    {
        const QString old = makeFile(QStringLiteral("old.pdf"));
        const QString p1 = makeFile(QStringLiteral("Page 1.pdf"));
        const QString p2 = makeFile(QStringLiteral("Page 2.pdf"));
        const QString p3 = makeFile(QStringLiteral("Page 3.pdf"));
        return {row(RowStart),
                row(RowFile, old),
                row(RowConclusion),
                row(RowTrailer),
                row(RowSeparator),
                row(RowStart),
                row(RowFile, p1),
                row(RowFile, p2, exporting::DuplicateSkipped),
                row(RowFileWithWarnings, p3),
                row(RowFile, m_dir.filePath(QStringLiteral("Page 4.pdf"))),
                row(RowFile, p1, exporting::ImageNotCreated)};
    }

    QTemporaryDir m_dir;
    RecordingFileOpener opener;
};

} // namespace

TEST_F(FileOpenerTest, OpensTheRunsGoodFilesLastFirst)
{
    const QVariantList log = twoRuns();
    EXPECT_EQ(exporting::openAllExportedFiles(opener, log), 2);
    EXPECT_EQ(opener.openedFiles, (QStringList{m_dir.filePath(QStringLiteral("Page 3.pdf")),
                                               m_dir.filePath(QStringLiteral("Page 1.pdf"))}));
}

TEST_F(FileOpenerTest, AfterARunOnlyWhenNotStoppedAndAsked)
{
    const QVariantList log = twoRuns();
    namespace p = model::keys::preferences;

    EXPECT_EQ(exporting::openExportedFilesAfterRun(opener, log, true, preferences()), 0);
    preferences().setGlobal(false, p::autoSwitchWhenFinished);
    EXPECT_EQ(exporting::openExportedFilesAfterRun(opener, log, false, preferences()), 0);
    EXPECT_TRUE(opener.openedFiles.isEmpty());

    preferences().setGlobal(true, p::autoSwitchWhenFinished);
    EXPECT_EQ(exporting::openExportedFilesAfterRun(opener, log, false, preferences()), 2);
}

TEST_F(FileOpenerTest, ImageFilesOfARunOpenToo)
{
    const QString image = makeFile(QStringLiteral("Page 1.jpg"));
    EXPECT_EQ(exporting::openAllExportedFiles(opener, {row(RowStart), row(RowFile, image)}), 1);
    EXPECT_EQ(opener.openedFiles, QStringList{image});
}
