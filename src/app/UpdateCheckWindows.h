#pragma once

#include "app/UpdateCheckFeed.h"

#include <QDialog>
#include <QPushButton>
#include <functional>

class QMessageBox;

namespace vellora::app {

// Opens a web address in the user's browser; false when it could not.
using UrlOpener = std::function<bool(const QUrl &)>;

// A button of the results window that carries the address it opens.
class UpdateButton final : public QPushButton
{
    Q_OBJECT
public:
    UpdateButton(const QString &title, const QString &urlString, QWidget *parent = nullptr);
    const QString &urlString() const { return m_urlString; }

private:
    QString m_urlString;
};

// "Checking for Updates": the busy sheet over the window while the feed is asked.
// Esc or closing it rejects it, which cancels the check.
class UpdateBusySheet final : public QDialog
{
    Q_OBJECT
public:
    explicit UpdateBusySheet(QWidget *window);
};

// The results window: the title, the installed version and the system, the feed's
// sections with their buttons, and Close. A sheet on the window when there is one,
// otherwise a window of its own in front. It deletes itself when closed.
class UpdateResultsWindow final : public QDialog
{
    Q_OBJECT
public:
    UpdateResultsWindow(const UpdateReport &report, UrlOpener opener, QWidget *window);

    // Shows it as a sheet on its window, or centred in front when it has none.
    void present();

    QList<UpdateButton *> urlButtons() const;
    QPushButton *closeButton() const { return m_close; }
    // The text of every label, top to bottom.
    QStringList texts() const;

    // Opens the button's address when it is a web address; anything else is never opened.
    void openUpdateUrl(const UpdateButton &button) const;

private:
    UrlOpener m_opener;
    QPushButton *m_close = nullptr;
};

// "Could Not Check for Updates": a sheet on the window, or an application-modal alert
// when there is none. Returns the alert, which deletes itself when closed.
QMessageBox *showUpdateError(QWidget *window);

} // namespace vellora::app
