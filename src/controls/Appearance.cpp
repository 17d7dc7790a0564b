#include "controls/Appearance.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QWidget>

#include <cmath>
#include <optional>

namespace vellora::controls {

namespace {
const auto kRestyle = QEvent::Type(QEvent::registerEventType());
const auto kOutline = QEvent::Type(QEvent::registerEventType());

// What controls are asked of their rims (the contrast that accessibility guidance asks of
// controls is 3:1), with a little to spare for the style's rounding.
constexpr double kRimContrast = 3.3;

// What the chosen segment of a row is asked of its fill against the others' (3:1, as for
// the rims, with room for the shades of a pointer over them), and of its text against its
// fill (4.5:1, as for text).
constexpr double kChosenContrast = 3.5;
constexpr double kChosenTextContrast = 4.5;

// The rims the style draws in shades of a control's window colour: a check box's square,
// a radio button's circle, a text field's edge (the shades are Fusion's, the style of the
// desktop themes).
enum class Rim { Square, Circle, Field };

std::optional<Rim> rimOf(const QWidget *widget)
{
    if (!widget->styleSheet().isEmpty())
        return std::nullopt; // drawn as its sheet says
    if (qobject_cast<const QCheckBox *>(widget))
        return Rim::Square;
    if (qobject_cast<const QRadioButton *>(widget))
        return Rim::Circle;
    if (const auto *spinBox = qobject_cast<const QAbstractSpinBox *>(widget))
        return spinBox->hasFrame() ? std::optional(Rim::Field) : std::nullopt;
    if (const auto *field = qobject_cast<const QLineEdit *>(widget)) {
        const QWidget *parent = field->parentWidget();
        // The editor inside a spin box or combo box has the edge of its owner.
        if (field->hasFrame() && !qobject_cast<const QAbstractSpinBox *>(parent)
            && !qobject_cast<const QComboBox *>(parent))
            return Rim::Field;
    }
    return std::nullopt;
}

QColor rimColor(Rim rim, const QColor &window)
{
    switch (rim) {
    case Rim::Square:
        return window.darker(140).lighter(110);
    case Rim::Circle:
        return window.darker(150);
    case Rim::Field:
        break;
    }
    return window.darker(140);
}

// The window colour from which the style draws `rim` in about `color`.
QColor windowForRim(Rim rim, const QColor &color)
{
    switch (rim) {
    case Rim::Square:
        return color.darker(110).lighter(140);
    case Rim::Circle:
        return color.lighter(150);
    case Rim::Field:
        break;
    }
    return color.lighter(140);
}

QColor mixed(const QColor &from, const QColor &to, double share)
{
    const auto mix = [share](double a, double b) { return a + (b - a) * share; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())));
}

QColor over(const QColor &top, const QColor &under)
{
    return mixed(under, top, top.alphaF());
}

// The contrast of two colours by their relative luminance, from 1:1 to 21:1.
double contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &color) {
        const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
    };
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// How far `rim`, drawn from `window`, stands out from `backdrop`. The circle is smoothed:
// even its truest pixels hold only nine tenths of its colour.
double rimContrast(Rim rim, const QColor &window, const QColor &backdrop)
{
    const QColor drawn = rimColor(rim, window);
    return contrastRatio(rim == Rim::Circle ? mixed(backdrop, drawn, 0.9) : drawn, backdrop);
}

// The window colour that gives `rim` enough contrast with `backdrop`: the nearest one to
// the backdrop on the way to the text colour; none where the natural one gives enough.
QColor outlinedWindow(Rim rim, const QColor &backdrop, const QColor &natural, const QColor &text)
{
    if (rimContrast(rim, natural, backdrop) >= kRimContrast)
        return {};
    constexpr int kSteps = 64;
    for (int step = 1; step < kSteps; ++step) {
        const QColor window = windowForRim(rim, mixed(backdrop, text, double(step) / kSteps));
        if (rimContrast(rim, window, backdrop) >= kRimContrast)
            return window;
    }
    return windowForRim(rim, text);
}

// The colours a chosen segment is given.
struct ChosenLook
{
    QColor fill;
    QColor text;
};

// The colour the style fills `button` with in `palette`, checked or not (inside its left
// edge, half-way down), as the style draws it while active.
QColor panelFill(const QAbstractButton *button, const QPalette &palette, bool checked)
{
    QStyleOptionToolButton option;
    option.rect = QRect(0, 0, 24, 24);
    option.palette = palette;
    option.palette.setCurrentColorGroup(QPalette::Active);
    option.state = QStyle::State_Enabled | QStyle::State_Active | (checked ? QStyle::State_On : QStyle::State_Raised);
    option.toolButtonStyle = Qt::ToolButtonTextOnly;
    QImage drawn(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(palette.color(QPalette::Active, QPalette::Window));
    QPainter painter(&drawn);
    button->style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, button);
    painter.end();
    return drawn.pixelColor(4, option.rect.center().y());
}

