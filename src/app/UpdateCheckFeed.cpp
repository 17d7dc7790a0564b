/*
 * Turns the bytes of the update feed into the texts and links of the results window, and decides
 * which web addresses may be asked or opened. parse() yields a JSON object, from which report()
 * builds up to two sections as plain data. The updateFeedAddress functions choose and screen the
 * feed's own address, and isOpenableUrl() puts the links inside the feed through the same
 * refusal(). No state is kept between calls.
 */
#include "app/UpdateCheckFeed.h"

#include "platform/SystemVersion.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QUrlQuery>

#ifndef VELLORA_UPDATE_FEED_URL
// A build may define this itself; the value has to be a string literal, because builtIn() wraps it
// in QStringLiteral.
#define VELLORA_UPDATE_FEED_URL ""
#endif

namespace vellora::app {

namespace {

// The symbols that mark the sections (the check mark and the star of DejaVu Sans).
const QString upToDateMark = QString(QChar(0x2713));
const QString paidUpgradeMark = QString(QChar(0x2605));

} // namespace

std::optional<QJsonObject> UpdateFeed::dictionaryValue(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

QString UpdateFeed::stringValue(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // A JSON number has no trailing zeros to keep: 8.10 arrives as the double 8.1 and reads "8.1".
    // A version like that keeps its form only when the feed sends it as a string.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return {};
}

std::optional<QJsonObject> UpdateFeed::parse(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A top-level array parses without an error, so the object test is needed as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool UpdateFeed::isOpenableUrl(const QString &url)
{
    // The feed's own rule: a link it carries is no safer than the feed would be there.
    return !url.isEmpty() && updateFeedAddress::refusal(QUrl(url, QUrl::StrictMode)).isEmpty();
}

// The newline goes in front, so the text should already hold its first line; both section builders
// set a heading before they call this.
void UpdateFeed::appendLine(QString &text, const QString &line)
{
    text += QLatin1Char('\n') + line;
}

UpdateSection UpdateFeed::currentMajorSection(const QJsonObject &major, const QString &installedVersion,
                                              const platform::SystemVersion &system)
{
    const QString latest = stringValue(major.value(QLatin1String("latestVersion")));
    const QString releaseDate = stringValue(major.value(QLatin1String("releaseDate")));
    const QString minimum = stringValue(major.value(QLatin1String("minimumSystemVersion")));
    const QString downloadUrl = stringValue(major.value(QLatin1String("downloadURL")));
    const QString whatsNewUrl = stringValue(major.value(QLatin1String("whatsNewURL")));
    // An offer needs both versions and a comparison result of 1; everything else counts as up to
    // date. Past the early return below, the latest version is therefore not empty and the heading
    // is set.
    const bool upToDate = latest.isEmpty() || installedVersion.isEmpty()
                          || platform::compareVersionStrings(latest, installedVersion) != 1;
    UpdateSection section;
    if (!latest.isEmpty()) {
        // The two-argument arg() fills both places in one pass, so a "%2" inside a version from
        // the feed stays as it is.
        section.text = upToDate
                           ? tr("%1 You are up to date. Version %2 is the latest available.").arg(upToDateMark, latest)
                           : tr("Vellora Pro %1 is available.\nYou have version %2.").arg(latest, installedVersion);
    }
    // When the feed names no latest version, the section returned here is blank, yet report()
    // still adds it.
    if (upToDate)
        return section;
    const bool systemMeets = system.meetsMinimumVersion(minimum);
    if (!releaseDate.isEmpty())
        appendLine(section.text, tr("Released: %1").arg(releaseDate));
    if (!minimum.isEmpty())
        appendLine(section.text, tr("Requires Linux %1 or later.").arg(minimum));
    if (!systemMeets)
        appendLine(section.text, tr("This update cannot be installed on this system."));
    if (isOpenableUrl(whatsNewUrl))
        section.buttons << UpdateLink{tr("What’s New…"), whatsNewUrl};
    // The download is offered only where the system meets the minimum, while the link to what is
    // new stays on every system.
    if (systemMeets && isOpenableUrl(downloadUrl))
        section.buttons << UpdateLink{tr("Download"), downloadUrl};
    return section;
}

// Nothing is compared with the installed version: the section appears whenever the feed holds the
// object. The Learn More button also stays when the system does not meet the minimum.
UpdateSection UpdateFeed::paidUpgradeSection(const QJsonObject &paid, const platform::SystemVersion &system)
{
    const QString version = stringValue(paid.value(QLatin1String("version")));
    const QString releaseDate = stringValue(paid.value(QLatin1String("releaseDate")));
    const QString minimum = stringValue(paid.value(QLatin1String("minimumSystemVersion")));
    const QString learnMoreUrl = stringValue(paid.value(QLatin1String("learnMoreURL")));
    UpdateSection section;
    section.kind = UpdateSection::Kind::PaidUpgrade;
    section.text = version.isEmpty()
                       ? tr("%1 A paid upgrade is also available %1").arg(paidUpgradeMark)
                       : tr("%1 Vellora Pro %2 is also available as a paid upgrade %1").arg(paidUpgradeMark, version);
    if (!releaseDate.isEmpty())
        appendLine(section.text, tr("Released: %1").arg(releaseDate));
    if (!minimum.isEmpty())
        appendLine(section.text, tr("Requires Linux %1 or later.").arg(minimum));
    if (!system.meetsMinimumVersion(minimum))
        appendLine(section.text, tr("This upgrade cannot be installed on this system."));
    if (isOpenableUrl(learnMoreUrl))
        section.buttons << UpdateLink{tr("Learn More…"), learnMoreUrl};
    return section;
}

UpdateReport UpdateFeed::report(const QJsonObject &feed, const QString &installedVersion,
                                const platform::SystemVersion &system)
{
    UpdateReport report;
    report.versionsText = tr("Installed version: %1\nYour system: %2").arg(installedVersion, system.productName());
    if (const auto major = dictionaryValue(feed.value(QLatin1String("currentMajor"))))
        report.sections << currentMajorSection(*major, installedVersion, system);
    if (const auto paid = dictionaryValue(feed.value(QLatin1String("paidUpgrade"))))
        report.sections << paidUpgradeSection(*paid, system);
    // An empty object still makes a section, so this text appears only when neither member is an
    // object.
    if (report.sections.isEmpty())
        report.noInformationText = tr("No update information is currently available.");
    return report;
}

namespace updateFeedAddress {

QString builtIn()
{
    return QStringLiteral(VELLORA_UPDATE_FEED_URL);
}

// The first source that is not blank wins even when it is malformed: the next one is not tried,
// and refusal() reports the bad address.
QUrl choose(const QString &environment, const QVariant &setting, const QString &builtIn)
{
    if (!environment.trimmed().isEmpty())
        return QUrl(environment.trimmed(), QUrl::StrictMode);
    // A hand-written settings line with a comma reads back as a list.
    QString stored;
    // The list {"a", "b"} is joined back to "a,b"; a setting of another type counts as unset.
    if (setting.typeId() == QMetaType::QString)
        stored = setting.toString().trimmed();
    else if (setting.typeId() == QMetaType::QStringList)
        stored = setting.toStringList().join(QLatin1Char(',')).trimmed();
    if (!stored.isEmpty())
        return QUrl(stored, QUrl::StrictMode);
    return QUrl(builtIn.trimmed(), QUrl::StrictMode);
}

QString refusal(const QUrl &url)
{
    if (url.isEmpty())
        return QStringLiteral("no update feed address is configured");
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("the update feed address is not a valid web address");
    if (url.scheme() == QLatin1String("https"))
        return {};
    // QUrl stores scheme and host in lower case, so plain comparisons are enough. Names are not
    // looked up: apart from localhost, only a numeric loopback address passes.
    if (url.scheme() == QLatin1String("http")) {
        const QString host = url.host();
        if (host == QLatin1String("localhost") || QHostAddress(host).isLoopback())
            return {};
        return QStringLiteral("plain http is allowed only for the loopback address");
    }
    return QStringLiteral("the update feed address must be https");
}

QUrl requestUrl(const QUrl &feed, double secondsSinceEpoch)
{
    QUrl url = feed;
    // Starts from the feed's own query so that its items survive: "channel=beta" at 12.5 seconds
    // becomes "channel=beta&t=12.500000".
    QUrlQuery query(feed);
    // QString::number always writes a full stop, whatever the locale.
    query.addQueryItem(QStringLiteral("t"), QString::number(secondsSinceEpoch, 'f', 6));
    url.setQuery(query);
    return url;
}

} // namespace updateFeedAddress

} // namespace vellora::app
