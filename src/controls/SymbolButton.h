#pragma once

#include <QColor>
#include <QPushButton>

namespace vellora::controls {

// The state a symbol button draws from.
struct SymbolButtonState
{
    bool pressed = false;
    bool hovered = false;
    bool enabled = true;
    bool dark = false;
    bool drawBorder = false;
};

// What a symbol button draws: its box and the tint of its symbol.
struct SymbolButtonLook
{
    QColor background;
    QColor border;
    int borderWidth = 0;
    QColor tint;
    bool operator==(const SymbolButtonLook &) const = default;
};

// The look of a state: pressed outranks hover, and a disabled button ignores hover.
SymbolButtonLook symbolButtonLook(const SymbolButtonState &state);

// A small push button that shows one symbol (an icon, drawn in the button colour as a
// template) or one short title, in a rounded box that reacts to the pointer: tinted
// while hovered, strongly tinted while pressed. After a release it shows its plain
// look until the pointer leaves and comes back. Main thread only.
class SymbolButton : public QPushButton
{
    Q_OBJECT
public:
    // `iconOnly`: the icon scaled down to fit, no title; otherwise the title alone.
    explicit SymbolButton(bool iconOnly, QWidget *parent = nullptr);

    void setDrawBorder(bool drawBorder);
    bool drawBorder() const { return m_state.drawBorder; }
    // The state as drawn now (enabled and the appearance read afresh).
    SymbolButtonState state() const;
    SymbolButtonLook look() const { return symbolButtonLook(state()); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const bool m_iconOnly;
    SymbolButtonState m_state;
};

// The icon drawn in one colour over its own shape (a template image).
QPixmap tintedPixmap(const QIcon &icon, const QSize &size, qreal devicePixelRatio, const QColor &tint);

} // namespace vellora::controls
