#pragma once

#include "support/ModelFixture.h"

#include "export/Destination.h"
#include "export/ExportHistory.h"
#include "export/FileNaming.h"

#include <QDateTime>
#include <QTimeZone>
#include <memory>

namespace vellora::testing {

// The model set plus the export controllers, with a pinned locale ("en_US"), clock
// (2024-03-05 14:07:09 UTC, a Tuesday), media time and user names, so texts of dates
// and times come out the same on every machine.
class ExportTest : public ModelTest
{
public:
    static QDateTime pinnedMoment();

protected:
    void SetUp() override;
    void TearDown() override;

    // restartModel, then the export controllers again over the new set.
    void restartExport();

    static exporting::NamingEnvironment pinnedNaming(const QLocale &locale = QLocale(QStringLiteral("en_US")));
    static exporting::ExportHistory::Environment pinnedHistory(double *mediaTime);

    exporting::FileNaming &fileNaming() { return *m_fileNaming; }
    exporting::Destination &destination() { return *m_destination; }
    exporting::ExportHistory &history() { return *m_history; }

    // What the media clock reads; tests move it.
    double mediaTime = 100.0;

private:
    void createControllers();

    std::unique_ptr<exporting::FileNaming> m_fileNaming;
    std::unique_ptr<exporting::Destination> m_destination;
    std::unique_ptr<exporting::ExportHistory> m_history;
};

} // namespace vellora::testing
