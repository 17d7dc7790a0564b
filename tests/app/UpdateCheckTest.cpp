// Help > Check for Updates: reading the feed into the results window's texts and buttons,
// where the feed's address comes from, and whole checks against a loopback server.
#include "app/UpdateCheck.h"
#include "app/CompositionRoot.h"
#include "app/MenuTags.h"
#include "platform/SystemVersion.h"
#include "support/FakeUserInteraction.h"

#include <QJsonDocument>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace vellora;
using app::UpdateCheck;
using app::UpdateFeed;
using app::UpdateLink;

namespace vellora::app {
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of
// UpdateLink. Failed comparisons of button lists then print a title and address instead of raw
// bytes.
void PrintTo(const UpdateLink &link, std::ostream *out)
{
    *out << link.title.toStdString() << " -> " << link.url.toStdString();
}
} // namespace vellora::app

namespace {

// A fixed system, so the expected texts do not depend on the machine running the tests. Its
// version 6.1.0 meets the minimum of 5.0 used in the table and falls short of 99.
class FakeSystem final : public platform::SystemVersion
{
public:
    QString productName() const override { return QStringLiteral("Test OS 1"); }
    QString versionString() const override { return QStringLiteral("6.1.0"); }
};

// Malformed text would come out as an empty object here, so a typing slip in a table row looks
// like a feed without sections. Rejecting bad input is tested through UpdateFeed::parse instead.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The titles hold a curly apostrophe and an ellipsis, hence UTF-8.
UpdateLink link(const char *title, const char *url)
{
    return {QString::fromUtf8(title), QString::fromUtf8(url)};
}

// Builds each report straight from a JSON object, with no network or window involved, and compares
// its sections as a whole.
TEST(UpdateFeed, SectionsFollowTheFeed)
{
    const FakeSystem system;
    const struct
    {
        const char *name;
        const char *feed;
        // Versions are compared part by part as numbers: 8.0.0 equals 8.0, and 8.10 is later than
        // 8.9 although it sorts before it as text.
        const char *installed;
        QStringList texts;
        // One inner list for each section, in the order of the texts. A single empty inner list
        // therefore means one section without buttons, not a report without sections.
        QList<QList<UpdateLink>> buttons;
    } cases[] = {
        {"the same version written longer is up to date",
         R"({"currentMajor": {"latestVersion": "8.0", "releaseDate": "May 1", "minimumSystemVersion": "5.0",
             "downloadURL": "https://h/d", "whatsNewURL": "https://h/n"}})",
         "8.0.0",
         {QStringLiteral("✓ You are up to date. Version 8.0 is the latest available.")},
         {{}}},
        {"a later version by number, with both buttons",
         R"({"currentMajor": {"latestVersion": "8.10", "releaseDate": "May 1", "minimumSystemVersion": "5.0",
             "downloadURL": "https://h/d", "whatsNewURL": "https://h/n"}})",
         "8.9",
         {QStringLiteral("Vellora Pro 8.10 is available.\nYou have version 8.9.\nReleased: May 1\n"
                         "Requires Linux 5.0 or later.")},
         {{link("What’s New…", "https://h/n"), link("Download", "https://h/d")}}},
        {"a system below the minimum gets no Download",
         R"({"currentMajor": {"latestVersion": "8.1", "minimumSystemVersion": "99.0",
             "downloadURL": "https://h/d", "whatsNewURL": "https://h/n"}})",
         "8.0",
         {QStringLiteral("Vellora Pro 8.1 is available.\nYou have version 8.0.\nRequires Linux 99.0 or later.\n"
                         "This update cannot be installed on this system.")},
         {{link("What’s New…", "https://h/n")}}},
        {"a numeric version reads as its text; values of other kinds are empty",
         R"({"currentMajor": {"latestVersion": 8.1, "releaseDate": null, "minimumSystemVersion": [1],
             "downloadURL": true}})",
         "8.0",
         {QStringLiteral("Vellora Pro 8.1 is available.\nYou have version 8.0.")},
         {{}}},
        {"addresses other than http and https get no button",
         R"({"currentMajor": {"latestVersion": "8.1", "downloadURL": "file:///etc/passwd",
             "whatsNewURL": "javascript:void"},
             "paidUpgrade": {"version": "9", "learnMoreURL": "smb://server/share"}})",
         "8.0",
         {QStringLiteral("Vellora Pro 8.1 is available.\nYou have version 8.0."),
          QStringLiteral("★ Vellora Pro 9 is also available as a paid upgrade ★")},
         {{}, {}}},
        {"a paid upgrade alone, its button shown whatever the system",
         R"({"currentMajor": "not an object",
             "paidUpgrade": {"version": 9.0, "releaseDate": "June 2", "minimumSystemVersion": "99",
             "learnMoreURL": "https://h/m"}})",
         "8.0",
         {QStringLiteral("★ Vellora Pro 9 is also available as a paid upgrade ★\nReleased: June 2\n"
                         "Requires Linux 99 or later.\nThis upgrade cannot be installed on this system.")},
         {{link("Learn More…", "https://h/m")}}},
        {"plain http links only to the loopback address, as for the feed",
         R"({"currentMajor": {"latestVersion": "8.1", "downloadURL": "http://updates.example/d",
             "whatsNewURL": "http://127.0.0.1:8080/n"},
             "paidUpgrade": {"version": "9", "learnMoreURL": "http://h/m"}})",
         "8.0",
         {QStringLiteral("Vellora Pro 8.1 is available.\nYou have version 8.0."),
          QStringLiteral("★ Vellora Pro 9 is also available as a paid upgrade ★")},
         {{link("What’s New…", "http://127.0.0.1:8080/n")}, {}}},
        {"a paid upgrade without a version",
         R"({"paidUpgrade": {}})",
         "8.0",
         {QStringLiteral("★ A paid upgrade is also available ★")},
         {{}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const app::UpdateReport report = UpdateFeed::report(json(c.feed), QString::fromLatin1(c.installed), system);
        EXPECT_EQ(report.versionsText,
                  QStringLiteral("Installed version: %1\nYour system: Test OS 1").arg(QLatin1String(c.installed)));
        QStringList texts;
        QList<QList<UpdateLink>> buttons;
        // Split into two lists so that comparing them whole also catches a missing, extra or
        // misplaced section.
        for (const app::UpdateSection &section : report.sections) {
            texts << section.text;
            buttons << section.buttons;
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(buttons, c.buttons);
        // The no-information text is only for a report without sections, and every row of the
        // table yields at least one.
        EXPECT_TRUE(report.noInformationText.isEmpty());
    }

    // An empty object is a valid feed that offers nothing, so it gives this message rather than
    // counting as an error.
    EXPECT_EQ(UpdateFeed::report(json("{}"), QStringLiteral("8.0"), system).noInformationText,
              QStringLiteral("No update information is currently available."));
}

// Arrays, bare strings and numbers are valid JSON but still no feed; the last input is an object
// cut off in the middle. The empty object passes, because missing content is for the report to
// deal with.
TEST(UpdateFeed, OnlyAJsonObjectIsAFeed)
{
    for (const char *bytes : {"", "[]", "\"8.1\"", "8.1", "not json", "{\"currentMajor\": "})
        EXPECT_FALSE(UpdateFeed::parse(QByteArray(bytes))) << bytes;
    EXPECT_TRUE(UpdateFeed::parse(QByteArray("{}")));
}

TEST(UpdateFeedAddress, EnvironmentWinsOverSettingsOverTheBuild)
{
    namespace address = app::updateFeedAddress;
    // Each source has its own host, so the host of the chosen address tells which source won.
    const QString env = QStringLiteral("https://env/f.json");
    const QVariant setting = QStringLiteral("https://settings/f.json");
    const QString built = QStringLiteral("https://built/f.json");
    EXPECT_EQ(address::choose(env, setting, built).host(), QStringLiteral("env"));
    // An environment value of nothing but spaces counts as unset, and the choice falls through to
    // the settings.
    EXPECT_EQ(address::choose(QStringLiteral("  "), setting, built).host(), QStringLiteral("settings"));
    EXPECT_EQ(address::choose({}, QVariant(), built).host(), QStringLiteral("built"));
    // A setting that is not text, such as a number, is passed over in favour of the built-in
    // address.
    EXPECT_EQ(address::choose({}, QVariant(42), built).host(), QStringLiteral("built"));
    // QSettings reads an ini value with unquoted commas as a string list. Joining the parts with
    // commas restores the address, so "a=1" and "2" become the query a=1,2.
    const QUrl listed =
        address::choose({}, QStringList{QStringLiteral("https://settings/f.json?a=1"), QStringLiteral("2")}, built);
    EXPECT_EQ(listed.query(), QStringLiteral("a=1,2"));
    // An empty refusal means the address may be asked. The address built into the program has to
    // pass the same rule as one from the settings.
    EXPECT_TRUE(address::refusal(QUrl(address::builtIn())).isEmpty()) << qPrintable(address::builtIn());

    const struct
    {
        const char *url;
        bool allowed;
    } cases[] = {
        {"https://updates.example/f.json", true},
        {"http://127.0.0.1:8080/f.json", true},
        {"http://[::1]/f.json", true},
        {"http://localhost/f.json", true},
        {"http://updates.example/f.json", false},
        {"file:///tmp/f.json", false},
        {"ftp://updates.example/f.json", false},
        {"", false},
        {"https://", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(address::refusal(QUrl(QString::fromLatin1(c.url))).isEmpty(), c.allowed) << c.url;
}

// German writes a decimal comma, so a time formatted through the default locale would read
// 1765581852,250000 and fail here.
TEST(UpdateFeedAddress, TheTimeIsWrittenTheSameInEveryLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QUrl url =
        app::updateFeedAddress::requestUrl(QUrl(QStringLiteral("https://h/u/f.json?channel=beta")), 1765581852.25);
    // Restored before the expectations, so a failed one cannot leave the German locale to later
    // tests.
    QLocale::setDefault(before);
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("t")), QStringLiteral("1765581852.250000"));
    // The time is added to the query the address already has; it must not replace it.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("channel")), QStringLiteral("beta"));
    EXPECT_EQ(url.path(), QStringLiteral("/u/f.json"));
}

// An HTTP server on the loopback address answering every request with the set bytes,
// or never answering when they are empty.
class FeedServer
{
public:
    FeedServer()
    {
        // No port is given, so the system picks a free one and url() asks the server for it.
        // Several servers can then run side by side.
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            // One signal may stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    received += socket->readAll();
                    // A request can arrive in pieces. The blank line ends its headers, and a GET
                    // has no body to wait for.
                    if (!received.contains("\r\n\r\n") || answer.isEmpty())
                        return;
                    socket->write(answer);
                    // Closes only after the pending bytes are written. For an answer without a
                    // length, this close is what marks the end of the body.
                    socket->disconnectFromHost();
                });
            }
        });
    }

    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/updates/vizorovozu8.json").arg(server.serverPort()));
    }

    // Without the length header the client cannot know the size beforehand and has to notice an
    // oversize body while reading it.
    static QByteArray http(const char *status, const QByteArray &body, bool withLength = true)
    {
        QByteArray bytes = QByteArray("HTTP/1.1 ") + status + "\r\nContent-Type: application/json\r\n";
        if (withLength)
            bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        return bytes + "Connection: close\r\n\r\n" + body;
    }

    QTcpServer server;
    QByteArray answer;
    // Gathers the bytes of all requests in order and is not cleared between them, so a check of
    // its start looks at the first request.
    QByteArray received;
};

class UpdateCheckRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(800, 600);
        window.show();
        // A fatal failure in SetUp keeps the test body from running, so no check is started on a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    app::UpdateCheckOptions options()
    {
        app::UpdateCheckOptions o;
        o.feedUrl = server.url();
        o.installedVersion = QStringLiteral("8.0");
        o.system = std::make_shared<FakeSystem>();
        // Records addresses instead of handing them to a browser, and reports success. It captures
        // the fixture, so a check must not call it after the fixture is gone.
        o.openUrl = [this](const QUrl &url) {
            opened << url;
            return true;
        };
        // Short enough to keep the unanswered case quick, and well below the 5000 ms that run()
        // waits for the end.
        o.timeout = std::chrono::milliseconds(500);
        return o;
    }

    // Runs a check to its end: its outcome and what it showed.
    std::pair<UpdateCheck::Outcome, QWidget *> run(app::UpdateCheckOptions o)
    {
        UpdateCheck *check = UpdateCheck::checkForUpdatesFromWindow(&window, std::move(o));
        // The spy is attached after the check has started, so finished has to be emitted from the
        // event loop, even for an address that is refused at once. Emitted inside the call, it
        // would be missed and the wait would run out.
        QSignalSpy finished(check, &UpdateCheck::finished);
        // Read before the event loop runs, while the check is still going. After the wait only the
        // spy is used, not the check.
        sheetShown = check->busySheet() && check->busySheet()->isVisible();
        // No caller of run() expects Cancelled, so a check that never ends fails the test instead
        // of hanging it.
        if (!finished.wait(5000))
            return {UpdateCheck::Outcome::Cancelled, nullptr};
        return {finished.at(0).at(0).value<UpdateCheck::Outcome>(), finished.at(0).at(1).value<QWidget *>()};
    }

    bool busySheetOpen() const
    {
        // Looks for a visible sheet rather than an existing one, as a closed sheet may still be
        // waiting for its deletion.
        const auto sheets = window.findChildren<app::UpdateBusySheet *>();
        return std::any_of(sheets.cbegin(), sheets.cend(), [](const QWidget *w) { return w->isVisible(); });
    }

    QWidget window;
    FeedServer server;
    QList<QUrl> opened;
    bool sheetShown = false;
};

