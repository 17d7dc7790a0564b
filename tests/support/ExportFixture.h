#pragma once

#include "support/FakeExistingFileQuestion.h"
#include "support/ModelFixture.h"
#include "support/RecordingFileOpener.h"

#include "export/ExportRoot.h"

#include <QDateTime>
#include <QTimeZone>
#include <memory>

namespace vellora::testing {

// The controllers below the interface as the program builds them (exporting::ExportRoot)
// with fake ports, and with a pinned locale ("en_US"), clock (2024-03-05 14:07:09 UTC, a
// Tuesday), media time and user names, so texts of dates and times come out the same on
// every machine.
class ExportTest : public ModelTest
{
public:
    static QDateTime pinnedMoment();

protected:
    // restartModel: the whole set again over a copy of the user defaults.
    void restartExport() { restartModel(); }
    // Closes the program: every controller goes, the export run first stopping its thread.
    void closeProgram();
    bool programOpen() const { return bool(m_root); }

    static exporting::NamingEnvironment pinnedNaming(const QLocale &locale = QLocale(QStringLiteral("en_US")));
    static exporting::ExportHistory::Environment pinnedHistory(double *mediaTime);

    exporting::ExportRoot &root() { return *m_root; }
    exporting::FileNaming &fileNaming() { return m_root->fileNaming(); }
    exporting::Destination &destination() { return m_root->destination(); }
    exporting::ExportHistory &history() { return m_root->history(); }
    exporting::OutputExport &outputExport() { return m_root->outputExport(); }
    FakeExistingFileQuestion &question() { return m_question; }
    RecordingFileOpener &opener() { return m_opener; }

    // What the media clock reads; tests move it.
    double mediaTime = 100.0;

    model::ModelRoot &buildModel(const QString &userDefaultsPath, FakeModelPorts &ports) override;
    void dropModel() override;

private:
    FakeExistingFileQuestion m_question;
    RecordingFileOpener m_opener;
    std::unique_ptr<exporting::ExportRoot> m_root;
};

} // namespace vellora::testing
