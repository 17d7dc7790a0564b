/*
 * Watches for a modal dialog from a 10 ms timer, which keeps firing because the blocked call runs
 * an event loop, and gives steps the helpers that read and press buttons. A watch settles in one
 * of two states: m_shown, with the timer stopped, or m_timedOut, with the timer still running to
 * close later dialogs. finish() reads both flags, so a timeout is not reported a second time as a
 * dialog that never showed.
 */
#include "support/DialogDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace vellora::testing {

namespace {

// "&Save" → "Save", "Fish && Chips" → "Fish & Chips".
QString withoutShortcutMarks(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The character after a mark is copied unexamined, so "&&" gives one "&"; a lone "&" at
        // the very end has nothing to mark and stays.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        plain.append(text[i]);
    }
    return plain;
}

QString describe(const QWidget &widget)
{
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(widget.metaObject()->className()), widget.windowTitle());
}

} // namespace

DialogDriver::DialogDriver(const QMetaObject &type, std::function<void(QWidget &)> step,
                           std::chrono::milliseconds timeout, std::source_location where)
    : m_type(type), m_step(std::move(step)), m_timeout(timeout), m_where(where)
{
    // The timeout counts from here, when the driver is armed, not from when the call begins.
    m_clock.start();
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &DialogDriver::poll);
    m_timer.start();
}

DialogDriver::~DialogDriver()
{
    finish();
}

void DialogDriver::finish()
{
    // driveDialog calls this and the destructor calls it again; the flag keeps the second from
    // reporting twice.
    if (m_finished)
        return;
    m_finished = true;
    m_timer.stop();
    if (!m_shown && !m_timedOut)
        fail(QStringLiteral("the call returned without showing a %1").arg(QLatin1String(m_type.className())));
}

void DialogDriver::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && !modal->isVisible())
        modal = nullptr;
    if (m_timedOut) {
        // Whatever shows after the failure is closed, so the call still returns.
        if (modal)
            close(modal);
        return;
    }
    if (modal && m_type.cast(modal)) {
        // Stopped before the step runs: a step that spins an event loop would otherwise let a
        // second poll run it again on the same dialog.
        m_timer.stop();
        m_shown = true;
        // The step may destroy the dialog; the QPointer then turns null and the check below does
        // not touch a dead widget.
        const QPointer<QWidget> dialog = modal;
        m_step(*modal);
        if (dialog && dialog->isVisible()) {
            fail(QStringLiteral("the step left %1 open").arg(describe(*dialog)));
            close(dialog);
        }
        return;
    }
    // A modal widget of another type is left alone until the time is up, so the expected one may
    // still follow it.
    if (m_clock.elapsed() < m_timeout.count())
        return;
    m_timedOut = true;
    const QString expected = QLatin1String(m_type.className());
    if (modal) {
        fail(QStringLiteral("expected a %1, but %2 showed").arg(expected, describe(*modal)));
        close(modal);
    } else {
        fail(QStringLiteral("no %1 showed within %2 ms").arg(expected).arg(m_timeout.count()));
    }
}

void DialogDriver::fail(const QString &message)
{
    ADD_FAILURE_AT(m_where.file_name(), static_cast<int>(m_where.line())) << message.toStdString();
}

void DialogDriver::close(QWidget *widget)
{
    // Rejecting makes a dialog's exec() return as if it were cancelled.
    if (auto *dialog = qobject_cast<QDialog *>(widget))
        dialog->reject();
    else
        widget->close();
}

QList<QAbstractButton *> visibleButtons(QWidget &dialog)
{
    QList<QAbstractButton *> buttons;
    // Visibility is judged relative to the dialog, so buttons not hidden themselves count even
    // while the dialog is not on screen.
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        if (button->isVisibleTo(&dialog))
            buttons.append(button);
    return buttons;
}

QStringList buttonTexts(QWidget &dialog)
{
    QStringList texts;
    for (QAbstractButton *button : visibleButtons(dialog))
        if (!button->text().isEmpty())
            texts.append(withoutShortcutMarks(button->text()));
    return texts;
}

QAbstractButton *findButton(QWidget &dialog, const QString &text)
{
    for (QAbstractButton *button : visibleButtons(dialog))
        if (withoutShortcutMarks(button->text()) == text)
            return button;
    ADD_FAILURE() << "no button \"" << text.toStdString() << "\" in " << describe(dialog).toStdString()
                  << "; its buttons: " << buttonTexts(dialog).join(QStringLiteral(", ")).toStdString();
    return nullptr;
}

bool clickButton(QWidget &dialog, const QString &text)
{
    QAbstractButton *button = findButton(dialog, text);
    if (!button)
        return false;
    // click() does nothing on a disabled button, so without this check the step would seem to
    // succeed.
    if (!button->isEnabled()) {
        ADD_FAILURE() << "button \"" << text.toStdString() << "\" is disabled";
        return false;
    }
    button->click();
    return true;
}

void typeInto(QWidget &field, const QString &text)
{
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier); // select all, so typing replaces it
    QTest::keyClicks(&field, text);
}

} // namespace vellora::testing