// The highlight, or the nearest colour to it on the way to white or black (whichever lies
// farther from the others' fill) that the style draws standing out from the others; the
// text is the highlight's own where it reads on that, else white or black.
ChosenLook chosenLook(const QAbstractButton *button, const QPalette &inherited)
{
    const QColor others = panelFill(button, inherited, false);
    const QColor away =
        contrastRatio(Qt::white, others) > contrastRatio(Qt::black, others) ? QColor(Qt::white) : QColor(Qt::black);
    const QColor highlight = inherited.color(QPalette::Active, QPalette::Highlight);
    QPalette palette = inherited;
    ChosenLook look{away, {}};
    QColor drawn = away;
    constexpr int kSteps = 32;
    for (int step = 0; step < kSteps; ++step) {
        const QColor fill = mixed(highlight, away, double(step) / kSteps);
        palette.setColor(QPalette::Active, QPalette::Button, fill);
        drawn = panelFill(button, palette, true);
        if (contrastRatio(drawn, others) >= kChosenContrast) {
            look.fill = fill;
            break;
        }
    }
    const QColor highlightedText = inherited.color(QPalette::Active, QPalette::HighlightedText);
    if (contrastRatio(highlightedText, drawn) >= kChosenTextContrast)
        look.text = highlightedText;
    else
        look.text = contrastRatio(Qt::white, drawn) > contrastRatio(Qt::black, drawn) ? Qt::white : Qt::black;
    return look;
}

// The palette bits of `roles` while active and inactive, the ones a style sets.
QPalette::ResolveMask bitsOf(std::initializer_list<QPalette::ColorRole> roles)
{
    QPalette probe;
    for (const QPalette::ColorRole role : roles) {
        probe.setColor(QPalette::Active, role, Qt::black);
        probe.setColor(QPalette::Inactive, role, Qt::black);
    }
    return probe.resolveMask();
}

// The window colour: the one role the outlines set.
QPalette::ResolveMask outlineBits()
{
    return bitsOf({QPalette::Window});
}

// The parts of `widget` (a spin box's editor, a header's scroll bars) take the colours of
// `bits` from it, as in a start, even where a palette given to every widget holds them.
void handBack(QWidget *widget, QPalette::ResolveMask bits)
{
    for (QWidget *part : widget->findChildren<QWidget *>()) {
        QPalette own = part->palette();
        if (part->window() == widget->window() && (own.resolveMask() & bits)) {
            own.setResolveMask(own.resolveMask() & ~bits);
            part->setPalette(own);
        }
    }
}

// Lays the fills painted at `point` of `widget` over `color`, from the widget up through
// its children that lie there, bottom first, until `target`; true once it is reached.
bool layFills(const QWidget *widget, const QPoint &point, const QWidget *target, QColor &color)
{
    if (!widget->isWindow() && widget->autoFillBackground())
        color = over(widget->palette().color(QPalette::Active, widget->backgroundRole()), color);
    if (const auto *surface = dynamic_cast<const Surface *>(widget))
        color = over(surface->surfaceColor(), color);
    for (const QObject *object : widget->children()) {
        const auto *child = qobject_cast<const QWidget *>(object);
        if (!child || child->isWindow() || child->isHidden() || !child->geometry().contains(point))
            continue;
        if (child == target || layFills(child, point - child->pos(), target, color))
            return true;
    }
    return false;
}

// The opaque colour painted under `point` of `widget` (its own coordinates) by its window,
// the widgets it lies in and the ones below it: their backgrounds where they fill them,
// and the fills of surfaces. Always the active window's colours, as the rims are chosen
// for: a window is often shown, and so outlined, before it becomes active.
QColor backdrop(const QWidget *widget, const QPoint &point)
{
    const QWidget *window = widget->window();
    QColor color = window->palette().color(QPalette::Active, window->backgroundRole());
    color.setAlpha(255);
    if (window != widget)
        layFills(window, widget->mapTo(window, point), widget, color);
    return color;
}

// Gives a shown control the window colour its rim needs on what it sits on, and hands a
// hidden one back to its inherited window colour, as a start would have it.
void outline(QWidget *control, bool shown)
{
    const std::optional<Rim> rim = rimOf(control);
    if (!rim)
        return;
    QPalette palette = control->palette();
    palette.setResolveMask(palette.resolveMask() & ~outlineBits());
    if (shown) {
        QPoint centre = control->rect().center();
        if (*rim != Rim::Field) {
            QStyleOptionButton option;
            option.initFrom(control);
            const auto element = *rim == Rim::Square ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator;
            centre = control->style()->subElementRect(element, &option, control).center();
        }
        const QWidget *parent = control->parentWidget();
        const QPalette inherited = parent ? parent->palette() : QApplication::palette(control);
        const QColor window =
            outlinedWindow(*rim, backdrop(control, centre), inherited.color(QPalette::Active, QPalette::Window),
                           palette.color(QPalette::Active, QPalette::WindowText));
        if (window.isValid()) {
            palette.setColor(QPalette::Active, QPalette::Window, window);
            palette.setColor(QPalette::Inactive, QPalette::Window, window);
        }
    }
    control->setPalette(palette);
    handBack(control, outlineBits());
}

