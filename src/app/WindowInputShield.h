#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vellora::app {

// Keeps a window from taking input while another window of the program stands over it, as
// the export window stands over the main window: a click there brings the front window
// forward instead, and keys, wheels and drops go nowhere. The shielded window's menu bar
// still works, so the application's own commands (Quit, About, Preferences) stay within
// reach; its menus decide by themselves which commands may run meanwhile. The front window
// is not modal, so dialogs opened from the menu bar show over the shielded window as usual.
class WindowInputShield final : public QObject
{
public:
    WindowInputShield(QWidget &shielded, QWidget &front, QObject *parent = nullptr);
    ~WindowInputShield() override;

    void engage();
    void release();
    bool engaged() const { return m_engaged; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isShielded(const QWidget &widget) const;

    QPointer<QWidget> m_shielded;
    QPointer<QWidget> m_front;
    bool m_engaged = false;
};

} // namespace vellora::app
