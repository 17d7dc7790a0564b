#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>
#include <span>

class QPainter;

namespace vellora::settings {

// A borderless button of the picture groups (shapes, fittings, positionings) that draws
// a small picture, and the marks of the group's choice: a border around the chosen
// button, or a fill behind each button. Main thread only.
class PictureButton : public QAbstractButton
{
    Q_OBJECT
public:
    // Draws the button's picture into the rectangle, in the pen and brush it is given.
    using Glyph = std::function<void(QPainter &, const QRectF &)>;

    PictureButton(const QString &name, const QString &toolTip, Glyph glyph, QSize size, QWidget *parent = nullptr);

    int borderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width);
    // An invalid colour: no fill.
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor &color);

    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Glyph m_glyph;
    QSize m_size;
    int m_borderWidth = 0;
    QColor m_fill;
};

// The blue of a chosen picture button and the grey of the others.
QColor chosenButtonColor();
QColor plainButtonColor();

// The chosen button of a group is framed by a 4-point border in the chosen colour; the
// caller first takes the border off every button of the group.
void setButtonBorder(PictureButton *button);
void setButtonFillColor(const QColor &color, PictureButton *button);
// Takes the border off every button of the group and puts it on the chosen one (none:
// no border at all).
void markChosenButton(std::span<PictureButton *const> group, PictureButton *chosen);

} // namespace vellora::settings
