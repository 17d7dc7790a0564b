/*
 * Draws a push button wholly by itself, without the style's button painting. Setters and pointer
 * events only change stored state and schedule a repaint. The paint then asks look() for three
 * colours, which are resolved against the current palette at that moment. Unset colours stay unset
 * in the button, which is why they keep following the palette.
 */
#include "controls/HoverButton.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vellora::controls {

HoverButtonColors resolvedHoverButtonColors(const HoverButtonColors &colors, const QPalette &palette)
{
    const QColor accent = palette.color(QPalette::Highlight);
    QColor faint = accent;
    faint.setAlphaF(0.1f);
    // Tests validity, not alpha: a colour explicitly set to transparent is kept, and only a
    // default-constructed one falls back.
    const auto either = [](const QColor &set, const QColor &fallback) { return set.isValid() ? set : fallback; };
    // Filled by position, so this order must match the member order of HoverButtonColors.
    return {either(colors.normalText, palette.color(QPalette::ButtonText)),
            either(colors.hoverText, accent),
            either(colors.normalBorder, accent),
            either(colors.hoverBorder, accent),
            either(colors.normalBackground, Qt::transparent),
            either(colors.hoverBackground, faint)};
}

HoverButtonLook hoverButtonLook(const HoverButtonColors &colors, bool hovering, bool down, bool enabled,
                                const QPalette &palette)
{
    const HoverButtonColors c = resolvedHoverButtonColors(colors, palette);
    // Tested first, so a hover or press still recorded can't colour a disabled button.
    if (!enabled) {
        QColor border = palette.color(QPalette::Disabled, QPalette::ButtonText);
        border.setAlphaF(0.3f);
        return {palette.color(QPalette::Disabled, QPalette::ButtonText), border, Qt::transparent};
    }
    // Down counts too: the space bar can hold the button down with the pointer elsewhere.
    if (hovering || down)
        return {c.hoverText, c.hoverBorder, c.hoverBackground};
    return {c.normalText, c.normalBorder, c.normalBackground};
}

HoverButton::HoverButton(const QString &title, QWidget *parent) : QPushButton(title, parent)
{
    setFlat(true);
    setAttribute(Qt::WA_Hover);
}

void HoverButton::setNormalTextColor(const QColor &color)
{
    m_colors.normalText = color;
    update();
}

void HoverButton::setHoverTextColor(const QColor &color)
{
    m_colors.hoverText = color;
    update();
}

void HoverButton::setNormalBorderColor(const QColor &color)
{
    m_colors.normalBorder = color;
    update();
}

void HoverButton::setHoverBorderColor(const QColor &color)
{
    m_colors.hoverBorder = color;
    update();
}

void HoverButton::setNormalBackgroundColor(const QColor &color)
{
    m_colors.normalBackground = color;
    update();
}

void HoverButton::setHoverBackgroundColor(const QColor &color)
{
    m_colors.hoverBackground = color;
    update();
}

void HoverButton::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    update();
}

void HoverButton::setBorderWidth(double width)
{
    m_borderWidth = width;
    update();
}

QSize HoverButton::sizeHint() const
{
    const QSize textSize = fontMetrics().size(Qt::TextSingleLine | Qt::TextShowMnemonic, text());
    // The border is rounded up to whole pixels: a width of 2 gives a margin of 10, adding 20 to
    // the text's width and 10 to its height.
    const int margin = int(std::ceil(m_borderWidth)) + 8;
    return {textSize.width() + 2 * margin, textSize.height() + margin};
}

void HoverButton::paintEvent(QPaintEvent *)
{
    const HoverButtonLook look = this->look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path. Moving the path in by half the width keeps the outer half
    // of the border inside the widget, where it would otherwise be clipped.
    const qreal inset = m_borderWidth / 2;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_cornerRadius, m_cornerRadius);
    painter.fillPath(path, look.background);
    // The check is needed because a QPen of width 0 still draws a one-pixel line.
    if (m_borderWidth > 0)
        painter.strokePath(path, QPen(look.border, m_borderWidth));
    painter.setPen(look.text);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

void HoverButton::enterEvent(QEnterEvent *event)
{
    // Set before the repaint is scheduled, as look() reads it when painting.
    m_hovering = true;
    update();
    QPushButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QPushButton::leaveEvent(event);
}

} // namespace vellora::controls