// Follows a successful check from the request, through the texts and buttons shown, to the closing
// of the results window.
TEST_F(UpdateCheckRun, AnAnswerShowsTheResultsWindowOnTheWindow)
{
    server.answer = FeedServer::http(
        "200 OK",
        R"({"currentMajor": {"latestVersion": "8.1", "downloadURL": "https://h/d", "whatsNewURL": "https://h/n"}})");
    const auto [outcome, shown] = run(options());
    ASSERT_EQ(outcome, UpdateCheck::Outcome::Results);
    EXPECT_TRUE(sheetShown);
    EXPECT_FALSE(busySheetOpen());
    EXPECT_TRUE(server.received.startsWith("GET /updates/vizorovozu8.json?t=")) << server.received.constData();

    auto *results = qobject_cast<app::UpdateResultsWindow *>(shown);
    ASSERT_TRUE(results);
    // The parent matters beyond placement: the tests find results windows by searching the
    // children of this window.
    EXPECT_EQ(results->parentWidget(), &window);
    EXPECT_TRUE(results->isVisible());
    EXPECT_EQ(results->texts(), (QStringList{QStringLiteral("Vellora Pro Updates"),
                                             QStringLiteral("Installed version: 8.0\nYour system: Test OS 1"),
                                             QStringLiteral("Vellora Pro 8.1 is available.\nYou have version 8.0.")}));
    const QList<app::UpdateButton *> buttons = results->urlButtons();
    // Fatal because the next line takes the second button, which is Download; What’s New comes
    // first.
    ASSERT_EQ(buttons.size(), 2);
    QTest::mouseClick(buttons.at(1), Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://h/d"))});

    // Whatever a button carries, only web addresses are ever opened.
    for (const char *address : {"file:///etc/passwd", "javascript:alert(1)", "", "https://", "http://h/d"})
        results->openUpdateUrl(app::UpdateButton(QStringLiteral("x"), QString::fromLatin1(address)));
    // Still just the Download address from the click: all five addresses above were turned down,
    // the last because plain http is for loopback only.
    EXPECT_EQ(opened.size(), 1);

    QTest::mouseClick(results->closeButton(), Qt::LeftButton);
    // The window may be deleted later from the event loop, so its disappearance is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.findChildren<app::UpdateResultsWindow *>().isEmpty(); }));
}

// Whatever goes wrong, the user sees one and the same alert; status codes and parse errors do not
// reach its text.
TEST_F(UpdateCheckRun, ACheckThatCannotSucceedShowsTheErrorAlert)
{
    // 300 * 1024 = 307200 spaces. Placed after "{}" they leave the JSON valid, so only the size
    // can make those two answers fail.
    const QByteArray big(300 * 1024, ' ');
    const struct
    {
        const char *name;
        QByteArray answer;
    } cases[] = {
        {"a server error", FeedServer::http("500 Internal Server Error", "{}")},
        {"not found", FeedServer::http("404 Not Found", "{}")},
        {"no content", FeedServer::http("204 No Content", "")},
        {"a list", FeedServer::http("200 OK", "[]")},
        {"not JSON", FeedServer::http("200 OK", "<html>")},
        {"an oversize answer announced", FeedServer::http("200 OK", "{}" + big)},
        {"an oversize answer unannounced", FeedServer::http("200 OK", "{}" + big, false)},
        {"no answer in time", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.answer = c.answer;
        const auto [outcome, shown] = run(options());
        EXPECT_EQ(outcome, UpdateCheck::Outcome::Error);
        EXPECT_FALSE(busySheetOpen());
        auto *alert = qobject_cast<QMessageBox *>(shown);
        EXPECT_TRUE(alert);
        // Moves on to the next row rather than ending the test, and deletes whatever was shown
        // instead so that it cannot disturb the later rows.
        if (!alert) {
            delete shown;
            continue;
        }
        EXPECT_EQ(alert->text(), QStringLiteral("Could Not Check for Updates"));
        EXPECT_EQ(alert->informativeText(),
                  QStringLiteral("Vellora Pro could not check for updates. Please try again later."));
        EXPECT_TRUE(window.findChildren<app::UpdateResultsWindow *>().isEmpty());
        alert->close();
    }

    // Nobody listening, and an address that may not be asked.
    app::UpdateCheckOptions closed = options();
    // The options were taken beforehand, while the server still had its port; a closed server
    // reports port 0.
    server.server.close();
    EXPECT_EQ(run(closed).first, UpdateCheck::Outcome::Error);
    app::UpdateCheckOptions plain = options();
    plain.feedUrl = QUrl(QStringLiteral("http://updates.example/f.json"));
    EXPECT_EQ(run(plain).first, UpdateCheck::Outcome::Error);
}

// The address rule has to hold at each redirect too, or a permitted server could pass the check on
// to a plain http address elsewhere.
TEST_F(UpdateCheckRun, RedirectsFollowTheSameRuleAsTheAddress)
{
    // A plain http server reached through an address of this machine other than loopback.
    QHostAddress outside;
    for (const QHostAddress &address : QNetworkInterface::allAddresses())
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol)
            outside = address;
    if (outside.isNull())
        GTEST_SKIP() << "this machine has no address other than loopback";
    FeedServer elsewhere;
    // The constructor has already started listening on loopback, and a QTcpServer must be closed
    // before it can listen on another address. The signal connection made there stays in place.
    elsewhere.server.close();
    ASSERT_TRUE(elsewhere.server.listen(outside));
    elsewhere.answer = FeedServer::http("200 OK", "{}");

    const QByteArray to =
        "http://" + outside.toString().toLatin1() + ':' + QByteArray::number(elsewhere.server.serverPort()) + "/f.json";
    server.answer = "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    EXPECT_EQ(run(options()).first, UpdateCheck::Outcome::Error);
    // Gives a wrongly sent request time to arrive, so that the empty buffer below means something.
    QTest::qWait(50);
    EXPECT_TRUE(elsewhere.received.isEmpty());

    // A redirect to another loopback server is followed.
    FeedServer local;
    local.answer = FeedServer::http("200 OK", "{}");
    server.answer = "HTTP/1.1 302 Found\r\nLocation: " + local.url().toEncoded()
                    + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    // The empty feed behind the redirect still counts as an answer, so Results shows that the
    // redirect was followed to its end.
    EXPECT_EQ(run(options()).first, UpdateCheck::Outcome::Results);
    EXPECT_FALSE(local.received.isEmpty());
}

TEST_F(UpdateCheckRun, ClosingTheBusySheetCancelsQuietly)
{
    app::UpdateCheckOptions o = options();
    // Far longer than the test takes, so the check cannot end by timing out before it is
    // cancelled.
    o.timeout = std::chrono::milliseconds(60000);
    UpdateCheck *check = UpdateCheck::checkForUpdatesFromWindow(&window, std::move(o));
    QSignalSpy finished(check, &UpdateCheck::finished);
    // The request has arrived and no answer is set, so the sheet is closed while the check is
    // truly under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.received.isEmpty(); }));
    check->busySheet()->reject();
    // No event loop runs between the reject and this line, so finished has to be emitted within
    // the reject, and just once.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<UpdateCheck::Outcome>(), UpdateCheck::Outcome::Cancelled);
    EXPECT_FALSE(busySheetOpen());
    EXPECT_TRUE(window.findChildren<QMessageBox *>().isEmpty());
}

TEST_F(UpdateCheckRun, ASheetOfferingTheCheckClosesBeforeItsBusySheetOpens)
{
    server.answer = FeedServer::http("200 OK", "{}");
    QDialog preferences(&window, Qt::Sheet);
    preferences.setWindowModality(Qt::WindowModal);
    // Unlike exec(), open() returns at once, so the sheet is still showing when the check is asked
    // for.
    preferences.open();
    UpdateCheck::checkForUpdatesAfterClosing(&preferences, &window, options());
    EXPECT_FALSE(preferences.isVisible());
    // The first sheet is already hidden but the busy sheet is not up yet; it may open only on a
    // later turn of the event loop, so the two never show together.
    EXPECT_FALSE(busySheetOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.findChildren<app::UpdateResultsWindow *>().isEmpty(); }));
}

