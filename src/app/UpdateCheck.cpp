/*
 * Runs one request for the update feed through to a single outcome. start() shows the busy sheet,
 * screens the address and connects the reply; readAvailable() gathers the body and replyFinished()
 * turns it into the results window. Failures pass through fail() and a rejected sheet through
 * cancel(), and all these paths meet in conclude(), which emits finished() and schedules the
 * object's deletion. m_done marks that the end has been reached, so later signals are ignored.
 */
#include "app/UpdateCheck.h"

#include "platform/SystemVersion.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace vellora::app {

UpdateCheckOptions UpdateCheckOptions::fromConfiguration(const platform::UserDefaults &defaults)
{
    UpdateCheckOptions options;
    options.feedUrl = updateFeedAddress::choose(qEnvironmentVariable(updateFeedAddress::environmentVariable),
                                                defaults.value(QString::fromLatin1(updateFeedAddress::settingsKey)),
                                                updateFeedAddress::builtIn());
    options.installedVersion = QCoreApplication::applicationVersion();
    options.system = std::make_shared<platform::LinuxSystemVersion>();
    options.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return options;
}

UpdateCheck *UpdateCheck::checkForUpdatesFromWindow(QWidget *window, UpdateCheckOptions options)
{
    if (!window)
        window = QApplication::activeWindow();
    auto *check = new UpdateCheck(window, std::move(options));
    check->start();
    return check;
}

void UpdateCheck::checkForUpdatesAfterClosing(QWidget *sheet, QWidget *window, UpdateCheckOptions options)
{
    if (!sheet || !sheet->isVisible()) {
        checkForUpdatesFromWindow(window, std::move(options));
        return;
    }
    sheet->close();
    // The QPointer turns null if the window is destroyed before the timer fires. hadWindow tells
    // that case from a null passed in, which still means the active window.
    QPointer<QWidget> target = window;
    const bool hadWindow = window != nullptr;
    QTimer::singleShot(0, qApp, [target, hadWindow, options = std::move(options)]() mutable {
        // The window went away meanwhile: there is nothing to show the check on.
        if (hadWindow && !target)
            return;
        checkForUpdatesFromWindow(target, std::move(options));
    });
}

// The window owns the check, so destroying the window ends the check too; without a window the
// application owns it.
UpdateCheck::UpdateCheck(QWidget *window, UpdateCheckOptions options)
    : QObject(window ? static_cast<QObject *>(window) : QCoreApplication::instance())
    , m_window(window)
    , m_options(std::move(options))
{
    if (!m_options.system)
        m_options.system = std::make_shared<platform::LinuxSystemVersion>();
}

UpdateCheck::~UpdateCheck()
{
    if (m_reply) {
        // abort() emits finished() at once, so the connection is cut first; otherwise
        // replyFinished() would run on an object that is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void UpdateCheck::start()
{
    if (m_window) {
        m_sheet = new UpdateBusySheet(m_window);
        connect(m_sheet, &QDialog::rejected, this, &UpdateCheck::cancel);
        m_sheet->open();
    }
    // A refused address also ends through fail(), one turn of the event loop later. If the sheet
    // is closed in between, cancel() has already set m_done and fail() does nothing.
    if (const QString refusal = updateFeedAddress::refusal(m_options.feedUrl); !refusal.isEmpty()) {
        qWarning("Update check: %s", qUtf8Printable(refusal));
        // After the caller has had the check to connect to.
        QTimer::singleShot(0, this, [this] { fail(nullptr); });
        return;
    }

    m_network = new QNetworkAccessManager(this);
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    QNetworkRequest request(updateFeedAddress::requestUrl(m_options.feedUrl, now));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Each redirect passes the same rule as the configured address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // One redirect more ends the reply with an error, which replyFinished() handles.
    request.setMaximumRedirectsAllowed(5);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::redirected, this, [this](const QUrl &target) {
        if (updateFeedAddress::refusal(target).isEmpty())
            Q_EMIT m_reply->redirectAllowed();
        else
            fail("redirected to an address that may not be asked");
    });
    // Gives up early on the declared length; an answer that declares none, or too little, is
    // caught in readAvailable().
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_options.maximumBytes)
            fail("the answer is too large");
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateCheck::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateCheck::replyFinished);

    // Arriving data does not restart this timer, so it limits the whole exchange, redirects
    // included.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { fail("no answer in time"); });
    m_timer->start(m_options.timeout);
}

void UpdateCheck::readAvailable()
{
    if (m_done || !m_reply)
        return;
    // Reads at most one byte past the limit, enough to tell a body that just fits from one that is
    // too large. With a limit of 262144 and 262000 bytes held, it asks for up to 145; a total of
    // 262144 passes and 262145 fails.
    m_body += m_reply->read(m_options.maximumBytes + 1 - m_body.size());
    if (m_body.size() > m_options.maximumBytes)
        fail("the answer is too large");
}

void UpdateCheck::replyFinished()
{
    if (m_done)
        return;
    // Collects what is still waiting in the reply. This can itself call fail(), hence the second
    // look at m_done.
    readAvailable();
    if (m_done)
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        qWarning("Update check: %s", qUtf8Printable(m_reply->errorString()));
        fail(nullptr);
        return;
    }
    // A reply without an HTTP status reads as 0 here and fails as well.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        fail("the answer is not a success");
        return;
    }
    const std::optional<QJsonObject> feed = UpdateFeed::parse(m_body);
    if (!feed) {
        fail("the answer is not a JSON object");
        return;
    }
    // The busy sheet goes first, so the results do not open over another sheet on the same window.
    endSheet();
    auto *results = new UpdateResultsWindow(UpdateFeed::report(*feed, m_options.installedVersion, *m_options.system),
                                            m_options.openUrl, m_window);
    results->present();
    conclude(Outcome::Results, results);
}

void UpdateCheck::cancel()
{
    if (m_done)
        return;
    conclude(Outcome::Cancelled, nullptr);
}

void UpdateCheck::fail(const char *reason)
{
    if (m_done)
        return;
    if (reason)
        qWarning("Update check: %s", reason);
    m_done = true; // an abort below finishes the reply at once
    endSheet();
    conclude(Outcome::Error, showUpdateError(m_window));
}

void UpdateCheck::conclude(Outcome outcome, QWidget *shown)
{
    m_done = true;
    if (m_timer)
        m_timer->stop();
    // This can run inside one of the reply's own signals, so the reply is deleted later, not here.
    // It is disconnected first because abort() emits finished() again.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    endSheet();
    Q_EMIT finished(outcome, shown);
    // Deferred so that the receivers of finished() and the callers further up the stack still have
    // a live object.
    deleteLater();
}

void UpdateCheck::endSheet()
{
    if (!m_sheet)
        return;
    // Disconnected first so that taking the sheet down cannot come back as cancel(). The deletion
    // is deferred because cancel() runs inside the sheet's own rejected() signal. A second call
    // finds m_sheet null and returns.
    m_sheet->disconnect(this);
    m_sheet->hide();
    m_sheet->deleteLater();
    m_sheet = nullptr;
}

} // namespace vellora::app
