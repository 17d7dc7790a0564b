#include "support/ExportFixture.h"

namespace vellora::testing {

void ExportTest::SetUp()
{
    ModelTest::SetUp();
    createControllers();
}

void ExportTest::createControllers()
{
    m_fileNaming = std::make_unique<exporting::FileNaming>(globals(), pinnedNaming());
    m_destination = std::make_unique<exporting::Destination>(globals());
    m_history = std::make_unique<exporting::ExportHistory>(pinnedHistory(&mediaTime));
}

void ExportTest::restartExport()
{
    m_history.reset();
    m_destination.reset();
    m_fileNaming.reset();
    restartModel();
    createControllers();
}

void ExportTest::TearDown()
{
    m_history.reset();
    m_destination.reset();
    m_fileNaming.reset();
    ModelTest::TearDown();
}

QDateTime ExportTest::pinnedMoment()
{
    return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::utc());
}

exporting::NamingEnvironment ExportTest::pinnedNaming(const QLocale &locale)
{
    return exporting::NamingEnvironment{
        locale,
        [] { return pinnedMoment(); },
        [](int kind) {
            if (kind == exporting::UserFullName)
                return QStringLiteral("Ann Lee");
            if (kind == exporting::UserShortName)
                return QStringLiteral("ann");
            return QString();
        },
    };
}

exporting::ExportHistory::Environment ExportTest::pinnedHistory(double *clock)
{
    return exporting::ExportHistory::Environment{
        QLocale(QStringLiteral("en_US")),
        [] { return pinnedMoment(); },
        [clock] { return *clock; },
    };
}

} // namespace vellora::testing
