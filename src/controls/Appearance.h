#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>

#include <functional>
#include <initializer_list>

class QButtonGroup;
class QWidget;

namespace vellora::controls {

// A widget that paints a fill of its own under its children (a box, a shaded sheet), so
// that the colour the controls on it sit on can be told without drawing.
class Surface
{
public:
    // The fill laid over what lies under the widget while its window is active;
    // transparent for none.
    virtual QColor surfaceColor() const = 0;

protected:
    ~Surface() = default;
};

// Whether the application looks dark or light, and the colours that follow from it.
// Qt 6.4 has no colour-scheme hint, so the answer is told from the application's
// palette; it is asked afresh on every call, never cached.
//
// Everything styled by the appearance is styled through follow(): its styling runs once
// when it is built and again after every change of the application's palette, so a
// change gives exactly the colours a start in that appearance gives. Main thread only.
class Appearance final : public QObject
{
    Q_OBJECT
public:
    // Styles for the appearance: dark or light.
    using Style = std::function<void(bool dark)>;

    // Runs `style` now and again after every change of the application's palette or of a
    // window's, once every widget holds the new palette, for as long as `owner` lives. A
    // style sets every colour it owns in both appearances: what it leaves to the palette
    // in one it must hand back to the palette (setRoleColor with no colour) in the other.
    static void follow(QObject *owner, Style style);

    // `roles` of `widget` in `color` while active; with an invalid colour these roles, and
    // every other one, follow the palette again. Its parts (the widgets in it, in its
    // window) take these roles from it.
    static void setRoleColor(QWidget *widget, std::initializer_list<QPalette::ColorRole> roles,
                             const QColor &color = QColor());
    static void setRoleColor(QWidget *widget, QPalette::ColorRole role, const QColor &color = QColor())
    {
        setRoleColor(widget, {role}, color);
    }

    // From now on, for as long as `owner` lives, every check box, radio button and text
    // field of the application that shows is drawn with a rim that stands out from what it
    // sits on by at least 3:1, in either appearance: where the style's rim (a shade of the
    // window colour) would not, the control is given a window colour whose shade does.
    static void outlineControls(QObject *owner);

    // From now on, for as long as `segments` lives, its checked button (the chosen segment
    // of a row of exclusive buttons) stands out from the others by at least 3:1, in either
    // appearance: it is filled in the palette's highlight, made lighter or darker as far
    // as that takes, with its text in the colour that reads best on that fill.
    static void markChosenSegment(QButtonGroup *segments);

    // True when the application's palette is a dark one.
    static bool isRunningDarkMode();
    // True when the palette's windows are darker than their text.
    static bool isDark(const QPalette &palette);
    // The tint of buttons and summaries: blue in the light appearance, mint in the dark.
    static QColor colorForButton();
    static QColor colorForButton(bool dark);
    // The blue of tinted controls and texts in the light appearance.
    static QColor systemBlue() { return colorForButton(false); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    Appearance(QObject *owner, Style style);
    void restyle();

    Style m_style;
    bool m_pending = false;
};

} // namespace vellora::controls
