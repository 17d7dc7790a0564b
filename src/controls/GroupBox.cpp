/*
 * Picks a fill colour from the fill kind, the appearance and a palette, and paints it as a rounded
 * rectangle behind the box's children. The colour is worked out afresh at each paint, so nothing
 * cached can go stale. A palette change only has to schedule a repaint.
 */
#include "controls/GroupBox.h"

#include "controls/Appearance.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace vellora::controls {

QColor groupBoxColor(GroupBoxFill fill, bool dark, const QPalette &palette)
{
    switch (fill) {
    case GroupBoxFill::Inspector: {
        if (dark)
            return QColor(Qt::black);
        const QColor window = palette.color(QPalette::Window);
        // Scales each channel: a window grey of 240 becomes 216. The result is opaque, as the
        // window's alpha isn't carried over.
        return QColor::fromRgbF(window.redF() * 0.9f, window.greenF() * 0.9f, window.blueF() * 0.9f);
    }
    case GroupBoxFill::Settings:
        if (dark) {
            QColor color(0x3A, 0x3A, 0x3C);
            color.setAlphaF(0.4f);
            return color;
        }
        break;
    }
    return QColor(Qt::transparent);
}

GroupBox::GroupBox(GroupBoxFill fill, QWidget *parent) : QWidget(parent), m_fill(fill) {}

QColor GroupBox::fillColor() const
{
    return groupBoxColor(m_fill, Appearance::isRunningDarkMode(), palette());
}

QColor GroupBox::surfaceColor() const
{
    QPalette active = palette();
    // Pins the active group, so the answer stays the same when the window loses focus, unlike
    // fillColor().
    active.setCurrentColorGroup(QPalette::Active);
    return groupBoxColor(m_fill, Appearance::isRunningDarkMode(), active);
}

void GroupBox::paintEvent(QPaintEvent * /*event*/)
{
    const QColor color = fillColor();
    // Settings boxes in the light appearance end here, unpainted.
    if (color.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(path, color);
}

void GroupBox::changeEvent(QEvent *event)
{
    // The application's palette changes every widget's: the appearance may have turned.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace vellora::controls
