#pragma once

#include <QColor>
#include <QPalette>
#include <QPushButton>

namespace vellora::controls {

// The colours of a hover button in its normal and its hover state. A colour left invalid
// comes from the palette when drawn: the button text, the highlight for the hover text
// and the borders, the highlight at alpha 0.1 behind the hovered button, clear otherwise;
// so an unset colour follows a change of appearance.
struct HoverButtonColors
{
    QColor normalText;
    QColor hoverText;
    QColor normalBorder;
    QColor hoverBorder;
    QColor normalBackground;
    QColor hoverBackground;
};

struct HoverButtonLook
{
    QColor text;
    QColor border;
    QColor background;
    bool operator==(const HoverButtonLook &) const = default;
};

// The hover colours while the pointer is over the button or it is held down, else the
// normal ones (all resolved). A disabled button ignores the pointer and draws the
// palette's disabled text in a faint border.
HoverButtonLook hoverButtonLook(const HoverButtonColors &colors, bool hovering, bool down, bool enabled = true,
                                const QPalette &palette = QPalette());
// The colours with every unset one taken from the palette.
HoverButtonColors resolvedHoverButtonColors(const HoverButtonColors &colors, const QPalette &palette);

// A text button in a rounded box whose text, border and background colours change while
// the pointer is over it. Each setter redraws at once. Main thread only.
class HoverButton : public QPushButton
{
    Q_OBJECT
public:
    explicit HoverButton(const QString &title = QString(), QWidget *parent = nullptr);

    // The colours as drawn now.
    HoverButtonColors colors() const { return resolvedHoverButtonColors(m_colors, palette()); }
    void setNormalTextColor(const QColor &color);
    void setHoverTextColor(const QColor &color);
    void setNormalBorderColor(const QColor &color);
    void setHoverBorderColor(const QColor &color);
    void setNormalBackgroundColor(const QColor &color);
    void setHoverBackgroundColor(const QColor &color);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    bool hovering() const { return m_hovering; }
    HoverButtonLook look() const { return hoverButtonLook(m_colors, m_hovering, isDown(), isEnabled(), palette()); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    HoverButtonColors m_colors;
    double m_cornerRadius = 8;
    double m_borderWidth = 2;
    bool m_hovering = false;
};

} // namespace vellora::controls
