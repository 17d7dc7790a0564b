#include "controls/Appearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace vellora::controls {

Appearance::Appearance(QObject *parent) : QObject(parent), m_dark(isRunningDarkMode())
{
    // A palette change reaches the application object as an event; the
    // paletteChanged signal is deprecated in Qt 6.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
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
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
        const bool dark = isRunningDarkMode();
        if (dark != m_dark) {
            m_dark = dark;
            Q_EMIT appearanceChanged(dark);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vellora::controls
