#pragma once

#include "controls/Appearance.h"

#include <QColor>
#include <QWidget>

class QPalette;

namespace vellora::controls {

// How a group box is filled in each appearance.
enum class GroupBoxFill {
    // The inspector's groups: black in the dark appearance, the window's colour darkened
    // by a tenth of black in the light one.
    Inspector,
    // The settings' groups: "#3A3A3C" at 0.4 in the dark appearance, unfilled in the light.
    Settings,
};

// The colour of a fill in an appearance; `palette` gives the window's colour.
QColor groupBoxColor(GroupBoxFill fill, bool dark, const QPalette &palette);

// A box that gathers related controls on a fill with rounded corners. The fill follows
// the appearance as it is when the box paints, so a change of the application's palette
// restyles it at once. Main thread only.
class GroupBox : public QWidget, public Surface
{
public:
    static constexpr qreal kCornerRadius = 10.0;

    explicit GroupBox(GroupBoxFill fill, QWidget *parent = nullptr);

    GroupBoxFill fill() const { return m_fill; }
    // The colour the box is filled with now.
    QColor fillColor() const;
    QColor surfaceColor() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    GroupBoxFill m_fill;
};

} // namespace vellora::controls
