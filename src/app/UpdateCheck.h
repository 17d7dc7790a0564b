#pragma once

#include "app/UpdateCheckWindows.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace vellora::platform {
class SystemVersion;
class UserDefaults;
} // namespace vellora::platform

namespace vellora::app {

// What a check needs; fromConfiguration gives the program's own.
struct UpdateCheckOptions
{
    QUrl feedUrl;
    QString installedVersion;
    std::shared_ptr<const platform::SystemVersion> system;
    UrlOpener openUrl;
    // A check that has no whole answer by then fails.
    std::chrono::milliseconds timeout{15000};
    // A feed is a few hundred bytes; a larger answer than this is refused.
    qint64 maximumBytes = qint64(256) * 1024;

    // The feed address as configured (see updateFeedAddress), the application's version,
    // the running system and the desktop's browser.
    static UpdateCheckOptions fromConfiguration(const platform::UserDefaults &defaults);
};

// One check of the update feed: one GET, answered without blocking the main thread.
// While it runs the busy sheet covers the window (closing that sheet cancels the check);
// then the results window or the error alert appears. A check that cannot succeed (no
// answer, an answer outside 2xx, no whole answer within the timeout, an answer too
// large, a redirect to an address that may not be asked, anything but a JSON object)
// always ends in the error alert. Each check is its
// own object, deleted when it ends; several may run at once. Main thread only.
class UpdateCheck final : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Results, Error, Cancelled };

    // Starts a check over `window` (null: the active window); it ends later on the main
    // thread.
    static UpdateCheck *checkForUpdatesFromWindow(QWidget *window, UpdateCheckOptions options);
    // The command for a sheet that offers the check: the sheet closes first and the check
    // starts on the next turn of the event loop, once the sheet's modal run has ended.
    static void checkForUpdatesAfterClosing(QWidget *sheet, QWidget *window, UpdateCheckOptions options);

    ~UpdateCheck() override;

    UpdateBusySheet *busySheet() const { return m_sheet; }

Q_SIGNALS:
    // The check ended; `shown` is the results window or the error alert (null when cancelled).
    void finished(vellora::app::UpdateCheck::Outcome outcome, QWidget *shown);

private:
    UpdateCheck(QWidget *window, UpdateCheckOptions options);
    void start();
    void readAvailable();
    void replyFinished();
    void cancel();
    void fail(const char *reason);
    void conclude(Outcome outcome, QWidget *shown);
    void endSheet();

    QPointer<QWidget> m_window;
    UpdateCheckOptions m_options;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_timer = nullptr;
    QPointer<UpdateBusySheet> m_sheet;
    QByteArray m_body;
    bool m_done = false;
};

} // namespace vellora::app
