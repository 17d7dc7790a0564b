/*
 * Draws a flat push button as a rounded box with a tinted icon or a title, its colours depending
 * on pointer, enabled state and appearance. The pointer handlers change m_state and ask for a
 * repaint; paintEvent() then takes a fresh state(), turns it into colours through
 * symbolButtonLook() and draws from those alone. Clicks and keyboard handling stay with
 * QPushButton, to which the handlers pass their events on.
 */
#include "controls/SymbolButton.h"

#include "controls/Appearance.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vellora::controls {

namespace {

constexpr qreal kCornerRadius = 5;

// Scales the alpha the colour already has: one at 0.5 scaled by 0.6 ends at 0.3.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QColor separatorColor(bool dark)
{
    return dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26);
}

} // namespace

// The tint is set before the branches, and the disabled one alone changes it. The border colour is
// filled in even at width 0, where paintEvent() skips the stroke.
SymbolButtonLook symbolButtonLook(const SymbolButtonState &state)
{
    const QColor accent = Appearance::colorForButton(state.dark);
    SymbolButtonLook look;
    look.background = Qt::transparent;
    look.borderWidth = state.drawBorder ? 2 : 0;
    look.tint = accent;
    if (state.pressed) {
        look.background = withAlpha(accent, 0.25);
        look.border = accent;
    } else if (state.enabled && state.hovered) {
        look.background = withAlpha(accent, 0.15);
        look.border = withAlpha(accent, 0.6);
    } else if (!state.enabled) {
        look.border = withAlpha(separatorColor(state.dark), 0.04);
        look.tint = withAlpha(accent, 0.35);
    } else if (!state.dark) {
        look.border = QColor(0, 0, 0, 64);
    } else {
        look.border = separatorColor(true);
    }
    return look;
}

QPixmap tintedPixmap(const QIcon &icon, const QSize &size, qreal devicePixelRatio, const QColor &tint)
{
    QPixmap pixmap = icon.pixmap(size, devicePixelRatio);
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    // SourceIn keeps the alpha of the pixels already there and takes the new colour, so the fill
    // recolours the symbol without filling its background.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter works in logical units: at ratio 2, a 16 by 16 rectangle covers all 32 by 32
    // pixels.
    painter.fillRect(QRectF(QPointF(0, 0), pixmap.deviceIndependentSize()), tint);
    return pixmap;
}

SymbolButton::SymbolButton(bool iconOnly, QWidget *parent) : QPushButton(parent), m_iconOnly(iconOnly)
{
    setFlat(true);
    setAttribute(Qt::WA_Hover);
    // A click leaves the keyboard focus where it was; Tab still reaches the button.
    setFocusPolicy(Qt::TabFocus);
}

void SymbolButton::setDrawBorder(bool drawBorder)
{
    m_state.drawBorder = drawBorder;
    update();
}

SymbolButtonState SymbolButton::state() const
{
    // m_state keeps its default `enabled` and `dark`; both are filled in on this copy.
    SymbolButtonState state = m_state;
    state.enabled = isEnabled();
    state.dark = Appearance::isRunningDarkMode();
    return state;
}

QSize SymbolButton::sizeHint() const
{
    if (m_iconOnly)
        return iconSize() + QSize(10, 8);
    const QSize textSize = fontMetrics().size(Qt::TextSingleLine, text());
    return QSize(std::max(textSize.width() + 12, 24), std::max(textSize.height() + 8, 22));
}

void SymbolButton::paintEvent(QPaintEvent *)
{
    const SymbolButtonLook look = this->look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so a 2 wide border needs an inset of 1 to stay inside the
    // widget.
    const qreal inset = look.borderWidth / 2.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(box, kCornerRadius, kCornerRadius);
    painter.fillPath(path, look.background);
    if (look.borderWidth > 0)
        painter.strokePath(path, QPen(look.border, look.borderWidth));

    if (m_iconOnly) {
        const QSize size = iconSize().boundedTo(rect().size() - QSize(4, 4));
        const QPixmap symbol = tintedPixmap(icon(), size, devicePixelRatioF(), look.tint);
        // The pixmap can be smaller than asked for, so its real size is what gets centred.
        const QSizeF shown = symbol.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), symbol);
    } else {
        painter.setPen(look.tint);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
}

void SymbolButton::enterEvent(QEnterEvent *event)
{
    m_state.hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void SymbolButton::leaveEvent(QEvent *event)
{
    m_state.hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void SymbolButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Cleared here so that the release falls through to the plain look.
        m_state.hovered = false;
        m_state.pressed = true;
        update();
    }
    QPushButton::mousePressEvent(event);
}

void SymbolButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Released back to the plain look: hover returns only when the pointer re-enters.
    if (event->button() == Qt::LeftButton) {
        m_state.pressed = false;
        update();
    }
    // Called last because it emits clicked(): handlers then see the released state, and no member
    // is touched after them.
    QPushButton::mouseReleaseEvent(event);
}

} // namespace vellora::controls
