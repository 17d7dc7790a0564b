/*
 * Paints small picture buttons in layers: fill, glyph, choice border, then focus frame. The
 * setters store a value and request a repaint, and paintEvent() derives everything from that
 * state. The free functions at the end apply the group's look through those setters.
 */
#include "settings/PictureButton.h"

#include "controls/Appearance.h"

#include <QPainter>

namespace vellora::settings {

PictureButton::PictureButton(const QString &name, const QString &toolTip, Glyph glyph, QSize size, QWidget *parent)
    : QAbstractButton(parent), m_glyph(std::move(glyph)), m_size(size)
{
    setObjectName(name);
    setToolTip(toolTip);
    // The button paints no text, so assistive tools get the tooltip as its name.
    setAccessibleName(toolTip);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
}

void PictureButton::setBorderWidth(int width)
{
    if (m_borderWidth == width)
        return;
    m_borderWidth = width;
    update();
}

void PictureButton::setFillColor(const QColor &color)
{
    if (m_fill == color)
        return;
    m_fill = color;
    update();
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres one-pixel lines on pixels, keeping them sharp under
    // antialiasing.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_fill.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(box, 3, 3);
    }
    if (m_glyph) {
        QColor ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
        if (isDown())
            ink = chosenButtonColor();
        painter.setPen(QPen(ink, 1.2));
        QColor tone = ink;
        tone.setAlphaF(0.35);
        painter.setBrush(tone);
        // The glyph shrinks to make room for the border: a 40×32 button leaves 27×19 unmarked, and
        // 19×11 with a border of 4.
        const qreal inset = 6 + m_borderWidth;
        m_glyph(painter, box.adjusted(inset, inset, -inset, -inset));
    }
    if (m_borderWidth > 0) {
        // A pen straddles its path, so moving in by half its width keeps the whole border inside
        // the box.
        const qreal half = m_borderWidth / 2.0;
        painter.setPen(QPen(chosenButtonColor(), m_borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(half, half, -half, -half), 3, 3);
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(1, 1, -1, -1));
    }
}

QColor chosenButtonColor()
{
    return QColor(0, 122, 255);
}

QColor plainButtonColor()
{
    return QColor(142, 142, 147);
}

void setButtonBorder(PictureButton *button)
{
    button->setBorderWidth(4);
}

void setButtonFillColor(const QColor &color, PictureButton *button)
{
    button->setFillColor(color);
}

// Entries of the group must not be null; only `chosen` may be.
void markChosenButton(std::span<PictureButton *const> group, PictureButton *chosen)
{
    for (PictureButton *button : group)
        button->setBorderWidth(0);
    if (chosen)
        setButtonBorder(chosen);
}

} // namespace vellora::settings
