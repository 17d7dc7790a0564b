#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <source_location>
#include <type_traits>
#include <utility>

class QAbstractButton;

namespace vellora::testing {

// Drives the modal dialog that a call opens, so a test of a dialog never hangs.
//
// Armed before the call, it polls the application's modal widget from the call's own
// event loop until one of the expected type shows, then runs the test's step on it (the
// step inspects it and closes it: clicks a button, accepts or rejects). Every way this
// can go wrong is a test failure reported at the caller's line, and the dialog is
// closed, so the call returns:
// - no dialog of the type within the timeout: any other modal widget is closed, and so
//   is every one that shows after that until the call returns;
// - the step leaves the dialog open (it failed half-way or its click did nothing);
// - the call returns without having shown the dialog.
class DialogDriver final : public QObject
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout{10000};

    DialogDriver(const QMetaObject &type, std::function<void(QWidget &)> step,
                 std::chrono::milliseconds timeout = defaultTimeout,
                 std::source_location where = std::source_location::current());
    // Reports a dialog that never showed, as finish() does.
    ~DialogDriver() override;

    // Stops watching once the call has returned; reports when the dialog never showed.
    void finish();
    bool shown() const { return m_shown; }

private:
    void poll();
    void fail(const QString &message);
    static void close(QWidget *widget);

    const QMetaObject &m_type;
    std::function<void(QWidget &)> m_step;
    std::chrono::milliseconds m_timeout;
    std::source_location m_where;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_shown = false;
    bool m_timedOut = false;
    bool m_finished = false;
};

// Runs `call` (which opens a modal `Dialog`) with `step` driving the dialog; answers what
// the call answers.
template <typename Dialog, typename Step, typename Call>
auto driveDialog(Step step, Call call, std::chrono::milliseconds timeout = DialogDriver::defaultTimeout,
                 std::source_location where = std::source_location::current())
{
    DialogDriver driver(
        Dialog::staticMetaObject,
        [step = std::move(step)](QWidget &widget) mutable { step(static_cast<Dialog &>(widget)); }, timeout, where);
    if constexpr (std::is_void_v<decltype(call())>) {
        call();
        driver.finish();
    } else {
        auto result = call();
        driver.finish();
        return result;
    }
}

// What a step does with a dialog. The texts are the buttons' texts without their
// shortcut marks ("&Open" is "Open").

// The visible buttons of the dialog, in the order of its widgets.
QList<QAbstractButton *> visibleButtons(QWidget &dialog);
QStringList buttonTexts(QWidget &dialog);
// The visible button with the text; a test failure naming the buttons there are when
// there is none.
QAbstractButton *findButton(QWidget &dialog, const QString &text);
// Clicks the button with the text; false (and a failure) when there is none or it is
// disabled.
bool clickButton(QWidget &dialog, const QString &text);
// Replaces the text of a field (a line edit, a spin box) as typing would.
void typeInto(QWidget &field, const QString &text);

} // namespace vellora::testing