// Outlines the controls of the whole application as they show, and all of them again
// after every change of the palette, once every other style has run.
class ControlOutlines final : public QObject
{
public:
    explicit ControlOutlines(QObject *owner) : QObject(owner)
    {
        QCoreApplication::instance()->installEventFilter(this);
        Appearance::follow(this, [this](bool) {
            // Posted again, behind the other styles' runs of this change: a box's fill
            // may be set by one of them.
            if (!m_pending) {
                m_pending = true;
                QCoreApplication::postEvent(this, new QEvent(kOutline), Qt::LowEventPriority);
            }
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType())
            outline(static_cast<QWidget *>(watched), type == QEvent::Show);
        return QObject::eventFilter(watched, event);
    }
    bool event(QEvent *event) override
    {
        if (event->type() != kOutline)
            return QObject::event(event);
        m_pending = false;
        for (QWidget *widget : QApplication::allWidgets())
            outline(widget, widget->isVisible());
        return true;
    }

private:
    bool m_pending = false;
};

// Fills the checked buttons of a row of segments in the chosen look, and hands the others
// back to the palette, as the buttons are checked and after every change of the palette.
class ChosenSegment final : public QObject
{
public:
    explicit ChosenSegment(QButtonGroup *segments) : QObject(segments), m_segments(segments)
    {
        connect(segments, &QButtonGroup::buttonToggled, this, [](QAbstractButton *button, bool) { mark(button); });
        // Shown, a button may lie in something coloured otherwise than when it was made.
        for (QAbstractButton *button : segments->buttons())
            button->installEventFilter(this);
        Appearance::follow(this, [this](bool) {
            for (QAbstractButton *button : m_segments->buttons())
                mark(button);
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *button = qobject_cast<QAbstractButton *>(watched); button && button->group() == m_segments)
                mark(button);
        return QObject::eventFilter(watched, event);
    }

private:
    static void mark(QAbstractButton *button)
    {
        QPalette palette = button->palette();
        palette.setResolveMask(palette.resolveMask() & ~bitsOf({QPalette::Button, QPalette::ButtonText}));
        if (button->isChecked()) {
            // The colours it would have unmarked: those of what it lies in, while active.
            const QWidget *parent = button->parentWidget();
            const QPalette inherited = parent ? parent->palette() : QApplication::palette(button);
            const ChosenLook look = chosenLook(button, inherited);
            for (const auto group : {QPalette::Active, QPalette::Inactive}) {
                palette.setColor(group, QPalette::Button, look.fill);
                palette.setColor(group, QPalette::ButtonText, look.text);
            }
        }
        button->setPalette(palette);
    }

    QButtonGroup *m_segments;
};

} // namespace

Appearance::Appearance(QObject *owner, Style style) : QObject(owner), m_style(std::move(style))
{
    // A palette change reaches the application object as an event; the paletteChanged
    // signal is deprecated in Qt 6.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

void Appearance::follow(QObject *owner, Style style)
{
    Q_ASSERT(owner);
    auto *follower = new Appearance(owner, std::move(style));
    follower->restyle();
}

void Appearance::setRoleColor(QWidget *widget, std::initializer_list<QPalette::ColorRole> roles, const QColor &color)
{
    // A palette made afresh resolves no role: only the ones set here stay the widget's own.
    QPalette palette;
    if (color.isValid()) {
        for (const QPalette::ColorRole role : roles) {
            palette.setColor(QPalette::Active, role, color);
            palette.setColor(QPalette::Inactive, role, color);
        }
    }
    widget->setPalette(palette);
    handBack(widget, bitsOf(roles));
}

void Appearance::outlineControls(QObject *owner)
{
    Q_ASSERT(owner);
    new ControlOutlines(owner);
}

void Appearance::markChosenSegment(QButtonGroup *segments)
{
    Q_ASSERT(segments);
    new ChosenSegment(segments);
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
    // The application hears of a new palette before its windows do, and they take it from
    // events of their own, posted or sent. The styling is posted below those, so it runs
    // once every widget holds the new palette, and before the widgets paint (their
    // repaints come later still). Several changes in one turn restyle once.
    // A platform theme may give every widget a palette while the application's stays
    // as it was (one scheme given again): a window's new palette restyles as well.
    const bool applicationPalette =
        watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange;
    const bool windowPalette = event->type() == QEvent::PaletteChange && watched->isWidgetType()
                               && static_cast<QWidget *>(watched)->isWindow();
    if ((applicationPalette || windowPalette) && !m_pending) {
        m_pending = true;
        QCoreApplication::postEvent(this, new QEvent(kRestyle), Qt::LowEventPriority);
    }
    return QObject::eventFilter(watched, event);
}

bool Appearance::event(QEvent *event)
{
    if (event->type() == kRestyle) {
        restyle();
        return true;
    }
    return QObject::event(event);
}

void Appearance::restyle()
{
    m_pending = false;
    m_style(isRunningDarkMode());
}

} // namespace vellora::controls