// The whole path from the menu item: the address comes from the settings, and the system and
// installed version are the program's own, not fakes.
TEST(UpdateCheckMenu, HelpChecksTheFeedInTheSettings)
{
    QTemporaryDir dir;
    FeedServer server;
    // Version 1.0 is no later than the program's own, so the answer has to be that it is up to
    // date.
    server.answer = FeedServer::http("200 OK", R"({"currentMajor": {"latestVersion": "1.0"}})");
    vellora::testing::FakeUserInteraction user;
    auto defaults = std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini")));
    // Stored before the defaults are moved into the root, so the address is in place when the menu
    // item runs.
    defaults->setValue(QString::fromLatin1(app::updateFeedAddress::settingsKey), server.url().toString());
    app::CompositionRoot root(std::move(defaults), dir.filePath(QStringLiteral("data")), {&user});
    ASSERT_TRUE(root.menu().run(app::MenuTag::CheckForUpdates));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !root.mainWindow().findChildren<app::UpdateResultsWindow *>().isEmpty(); }));
    EXPECT_TRUE(server.received.startsWith("GET /updates/vizorovozu8.json?t="));
    const QStringList texts = root.mainWindow().findChildren<app::UpdateResultsWindow *>().constFirst()->texts();
    EXPECT_TRUE(texts.last().startsWith(QStringLiteral("✓ You are up to date. Version 1.0")))
        << qPrintable(texts.join(u'|'));
}

} // namespace
