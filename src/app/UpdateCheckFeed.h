#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <optional>

namespace vellora::platform {
class SystemVersion;
}

namespace vellora::app {

// A button of the results window and the address it opens.
struct UpdateLink
{
    QString title;
    QString url;
    bool operator==(const UpdateLink &) const = default;
};

// One section of the results window: its text and its row of buttons.
struct UpdateSection
{
    enum class Kind { CurrentMajor, PaidUpgrade };
    Kind kind = Kind::CurrentMajor;
    QString text;
    QList<UpdateLink> buttons;
};

// What the results window shows for a feed, widget-free.
struct UpdateReport
{
    QString versionsText; // the installed version and the system
    QList<UpdateSection> sections;
    QString noInformationText; // set when the feed has neither section
};

// Reading the update feed. Its members are read leniently: a member that is not an
// object counts as absent, a string is taken as it stands, a number as its shortest
// text (8.1 reads "8.1"), anything else as the empty string.
class UpdateFeed
{
    Q_DECLARE_TR_FUNCTIONS(UpdateFeed)
public:
    static std::optional<QJsonObject> dictionaryValue(const QJsonValue &value);
    static QString stringValue(const QJsonValue &value);

    // The feed as an object: nothing for empty bytes, text that is not JSON, or JSON
    // whose top level is not an object.
    static std::optional<QJsonObject> parse(const QByteArray &bytes);

    static UpdateReport report(const QJsonObject &feed, const QString &installedVersion,
                               const platform::SystemVersion &system);

    // Only web addresses get a button and are opened: https with a host, plain http
    // only to the loopback address, as for the feed itself.
    static bool isOpenableUrl(const QString &url);

private:
    static UpdateSection currentMajorSection(const QJsonObject &major, const QString &installedVersion,
                                             const platform::SystemVersion &system);
    static UpdateSection paidUpgradeSection(const QJsonObject &paid, const platform::SystemVersion &system);
    static void appendLine(QString &text, const QString &line);
};

// The feed address. Where it comes from, the first one set wins: the environment
// variable VELLORA_UPDATE_FEED_URL, then the settings key "updateFeedURL", then the
// address the program was built with. It must be https; plain http is allowed only
// to the loopback address (a local test server).
namespace updateFeedAddress {
inline constexpr char environmentVariable[] = "VELLORA_UPDATE_FEED_URL";
inline constexpr char settingsKey[] = "updateFeedURL";
// The address built in (the CMake cache entry VELLORA_UPDATE_FEED_URL).
QString builtIn();
// The first non-empty of the three, as a URL.
QUrl choose(const QString &environment, const QVariant &setting, const QString &builtIn);
// Empty when the address may be asked; otherwise why not.
QString refusal(const QUrl &url);
// The address requested: the feed with the time as "t", seconds since 1970 with six
// decimals, written the same in every locale.
QUrl requestUrl(const QUrl &feed, double secondsSinceEpoch);
} // namespace updateFeedAddress

} // namespace vellora::app
