/*
 * Builds what the user sees of an update check: the busy sheet, the results window and the error
 * alert. The results window lays an UpdateReport out as a column of labels, separators and button
 * rows, and a click on a link goes through openUpdateUrl(), which tests the address again before
 * calling the opener. present() and showUpdateError() return without waiting for the user, and the
 * windows they show delete themselves on closing.
 */
#include "app/UpdateCheckWindows.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace vellora::app {

namespace {

// Labels and separators 480 wide plus a margin of 24 on each side come to 528, which fits in the
// minimum width of 540 that the results window asks for.
constexpr int viewWidth = 480;
constexpr int contentWidth = 540;
constexpr int margin = 24;

// The application font at the size given in points of a 13-point system font, so the
// sizes keep their proportions whatever the desktop's font size.
QFont scaledFont(qreal points, bool bold = false)
{
    QFont font = QApplication::font();
    // A font sized in pixels reports -1 points and keeps its size. With a 10-point application
    // font, 18 becomes 10 * 18 / 13, about 13.8 points.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * points / 13.0);
    font.setBold(bold);
    return font;
}

QLabel *label(const QString &text, const QFont &font, QWidget *parent)
{
    auto *view = new QLabel(text, parent);
    view->setFont(font);
    view->setWordWrap(true);
    // Text from the feed is shown through here; as plain text, any tags in it appear as typed and
    // are not rendered.
    view->setTextFormat(Qt::PlainText);
    view->setFixedWidth(viewWidth);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Keeps a visible row for a section whose text is blank.
    if (text.isEmpty())
        view->setMinimumHeight(18);
    return view;
}

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedWidth(viewWidth);
    return line;
}

} // namespace

UpdateButton::UpdateButton(const QString &title, const QString &urlString, QWidget *parent)
    : QPushButton(title, parent), m_urlString(urlString)
{
    // Push buttons in a dialog are auto-default unless told otherwise, so a focused link button
    // would take Enter away from Close.
    setAutoDefault(false);
    setMinimumWidth(96);
    setFixedHeight(28);
}

UpdateBusySheet::UpdateBusySheet(QWidget *window)
    : QDialog(window, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("updateCheckBusySheet"));
    setWindowTitle(tr("Checking for Updates"));
    // Blocks only the window underneath. The sheet cancels nothing itself; UpdateCheck listens to
    // its rejected() signal.
    setWindowModality(Qt::WindowModal);
    auto *message = new QLabel(tr("Checking for Updates"), this);
    message->setFont(scaledFont(13, true));
    auto *informative = new QLabel(tr("Please wait while Vellora Pro checks for updates."), this);
    informative->setWordWrap(true);
    auto *busy = new QProgressBar(this);
    busy->setRange(0, 0); // indeterminate: it keeps moving
    busy->setTextVisible(false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(message);
    column->addWidget(informative);
    column->addWidget(busy);
    setFixedWidth(360);
}

UpdateResultsWindow::UpdateResultsWindow(const UpdateReport &report, UrlOpener opener, QWidget *window)
    : QDialog(window, (window ? Qt::Sheet : Qt::Dialog) | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_opener(std::move(opener))
{
    setObjectName(QStringLiteral("updateResultsWindow"));
    setWindowTitle(tr("Check for Updates"));
    // accept() from the Close button honours this too, so a pointer to this window, such as the
    // one finished() carries, is good only until it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(12);
    // Ties the window to the size of its content, so the user cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);

    column->addWidget(label(tr("Vellora Pro Updates"), scaledFont(18, true), this));
    column->addWidget(label(report.versionsText, scaledFont(12), this));
    for (const UpdateSection &section : report.sections) {
        column->addWidget(separator(this));
        const bool paid = section.kind == UpdateSection::Kind::PaidUpgrade;
        column->addWidget(label(section.text, paid ? scaledFont(14, true) : scaledFont(13), this));
        if (section.buttons.isEmpty())
            continue;
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        for (const UpdateLink &link : section.buttons) {
            auto *button = new UpdateButton(link.title, link.url, this);
            // The button is a child of this window, so the captured pointer stays good for as long
            // as a click can arrive.
            connect(button, &QPushButton::clicked, this, [this, button] { openUpdateUrl(*button); });
            row->addWidget(button);
        }
        row->addStretch(1);
        column->addLayout(row);
    }
    if (!report.noInformationText.isEmpty())
        column->addWidget(label(report.noInformationText, scaledFont(13), this));
    column->addWidget(separator(this));

    m_close = new QPushButton(tr("Close"), this);
    m_close->setDefault(true);
    m_close->setMinimumWidth(96);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(m_close, 0, Qt::AlignRight);
    setMinimumWidth(contentWidth);
}

void UpdateResultsWindow::present()
{
    if (parentWidget()) {
        setWindowModality(Qt::WindowModal);
        open();
        return;
    }
    // The size has to be settled before centring, since rect() is used below. On a 1920 by 1080
    // area at the origin, a 540 by 400 window goes to (959 - 269, 539 - 199), which is (690, 340).
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

QList<UpdateButton *> UpdateResultsWindow::urlButtons() const
{
    // Close is a plain QPushButton and so is not in this list.
    return findChildren<UpdateButton *>();
}

QStringList UpdateResultsWindow::texts() const
{
    QList<QLabel *> labels = findChildren<QLabel *>();
    // The layout sets the positions, so the order is dependable only once the window has been laid
    // out. The labels share one parent, so their y values compare directly.
    std::sort(labels.begin(), labels.end(), [](const QLabel *a, const QLabel *b) { return a->y() < b->y(); });
    QStringList texts;
    for (const QLabel *view : labels)
        texts << view->text();
    return texts;
}

void UpdateResultsWindow::openUpdateUrl(const UpdateButton &button) const
{
    if (!UpdateFeed::isOpenableUrl(button.urlString()) || !m_opener)
        return;
    // Parsed in strict mode just as in isOpenableUrl(), so the address opened is the one that was
    // tested. The opener's result is not used.
    m_opener(QUrl(button.urlString(), QUrl::StrictMode));
}

QMessageBox *showUpdateError(QWidget *window)
{
    // A free function has no tr() of its own, so the strings are looked up in the context of
    // UpdateCheck.
    auto *box = new QMessageBox(QMessageBox::Warning, QString(),
                                QCoreApplication::translate("vellora::app::UpdateCheck", "Could Not Check for Updates"),
                                QMessageBox::NoButton, window, window ? Qt::Sheet : Qt::Dialog);
    box->setObjectName(QStringLiteral("updateErrorAlert"));
    box->setInformativeText(QCoreApplication::translate(
        "vellora::app::UpdateCheck", "Vellora Pro could not check for updates. Please try again later."));
    box->addButton(QCoreApplication::translate("vellora::app::UpdateCheck", "OK"), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
    return box;
}

} // namespace vellora::app
