/*
 * Edits one colour setting through a well that opens a colour chooser and a pull-down of named
 * colours. Both routes set the well's colour first, because storeWellColor writes whatever the
 * well holds and then emits colorChosen; a preview refresh follows, for menu items under the rule
 * passed to the constructor. Display follows the setting: loadControls copies it into the well at
 * construction and when a change to this key is announced, and the menu takes its ticks from it
 * each time it is about to open.
 */
#include "settings/ColorPopUp.h"

#include "controls/ColorChooser.h"
#include "model/ModelRoot.h"
#include "model/StandardColors.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QToolButton>
#include <array>
#include <cmath>

namespace vellora::settings {

namespace {

struct NamedColor
{
    const char *name;
    // A plain function pointer lets a row name a model function or hold a lambda without captures.
    QColor (*color)();
};

// The pull-down's named colours, items 1…13.
const std::array<NamedColor, ColorPopUp::namedColorCount> &namedColors()
{
    // Row order is the item numbering: namedColor indexes this table by position, and the menu's
    // actions are added in the same order.
    static const std::array<NamedColor, ColorPopUp::namedColorCount> table = {{
        {QT_TRANSLATE_NOOP("ColorPopUp", "Black"), &model::colors::black},
        {QT_TRANSLATE_NOOP("ColorPopUp", "Blue"), [] { return QColor::fromRgbF(0.f, 0.f, 1.f); }},
        {QT_TRANSLATE_NOOP("ColorPopUp", "Brown"), &model::colors::brown},
        {QT_TRANSLATE_NOOP("ColorPopUp", "Cyan"), [] { return QColor::fromRgbF(0.f, 1.f, 1.f); }},
        {QT_TRANSLATE_NOOP("ColorPopUp", "Gray"), &model::colors::gray},
        {QT_TRANSLATE_NOOP("ColorPopUp", "Green"), [] { return QColor::fromRgbF(0.f, 1.f, 0.f); }},
        {QT_TRANSLATE_NOOP("ColorPopUp", "Light Gray"), &model::colors::lightGray},
        {QT_TRANSLATE_NOOP("ColorPopUp", "Magenta"), [] { return QColor::fromRgbF(1.f, 0.f, 1.f); }},
        {QT_TRANSLATE_NOOP("ColorPopUp", "Orange"), [] { return QColor::fromRgbF(1.f, 0.5f, 0.f); }},
        {QT_TRANSLATE_NOOP("ColorPopUp", "Purple"), [] { return QColor::fromRgbF(0.5f, 0.f, 0.5f); }},
        {QT_TRANSLATE_NOOP("ColorPopUp", "Red"), [] { return QColor::fromRgbF(1.f, 0.f, 0.f); }},
        {QT_TRANSLATE_NOOP("ColorPopUp", "White"), &model::colors::white},
        {QT_TRANSLATE_NOOP("ColorPopUp", "Yellow"), [] { return QColor::fromRgbF(1.f, 1.f, 0.f); }},
    }};
    return table;
}

constexpr QSize swatchSize(26, 14);
// A menu item's icon: the tick column, then the swatch.
constexpr int tickWidth = 14;
// 14 for the tick plus 26 for the swatch makes an icon 40 wide and 14 high.
constexpr QSize itemIconSize(tickWidth + swatchSize.width(), swatchSize.height());

// Menu icons at the swatch's width, so a swatch is not shrunk to a square icon's box.
class SwatchMenuStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        // This metric is one number for both sides of a square box, so the larger side, 40, is
        // returned and the 40 by 14 icon fits unscaled.
        if (metric == PM_SmallIconSize)
            return itemIconSize.width();
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// The swatch with a tick before it when the item is the current colour: the style would
// only frame a ticked item's icon.
QPixmap itemIcon(const QColor &color, bool ticked, const QColor &tickColor, qreal ratio)
{
    // Allocated in device pixels but painted in logical ones: at a ratio of 2 the pixmap is 80 by
    // 28, while the coordinates below still run to 40 by 14.
    QPixmap pixmap(itemIconSize * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (ticked) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(tickColor, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tick[] = {{2.5, 7.5}, {5.5, 10.5}, {10.5, 3.5}};
        painter.drawPolyline(tick, 3);
    }
    // Drawn at the same offset with or without a tick, so the swatches line up down the menu.
    painter.drawPixmap(tickWidth, 0, ColorPopUp::swatch(color, ratio));
    return pixmap;
}

// A checkerboard under a colour that is not opaque, so a clear colour reads as clear.
void paintColor(QPainter &painter, const QRect &rect, const QColor &color)
{
    if (color.alpha() < 255) {
        painter.fillRect(rect, Qt::white);
        const int cell = 4;
        // Every second row starts one cell further right, and cells are painted two cell widths
        // apart. With the left edge at 1, the first row has grey at x = 1, 9, 17 and the second at
        // 5, 13, 21. Clipping to the rectangle matters when its sides are not multiples of 4.
        for (int y = rect.top(); y <= rect.bottom(); y += cell)
            for (int x = rect.left() + ((y - rect.top()) / cell % 2) * cell; x <= rect.right(); x += 2 * cell)
                painter.fillRect(QRect(x, y, cell, cell).intersected(rect), QColor(204, 204, 204));
    }
    // Blended over what is beneath, so a fully clear colour leaves the checkerboard as it is.
    painter.fillRect(rect, color);
}

} // namespace

ColorPopUp::ColorPopUp(model::ModelRoot &model, const model::schema::Setting<QColor> &key, PreviewRefresh refresh,
                       QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_key(key)
    , m_refresh(refresh)
    , m_chooser(
          [](const QColor &initial, QWidget *dialogParent) { return controls::chooseColor(initial, dialogParent); })
{
    setObjectName(key.name() + QStringLiteral("PopUp"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);

    m_well = new QToolButton;
    m_well->setObjectName(key.name() + QStringLiteral("Well"));
    m_well->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_well->setIconSize(QSize(36, 16));
    m_well->setToolTip(tr("Choose a colour"));
    connect(m_well, &QToolButton::clicked, this, [this] {
        // The chooser is looked up at click time, so one set later through setColorChooser is used
        // here too.
        const QColor chosen = m_chooser(m_wellColor, window());
        // An invalid colour means nothing was chosen: the well, the setting and the preview stay
        // as they were.
        if (!chosen.isValid())
            return;
        setWellColor(chosen);
        wellAction();
    });

    m_menu = new QMenu(this);
    auto *style = new SwatchMenuStyle;
    // Setting a style on a widget does not pass ownership, so the menu is made its parent and
    // deletes it.
    style->setParent(m_menu);
    m_menu->setStyle(style);
    for (int index = 0; index < namedColorCount; ++index) {
        // The named actions must come first in the menu, since updateMenu matches actions to
        // colours by position.
        QAction *action = m_menu->addAction(tr(namedColors()[std::size_t(index)].name));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, index] { chooseItem(firstNamedItem + index); });
    }
    m_menu->addSeparator();
    QAction *other = m_menu->addAction(tr("Other Color\u2026"));
    connect(other, &QAction::triggered, this, [this] { chooseItem(colorDialogItem); });
    connect(m_menu, &QMenu::aboutToShow, this, &ColorPopUp::updateMenu);

    m_pullDown = new QToolButton;
    m_pullDown->setObjectName(key.name() + QStringLiteral("PullDown"));
    m_pullDown->setPopupMode(QToolButton::InstantPopup);
    m_pullDown->setMenu(m_menu);
    m_pullDown->setToolTip(tr("Choose a named colour"));

    row->addWidget(m_well);
    row->addWidget(m_pullDown);
    row->addStretch(1);
    loadControls();
    // Others write the colour too (a shadow makes a clear frame black): the well follows.
    connect(&model.globals().events(), &model::ModelEvents::settingChanged, this,
            [this](const QString &area, const QString &changed) {
                // The area is compared as well, so a key of the same name in another area causes
                // no reload. Reloading only repaints the well and stores nothing, so it cannot set
                // off another change.
                if (changed == m_key.name() && area == model::Globals::areaName(m_key.area))
                    loadControls();
            });
}

ColorPopUp::~ColorPopUp() = default;

void ColorPopUp::loadControls()
{
    setWellColor(m_model.globals().get(m_key));
}

// Changes only the display; storing and signalling are left to the caller, which is why loading
// can use it too.
void ColorPopUp::setWellColor(const QColor &color)
{
    m_wellColor = color;
    paintWell();
}

void ColorPopUp::paintWell()
{
    const qreal ratio = devicePixelRatioF();
    const QSize size = m_well->iconSize();
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintColor(painter, QRect(QPoint(0, 0), size), m_wellColor);
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel outline extends one pixel past the rectangle's width and height, so 36 by 16 is
    // reduced to 35 by 15 to keep the right and bottom edges visible.
    painter.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
    // Ended by hand because the painter is still in scope when the pixmap is copied into the icon.
    painter.end();
    m_well->setIcon(QIcon(pixmap));
}

void ColorPopUp::chooseItem(int index)
{
    const QColor named = namedColor(index);
    if (named.isValid()) {
        setWellColor(named);
        storeWellColor();
    }
    if (index == colorDialogItem)
        openColorDialog();
    // Under WhenColorTaken only an item that gave a named colour refreshes; otherwise every item
    // but the dialog's does. The dialog item is left out because wellAction refreshes by itself
    // once a colour is chosen, and a cancelled dialog needs no refresh.
    const bool refresh = m_refresh == PreviewRefresh::WhenColorTaken ? named.isValid() : index != colorDialogItem;
    if (refresh)
        refreshPreview();
}

void ColorPopUp::openColorDialog()
{
    // The dialog stands for the well: what it answers is the well's action.
    const QColor chosen = m_chooser(m_wellColor, window());
    if (!chosen.isValid())
        return;
    setWellColor(chosen);
    wellAction();
}

void ColorPopUp::wellAction()
{
    storeWellColor();
    refreshPreview();
}

void ColorPopUp::storeWellColor()
{
    // Written before the signal, so a slot that reads the setting finds the new colour.
    m_model.globals().set(m_key, m_wellColor);
    Q_EMIT colorChosen(m_wellColor);
}

void ColorPopUp::refreshPreview()
{
    m_model.output().updatePreviewNow();
}

void ColorPopUp::updateMenu()
{
    // Ticks follow the stored setting. Triggering a checkable action flips its own tick, so all of
    // them are set afresh here, along with icons for the current palette and pixel ratio.
    const QColor current = m_model.globals().get(m_key);
    const qreal ratio = devicePixelRatioF();
    const QList<QAction *> actions = m_menu->actions();
    for (int index = 0; index < namedColorCount && index < actions.size(); ++index) {
        const QColor color = namedColor(firstNamedItem + index);
        const bool ticked = colorsEqual(color, current);
        actions[index]->setChecked(ticked);
        actions[index]->setIcon(QIcon(itemIcon(color, ticked, m_menu->palette().color(QPalette::Text), ratio)));
    }
}

void ColorPopUp::setColorChooser(ColorChooser chooser)
{
    m_chooser = std::move(chooser);
}

QColor ColorPopUp::namedColor(int index)
{
    // Anything outside the named items gives an invalid colour, which chooseItem takes as a sign
    // to store nothing.
    if (index < firstNamedItem || index >= firstNamedItem + namedColorCount)
        return QColor();
    return namedColors()[std::size_t(index - firstNamedItem)].color();
}

bool ColorPopUp::colorsEqual(const QColor &a, const QColor &b)
{
    // An invalid colour equals nothing, not even another invalid one.
    if (!a.isValid() || !b.isValid())
        return false;
    // Both are brought to RGB first, so colours held in different colour models can still match.
    const QColor left = a.toRgb();
    const QColor right = b.toRgb();
    // The tolerance absorbs rounding between float and stored components, yet is far below one
    // 8-bit step of about 0.0039, so neighbouring 8-bit shades stay distinct.
    const auto near = [](float x, float y) { return std::abs(x - y) < 0.0001f; };
    return near(left.redF(), right.redF()) && near(left.greenF(), right.greenF()) && near(left.blueF(), right.blueF())
           && near(left.alphaF(), right.alphaF());
}

QPixmap ColorPopUp::swatch(const QColor &color, qreal devicePixelRatio)
{
    QPixmap pixmap(swatchSize * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The border: the colour blended a fifth of the way toward black.
    const QColor rgb = color.toRgb();
    const QColor border = QColor::fromRgbF(rgb.redF() * 0.8f, rgb.greenF() * 0.8f, rgb.blueF() * 0.8f, rgb.alphaF());
    // The whole swatch is filled with the border colour, then the inner 24 by 12 is painted over,
    // leaving a one-point frame. Pure red gets a frame with red at 0.8.
    painter.fillRect(QRect(QPoint(0, 0), swatchSize), border);
    paintColor(painter, QRect(1, 1, swatchSize.width() - 2, swatchSize.height() - 2), color);
    return pixmap;
}

} // namespace vellora::settings
