#include "controls/Appearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

namespace vellora::controls {

namespace {
const auto kRestyle = QEvent::Type(QEvent::registerEventType());
}

Appearance::Appearance(QObject *owner, Style style) : QObject(owner), m_style(std::move(style))
{
    // A palette change reaches the application object as an event; the paletteChanged
    // signal is deprecated in Qt 6.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

void Appearance::follow(QObject *owner, Style style)
{
    Q_ASSERT(owner);
    auto *follower = new Appearance(owner, std::move(style));
    follower->restyle();
}

void Appearance::setRoleColor(QWidget *widget, std::initializer_list<QPalette::ColorRole> roles, const QColor &color)
{
    // A palette made afresh resolves no role: only the ones set here stay the widget's own.
    QPalette palette;
    if (color.isValid()) {
        for (const QPalette::ColorRole role : roles) {
            palette.setColor(QPalette::Active, role, color);
            palette.setColor(QPalette::Inactive, role, color);
        }
    }
    widget->setPalette(palette);
}

bool Appearance::isRunningDarkMode()
{
    return qGuiApp && isDark(QGuiApplication::palette());
}

bool Appearance::isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QColor Appearance::colorForButton()
{
    return colorForButton(isRunningDarkMode());
}

QColor Appearance::colorForButton(bool dark)
{
    return dark ? QColor(102, 212, 207) : QColor(0, 122, 255);
}

bool Appearance::eventFilter(QObject *watched, QEvent *event)
{
    // The application hears of a new palette before its windows do, and they take it from
    // events of their own, posted or sent. The styling is posted below those, so it runs
    // once every widget holds the new palette, and before the widgets paint (their
    // repaints come later still). Several changes in one turn restyle once.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange && !m_pending) {
        m_pending = true;
        QCoreApplication::postEvent(this, new QEvent(kRestyle), Qt::LowEventPriority);
    }
    return QObject::eventFilter(watched, event);
}

bool Appearance::event(QEvent *event)
{
    if (event->type() == kRestyle) {
        restyle();
        return true;
    }
    return QObject::event(event);
}

void Appearance::restyle()
{
    m_pending = false;
    m_style(isRunningDarkMode());
}

} // namespace vellora::controls
