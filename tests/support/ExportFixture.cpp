/*
 * Builds the export controllers over a user-defaults file and gives them fixed sources of time,
 * names and locale. m_root owns the whole set, so references taken from it end when it is reset or
 * replaced.
 */
#include "support/ExportFixture.h"

#include "platform/UserDefaults.h"

namespace vellora::testing {

model::ModelRoot &ExportTest::buildModel(const QString &userDefaultsPath, FakeModelPorts &ports)
{
    m_root = std::make_unique<exporting::ExportRoot>(
        std::make_unique<platform::UserDefaults>(userDefaultsPath), ports.ports(),
        exporting::ExportPorts{&ports.user, &m_question, &m_opener},
        exporting::ExportRoot::Environment{pinnedNaming(), pinnedHistory(&mediaTime)});
    m_root->model().finishStartup();
    return m_root->model();
}

void ExportTest::dropModel()
{
    m_root.reset();
}

void ExportTest::closeProgram()
{
    // Detached while the controllers still exist, as the reset destroys them.
    events.detach();
    m_root.reset();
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
            // Kinds other than the full and the short name get an empty text.
            return QString();
        },
    };
}

exporting::ExportHistory::Environment ExportTest::pinnedHistory(double *clock)
{
    // The clock keeps the pointer, not the value: when a test moves mediaTime from 100 to 105, the
    // next read gives 105. The double must therefore outlive the history.
    return exporting::ExportHistory::Environment{
        QLocale(QStringLiteral("en_US")),
        [] { return pinnedMoment(); },
        [clock] { return *clock; },
    };
}

} // namespace vellora::testing
