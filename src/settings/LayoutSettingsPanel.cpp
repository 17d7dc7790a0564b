/*
 * Builds a column of setting groups, each a button with a short summary under it and a popover for
 * its controls, and keeps them in step with the stored settings. The constructor makes every
 * group's widgets first; content and switches are added to them afterwards, and all later calls
 * find them by group. A changed setting comes in as an area and a key, is mapped to the group that
 * shows it, and that group's summary is composed anew from the stored values. When another
 * document becomes current, a fixed list of load steps runs: each step first repairs stored values
 * and then lets the groups' controls load them. Previews are suppressed while this goes on.
 */
#include "settings/LayoutSettingsPanel.h"

#include "controls/Appearance.h"
#include "controls/GroupBox.h"
#include "controls/HoverButton.h"
#include "controls/Popover.h"
#include "controls/SummaryLabel.h"
#include "model/ModelRoot.h"
#include "settings/LayoutSummaries.h"
#include "settings/ProgrammaticEditing.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace vellora::settings {

namespace doc = model::schema::document;

namespace {

// A red disc with a white "!", in colours of its own in either appearance (a picture, so
// no palette given to every widget recolours it).
QPixmap warningBadge(QFont font)
{
    // Sixteen logical pixels at a ratio of 2 give a 32 by 32 pixmap. Once the ratio is set on the
    // pixmap, the painter works in logical units, so the drawing below keeps to 0 to 16.
    constexpr qreal ratio = 2.0;
    QPixmap badge(QSize(16, 16) * ratio);
    badge.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, so the corners outside the disc must be cleared before
    // painting.
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe0, 0x34, 0x2b));
    painter.drawEllipse(QRectF(0, 0, 16, 16));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("!"));
    return badge;
}

// The groups in three boxes: the sheet, the picture frames and the page's texts.
struct Section
{
    // The object name given to the box drawn behind these groups.
    const char *box;
    std::initializer_list<LayoutGroup> groups;
};
// The order here is the order of the rows on screen. Each group must stand in one section, because
// buildGroup runs only for the groups listed and the rest of the panel uses the widgets it makes
// without a check.
const Section sections[] = {
    {"sheetBackgroundBox", {LayoutGroup::PageSize, LayoutGroup::Margins, LayoutGroup::Layout, LayoutGroup::Background}},
    {"imageFramesBackgroundBox",
     {LayoutGroup::PicFormats, LayoutGroup::PicFitting, LayoutGroup::Stroke, LayoutGroup::Shadow}},
    {"textFramesBackgroundBox", {LayoutGroup::Headers, LayoutGroup::Footers, LayoutGroup::Watermark}},
};

// The order in which every summary but the fitting one is rebuilt.
constexpr LayoutGroup summaryOrder[] = {
    LayoutGroup::Headers, LayoutGroup::Footers, LayoutGroup::Watermark,  LayoutGroup::Layout,   LayoutGroup::Shadow,
    LayoutGroup::Stroke,  LayoutGroup::Margins, LayoutGroup::Background, LayoutGroup::PageSize, LayoutGroup::PicFormats,
};

// The order matters where a step's repair feeds a later one: Shape may switch the frame fill on,
// so it comes before PictureBoxFill, whose controls then load the settled value.
constexpr LoadStep loadOrder[] = {
    LoadStep::GridCounts,      LoadStep::PageType,    LoadStep::FacingPages, LoadStep::Fitting,
    LoadStep::ScalingAndAngle, LoadStep::Positioning, LoadStep::Shape,       LoadStep::Polaroid,
    LoadStep::LayoutType,      LoadStep::Background,  LoadStep::Orientation, LoadStep::PictureBoxFill,
    LoadStep::StrokeLook,      LoadStep::HeadersOn,   LoadStep::FootersOn,   LoadStep::AngleRandomize,
    LoadStep::StrokeOn,        LoadStep::Shadow,      LoadStep::Opacities,   LoadStep::HeadersFormat,
    LoadStep::FootersFormat,   LoadStep::Watermark,   LoadStep::AutoRotate,  LoadStep::DimensionsAndLimits,
};

// The groups' names, which name their popovers' controls.
const char *const popoverNames[] = {"pageSize",   "margins",        "layout",         "picFormats",
                                    "picFitting", "picFrameStroke", "picFrameShadow", "background",
                                    "headers",    "footers",        "watermarks"};

// Closing these popovers hides the colour and typeface panels and rebuilds the summary.
bool tidiesUpOnClose(LayoutGroup group)
{
    switch (group) {
    case LayoutGroup::Shadow:
    case LayoutGroup::Stroke:
    case LayoutGroup::Background:
    case LayoutGroup::Headers:
    case LayoutGroup::Footers:
    case LayoutGroup::Watermark:
        return true;
    default:
        return false;
    }
}

// The group whose summary shows the "Document" key; none for keys no summary shows.
std::optional<LayoutGroup> groupOfDocumentKey(const QString &key)
{
    // Built on the first call and kept, so the key strings are read only when they are needed and
    // not while static objects are still being constructed.
    static const QHash<QString, LayoutGroup> groups = [] {
        QHash<QString, LayoutGroup> map;
        const auto add = [&map](LayoutGroup group, std::initializer_list<const QString *> keys) {
            for (const QString *key : keys)
                map.insert(*key, group);
        };
        namespace k = model::keys::document;
        add(LayoutGroup::PageSize, {&k::pageType, &k::width, &k::height, &k::portrait});
        add(LayoutGroup::Margins,
            {&k::topMargin, &k::bottomMargin, &k::leftMargin, &k::rightMargin, &k::useFacingPages});
        add(LayoutGroup::Layout, {&k::layoutType, &k::rowCount, &k::columnCount});
        // The shape type belongs to this summary alone, though it also decides whether the stroke
        // button is enabled; switchesGroup covers that second effect.
        add(LayoutGroup::PicFormats, {&k::pictureShapeType, &k::pictureBoxHasColorFill, &k::pictureBoxOpacity,
                                      &k::pictureFrameAngle, &k::pictureFrameAngleRandomize, &k::imageOpacity});
        add(LayoutGroup::PicFitting, {&k::pictureFittingType, &k::imagePositioningType});
        add(LayoutGroup::Stroke, {&k::picStrokeOn, &k::picStrokeType, &k::strokeWidth});
        add(LayoutGroup::Background, {&k::backgroundOn, &k::backgroundType, &k::bleed});
        return map;
    }();
    // Exact keys are tried before the prefixes below, so a key listed in the table goes to its
    // listed group whatever it begins with.
    if (const auto found = groups.constFind(key); found != groups.constEnd())
        return *found;
    // The shadow, header, footer and watermark groups are matched by prefix, so a new key that
    // begins this way refreshes its summary without an entry in the table.
    if (key.startsWith(QLatin1String("picFrameShadow")))
        return LayoutGroup::Shadow;
    if (key.startsWith(QLatin1String("headers")))
        return LayoutGroup::Headers;
    if (key.startsWith(QLatin1String("footers")))
        return LayoutGroup::Footers;
    if (key.startsWith(QLatin1String("watermark")))
        return LayoutGroup::Watermark;
    return std::nullopt;
}

// Keys that turn a group on or off, and so enable its button.
bool switchesGroup(const QString &key)
{
    namespace k = model::keys::document;
    // The shape type is no on/off switch, but it is listed because one shape disables the stroke
    // button even while the stroke is on.
    for (const QString *on : {&k::backgroundOn, &k::headersOn, &k::footersOn, &k::watermarkOn, &k::picStrokeOn,
                              &k::picFrameShadowOn, &k::pictureShapeType})
        if (key == *on)
            return true;
    return false;
}

// A background picture that can still be drawn: a readable image or PDF file.
bool backgroundPictureReadable(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable())
        return false;
    // A PDF is accepted by its suffix alone, in upper or lower case, without a look at its
    // contents. For other files QImageReader has to recognise the format, which does not decode
    // the whole picture.
    return info.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0 || QImageReader(path).canRead();
}

// Composes the text only when it is shown.
template <typename Compose>
QString pageTextSummary(const QVariantMap &document, const model::schema::Setting<bool> &on, Compose compose)
{
    // When the setting is off, compose is not called at all and an empty text is passed on.
    const bool shown = model::access::get(document, on);
    return summaries::pageText(shown, shown ? compose() : QString());
}

} // namespace

// The title is picked by the group's integer value, so the array must follow the order of the
// enum. A new group needs an entry here and in popoverNames, or the index runs past the end.
QString layoutGroupTitle(LayoutGroup group)
{
    static const char *const titles[] = {"Page Size", "Margins",    "Layout",  "Picture Formats", "Fitting",  "Stroke",
                                         "Shadow",    "Background", "Headers", "Footers",         "Watermark"};
    return QCoreApplication::translate("LayoutSettingsPanel", titles[int(group)]);
}

// The groups are built before the switch, the connections and the first refresh, all of which use
// the widgets buildGroup stores.
LayoutSettingsPanel::LayoutSettingsPanel(model::ModelRoot &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("layoutSettingsPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    // One grid, so that the buttons of every box line up; each box lies under its rows,
    // with a thin row and column of padding on each side.
    m_grid = new QGridLayout;
    // Five columns: 0 and 4 are padding, 1 holds a group's switch, 2 its button, and 3 takes the
    // spare width. A summary spans columns 2 and 3.
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(2);
    m_grid->setColumnStretch(3, 1);
    m_grid->setColumnMinimumWidth(0, 2);
    m_grid->setColumnMinimumWidth(4, 2);
    // A group takes two rows, the button and its summary. For the first box, padding is row 0, the
    // four groups start at rows 1, 3, 5 and 7, and padding is row 9. The box then spans 10 rows,
    // row 10 is the gap, and the next box starts at row 11.
    int row = 0;
    for (const Section &section : sections) {
        auto *box = new controls::GroupBox(controls::GroupBoxFill::Settings, this);
        box->setObjectName(QLatin1String(section.box));
        const int first = row;
        m_grid->setRowMinimumHeight(row++, 4);
        for (LayoutGroup group : section.groups) {
            buildGroup(group, layoutGroupTitle(group), row);
            row += 2;
        }
        m_grid->setRowMinimumHeight(row, 4);
        m_grid->addWidget(box, first, 0, row - first + 1, 5);
        // The box shares its cells with the buttons and summaries, so it must lie at the bottom of
        // the stack; above them it would cover them and take their clicks.
        box->lower();
        m_grid->setRowMinimumHeight(++row, 6);
        ++row;
    }
    // The widgets made by buildGroup for the grid have no parent until now; adding the grid to the
    // panel's own layout makes them children of the panel.
    column->addLayout(m_grid);
    column->addStretch(1);

    // The background switch and its warning badge stand beside the background button.
    m_backgroundCheck = new QCheckBox;
    m_backgroundCheck->setObjectName(QStringLiteral("backgroundCheckButton"));
    m_backgroundCheck->setToolTip(tr("Draw a background on every page"));
    setGroupSwitch(LayoutGroup::Background, m_backgroundCheck);
    // The clicked signal comes from the user's click and not from setChecked, so setting the box
    // from the stored value neither stores it again nor toggles the popover.
    connect(m_backgroundCheck, &QCheckBox::clicked, this, [this] { backgroundCheckButtonAction(); });
    m_backgroundBadge = new QLabel;
    m_backgroundBadge->setObjectName(QStringLiteral("backgroundBadge"));
    m_backgroundBadge->setFixedSize(16, 16);
    m_backgroundBadge->setPixmap(warningBadge(m_backgroundBadge->font()));
    m_backgroundBadge->setToolTip(tr("No background picture is chosen."));
    m_backgroundBadge->hide();
    // The cast holds because buildGroup gives every switch slot a QHBoxLayout. The check box was
    // added first, so the badge stands to its right.
    static_cast<QHBoxLayout *>(at(LayoutGroup::Background).switchSlot->layout())->addWidget(m_backgroundBadge);

    model::ModelEvents &events = m_model.globals().events();
    // Other changes to the set of open documents leave the controls alone; only a change of the
    // current document reloads them.
    connect(&events, &model::ModelEvents::openDocumentsChanged, this, [this](model::DocumentsChanges changes) {
        if (changes.testFlag(model::DocumentsChange::Current))
            loadDocumentControlsForAppDocument();
    });
    connect(&events, &model::ModelEvents::settingChanged, this, [this](const QString &area, const QString &key) {
        using model::Globals;
        // Page size and margin summaries depend on the unit, so a new unit rebuilds the summaries.
        // The fitting summary is not among them, as it shows no lengths.
        if (area == Globals::areaName(model::schema::Area::Preferences)) {
            if (key == model::keys::preferences::unitsType)
                setAllDocumentShortSummaryFields();
        } else if (area == Globals::areaName(model::schema::Area::Captions)) {
            // The layout summary also tells about captions, a setting that lives outside the
            // document's own area.
            if (key == model::keys::captions::addCaptions)
                refreshSummary(LayoutGroup::Layout);
        } else if (area == Globals::areaName(model::schema::Area::Document)) {
            // The three tests are independent, as one key can matter to several of them: the
            // background switch changes a summary, the badge and a button.
            if (const auto group = groupOfDocumentKey(key))
                refreshSummary(*group);
            // The prefix takes in more keys than the summary table does. The badge also depends on
            // whether a picture is specified, which the background summary's keys leave out.
            if (key.startsWith(QLatin1String("background")))
                updateBackgroundRedBadgeStatus();
            if (switchesGroup(key))
                updateGroupButtonEnabling();
        }
    });
    controls::Appearance::follow(this, [this](bool dark) { applyTint(dark); });
    updateGroupButtonEnabling();
    setAllDocumentShortSummaryFields();
    // The call before this one leaves the fitting group out, so its first summary is made
    // separately.
    refreshSummary(LayoutGroup::PicFitting);
}

LayoutSettingsPanel::~LayoutSettingsPanel() = default;

// Makes the fixed widgets of one group in grid rows row and row + 1 and stores them in its entry.
// The popover stays without content until setGroupContent is called.
void LayoutSettingsPanel::buildGroup(LayoutGroup group, const QString &title, int row)
{
    Group &entry = at(group);
    // The summary goes under its button, where the narrow pane leaves it the whole width.
    entry.switchSlot = new QWidget;
    auto *slotLayout = new QHBoxLayout(entry.switchSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->setSpacing(4);
    // A button reads a single ampersand as the mark of a shortcut key, so one in a translated
    // title is doubled to be shown as itself.
    entry.button = new controls::HoverButton(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
    entry.button->setObjectName(QLatin1String(popoverNames[int(group)]) + QStringLiteral("PopoverButton"));
    entry.button->setFocusPolicy(Qt::TabFocus); // a click leaves the field being edited to the toggle
    entry.button->setMinimumWidth(120);
    entry.summary = new controls::SummaryLabel;
    entry.summary->setTextInteractionFlags(Qt::NoTextInteraction);
    // With the width ignored, a long summary cannot force the panel wider; the label takes
    // whatever width its columns have.
    entry.summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    entry.summary->setContentsMargins(4, 0, 0, 6);
    m_grid->addWidget(entry.switchSlot, row, 1);
    m_grid->addWidget(entry.button, row, 2, Qt::AlignLeft);
    m_grid->addWidget(entry.summary, row + 1, 2, 1, 2);

    entry.popover = new controls::Popover(this);
    entry.popover->setObjectName(QLatin1String(popoverNames[int(group)]) + QStringLiteral("Popover"));
    connect(entry.button, &QAbstractButton::clicked, this, [this, group] { togglePopover(group); });
    // The tidying hangs on the closed signal and not on togglePopover, because the popover's own
    // close button closes it without going through the toggle.
    connect(entry.popover, &controls::Popover::closed, this, [this, group] { popoverClosed(group); });
}

// Wraps the controls in a frame with a title row and hands it to the group's popover. The group
// must have been built already. The layout makes content a child of the frame, so the caller no
// longer owns it.
void LayoutSettingsPanel::setGroupContent(LayoutGroup group, QWidget *content)
{
    Group &entry = at(group);
    // The controls under a title row with the popover's close button.
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(8, 4, 8, 8);
    column->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    // The move icon says the popover can be dragged off into a window of its own.
    auto *move = new QLabel(QStringLiteral("\u2725"));
    move->setObjectName(QLatin1String(popoverNames[int(group)]) + QStringLiteral("PopoverMoveIcon"));
    move->setToolTip(tr("Drag to keep this panel open in a window of its own"));
    auto *title = new QLabel(layoutGroupTitle(group));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *close = new QToolButton;
    close->setObjectName(QLatin1String(popoverNames[int(group)]) + QStringLiteral("PopoverCloseButton"));
    close->setText(QStringLiteral("\u00D7"));
    close->setAutoRaise(true);
    close->setToolTip(tr("Close"));
    connect(close, &QToolButton::clicked, entry.popover, &QWidget::close);
    titleRow->addWidget(move);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    column->addWidget(content, 1);
    entry.popover->setContentWidget(frame);
    entry.popover->setDetachable(true, {move, close});
    entry.popover->setWindowTitle(layoutGroupTitle(group));
    entry.content = content;
    // Null when the content is not a SettingsGroup. Such content is still shown, but it gets no
    // load steps and no popoverShown call, and it cannot ask for a new summary.
    entry.controls = qobject_cast<SettingsGroup *>(content);
    if (entry.controls)
        connect(entry.controls, &SettingsGroup::summaryChanged, this, [this, group] { refreshSummary(group); });
}

QWidget *LayoutSettingsPanel::groupContent(LayoutGroup group) const
{
    return at(group).content;
}

// Puts the switch in the slot left of the group's button, which becomes its parent. A further call
// adds another widget beside the first and replaces nothing.
void LayoutSettingsPanel::setGroupSwitch(LayoutGroup group, QAbstractButton *groupSwitch)
{
    Group &entry = at(group);
    entry.switchSlot->layout()->addWidget(groupSwitch);
}

bool LayoutSettingsPanel::isPopoverOpen(LayoutGroup group) const
{
    return at(group).popover->isShown();
}

controls::Popover *LayoutSettingsPanel::popover(LayoutGroup group) const
{
    return at(group).popover;
}

controls::HoverButton *LayoutSettingsPanel::groupButton(LayoutGroup group) const
{
    return at(group).button;
}

controls::SummaryLabel *LayoutSettingsPanel::summaryLabel(LayoutGroup group) const
{
    return at(group).summary;
}

// A click on the button of an open popover only closes it and leaves the focus where it is.
// Opening shows the popover, tells its controls, and then ends any editing under way in the
// panel's window.
void LayoutSettingsPanel::togglePopover(LayoutGroup group)
{
    Group &entry = at(group);
    if (entry.popover->isShown()) {
        entry.popover->close();
        return;
    }
    entry.popover->showRelativeTo(entry.button);
    if (entry.controls)
        entry.controls->popoverShown();
    // A field being edited commits its value now; that end of editing is the program's.
    const ProgrammaticEditingScope programmatic;
    // The group button does not take focus on a click, so a field being edited still has it here.
    // Clearing it makes the field finish while the scope above is alive; without the scope this
    // would count as the user's own end of editing.
    if (QWidget *focused = entry.button->window()->focusWidget())
        focused->clearFocus();
}

void LayoutSettingsPanel::closePopover(LayoutGroup group)
{
    if (isPopoverOpen(group))
        at(group).popover->close();
}

// Reached however the popover was closed. Colour and typeface panels opened from its controls
// would otherwise stay on screen with no popover behind them.
void LayoutSettingsPanel::popoverClosed(LayoutGroup group)
{
    if (!tidiesUpOnClose(group))
        return;
    closeColorAndFontPanels();
    refreshSummary(group);
}

void LayoutSettingsPanel::closeColorAndFontPanels()
{
    // Goes through the whole application's windows, so every visible colour dialog is cancelled,
    // whichever part of the program opened it.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QColorDialog *>(window); dialog && dialog->isVisible())
            dialog->reject();
    }
    // The typeface panel is closed through a callback, and nothing happens when none has been set.
    if (m_closeFontPanel)
        m_closeFontPanel();
}

// Composes the text from the stored values on every call and keeps nothing, so a caller must store
// a new value before it asks for the summary.
QString LayoutSettingsPanel::computedSummary(LayoutGroup group) const
{
    const QVariantMap &document = m_model.globals().getDocumentValue();
    const int units = int(m_model.globals().get(model::schema::preferences::unitsType));
    model::Document &texts = m_model.document();
    switch (group) {
    case LayoutGroup::PageSize:
        return summaries::pageSize(document, units);
    case LayoutGroup::Margins:
        return summaries::margins(document, units);
    case LayoutGroup::Layout:
        return summaries::layout(document, m_model.globals().get(model::schema::captions::addCaptions));
    case LayoutGroup::PicFormats:
        return summaries::pictureFormats(document);
    case LayoutGroup::PicFitting:
        return summaries::pictureFitting(document);
    case LayoutGroup::Stroke:
        return summaries::stroke(document);
    case LayoutGroup::Shadow:
        return summaries::shadow(document);
    case LayoutGroup::Background:
        return summaries::background(document);
    case LayoutGroup::Headers:
        // Headers and footers share one composing function, and its second argument picks between
        // them: true here, false for the footers.
        return pageTextSummary(document, doc::headersOn, [&texts] { return texts.composeHAndFCaption(1, true); });
    case LayoutGroup::Footers:
        return pageTextSummary(document, doc::footersOn, [&texts] { return texts.composeHAndFCaption(1, false); });
    case LayoutGroup::Watermark:
        return pageTextSummary(document, doc::watermarkOn, [&texts] { return texts.composeWatermarkCaption(1); });
    }
    // Every group returns from the switch above. It has no default label, so a compiler can warn
    // when a new group is left out.
    return QString();
}

void LayoutSettingsPanel::refreshSummary(LayoutGroup group)
{
    at(group).summary->setSummary(computedSummary(group));
}

QString LayoutSettingsPanel::summaryText(LayoutGroup group) const
{
    return at(group).summary->text();
}

// Leaves out the fitting summary; a caller that wants that one fresh too has to refresh it itself,
// as the constructor and the document load do.
void LayoutSettingsPanel::setAllDocumentShortSummaryFields()
{
    for (LayoutGroup group : summaryOrder)
        refreshSummary(group);
}

// The value is stored before the buttons are updated, because updateGroupButtonEnabling sets this
// check box from the stored value and would otherwise undo the click.
void LayoutSettingsPanel::backgroundCheckButtonAction()
{
    const bool on = m_backgroundCheck->isChecked();
    m_model.globals().set(doc::backgroundOn, on);
    updateGroupButtonEnabling();
    // Switching on opens the popover and switching off closes it. If it is already in the wanted
    // state it is left alone, since a toggle would reverse it.
    if (on != isPopoverOpen(LayoutGroup::Background))
        togglePopover(LayoutGroup::Background);
    updateBackgroundRedBadgeStatus();
    m_model.output().updatePreviewNow();
    refreshSummary(LayoutGroup::Background);
}

// The badge needs all three conditions: background on, type 1 and no picture specified. A change
// to any one of them hides it.
void LayoutSettingsPanel::updateBackgroundRedBadgeStatus()
{
    const model::Globals &globals = m_model.globals();
    m_backgroundBadge->setVisible(globals.get(doc::backgroundOn) && int(globals.get(doc::backgroundType)) == 1
                                  && !globals.get(doc::backgroundImageSpecified));
}

// Shows the button's tooltip at the pointer at once, without the usual wait for hovering.
void LayoutSettingsPanel::showExplanation(QWidget *button)
{
    QToolTip::showText(QCursor::pos(), button->toolTip(), button);
}

// Takes every state from the stored settings, so it can be called at any time and any number of
// times, but only after a new value has been stored.
void LayoutSettingsPanel::updateGroupButtonEnabling()
{
    const model::Globals &globals = m_model.globals();
    m_backgroundCheck->setChecked(globals.get(doc::backgroundOn));
    at(LayoutGroup::Background).button->setEnabled(globals.get(doc::backgroundOn));
    at(LayoutGroup::Headers).button->setEnabled(globals.get(doc::headersOn));
    at(LayoutGroup::Footers).button->setEnabled(globals.get(doc::footersOn));
    at(LayoutGroup::Watermark).button->setEnabled(globals.get(doc::watermarkOn));
    // Shape 5 keeps the stroke button disabled even when the stroke is switched on.
    at(LayoutGroup::Stroke)
        .button->setEnabled(globals.get(doc::picStrokeOn) && int(globals.get(doc::pictureShapeType)) != 5);
    at(LayoutGroup::Shadow).button->setEnabled(globals.get(doc::picFrameShadowOn));
}

// Runs the load steps for the current document, then brings buttons, badge and summaries up to
// date once all repairs are stored.
void LayoutSettingsPanel::loadDocumentControlsForAppDocument()
{
    model::PageModelFlags &flags = m_model.globals().pageModelFlags();
    // The earlier value is kept and put back at the end, so a load that starts while previews are
    // already suppressed does not switch them on again for its caller.
    const bool suppressed = flags.suppressPreviewUpdate;
    flags.suppressPreviewUpdate = true;
    for (LoadStep step : loadOrder) {
        // The repairs come first in each step, so that the summaries and controls below read the
        // corrected values.
        applyLoadWrites(m_model.globals(), step);
        switch (step) {
        case LoadStep::Background:
            m_backgroundCheck->setChecked(m_model.globals().get(doc::backgroundOn));
            refreshSummary(LayoutGroup::Background);
            break;
        case LoadStep::HeadersOn:
            refreshSummary(LayoutGroup::Headers);
            break;
        case LoadStep::FootersOn:
            refreshSummary(LayoutGroup::Footers);
            break;
        case LoadStep::StrokeOn:
            refreshSummary(LayoutGroup::Stroke);
            break;
        default:
            break;
        }
        // All groups get a step before the next one begins, so a step's repairs and loading are
        // finished across the panel when the following step reads the settings.
        for (const Group &group : m_groups) {
            if (group.controls)
                group.controls->loadControls(step);
        }
    }
    updateGroupButtonEnabling();
    updateBackgroundRedBadgeStatus();
    setAllDocumentShortSummaryFields();
    // The fitting controls rebuild their summary only when a load changes what they store.
    refreshSummary(LayoutGroup::PicFitting);
    flags.suppressPreviewUpdate = suppressed;
}

// Repairs stored values that do not fit together, one load step at a time; steps without a case
// write nothing. Each write is made only when the value needs it, so a second run over a repaired
// document changes nothing.
void applyLoadWrites(model::Globals &globals, LoadStep step)
{
    switch (step) {
    case LoadStep::Shape: {
        // Rounded, bevelled, inverse and elliptic frames are always filled.
        const int shape = int(globals.get(doc::pictureShapeType));
        // Shape 0 and shapes above 4 keep the fill as it is stored.
        if (shape >= 1 && shape <= 4 && !globals.get(doc::pictureBoxHasColorFill))
            globals.set(doc::pictureBoxHasColorFill, true);
        break;
    }
    case LoadStep::Background:
        // A background picture that was moved or trashed is dropped.
        if (globals.get(doc::backgroundImageSpecified)
            && backgroundPictureReadable(globals.get(doc::backgroundImagePath)))
            break;
        // Reached when the picture cannot be read and also when none is specified, so a path left
        // behind without its flag is cleared as well.
        if (globals.get(doc::backgroundImageSpecified))
            globals.set(doc::backgroundImageSpecified, false);
        if (!globals.get(doc::backgroundImagePath).isEmpty())
            globals.set(doc::backgroundImagePath, QString());
        break;
    // Only a fully clear colour is replaced, and by opaque black; a colour that is merely
    // translucent stays as it is.
    case LoadStep::Shadow:
        // A shadow needs a frame to cast it: a clear frame turns black.
        if (globals.get(doc::picFrameShadowOn) && globals.get(doc::pictureBoxColor).alpha() == 0)
            globals.set(doc::pictureBoxColor, QColor(Qt::black));
        break;
    case LoadStep::DimensionsAndLimits: {
        // No margin is larger than a quarter of the page in its direction.
        const float quarterWidth = globals.get(doc::width) * 0.25f;
        const float quarterHeight = globals.get(doc::height) * 0.25f;
        // On a page 600 wide and 800 high the limits are 150 and 200: a left margin of 170 is cut
        // to 150, while a top margin of 170 stays. A margin equal to its limit is kept.
        for (const auto *margin : {&doc::leftMargin, &doc::rightMargin})
            if (globals.get(*margin) > quarterWidth)
                globals.set(*margin, quarterWidth);
        for (const auto *margin : {&doc::topMargin, &doc::bottomMargin})
            if (globals.get(*margin) > quarterHeight)
                globals.set(*margin, quarterHeight);
        break;
    }
    default:
        break;
    }
}

void LayoutSettingsPanel::applyTint(bool dark)
{
    // In the light appearance the group buttons and summaries are drawn in blue (disabled
    // ones keep their grey); the dark one keeps the palette's colours.
    const QColor blue = dark ? QColor() : controls::Appearance::systemBlue();
    // The colours are set in both appearances, with an invalid colour in the dark one. Skipping
    // the calls there would leave the blue from an earlier light appearance in place.
    for (const Group &group : m_groups) {
        controls::Appearance::setRoleColor(group.button, QPalette::ButtonText, blue);
        controls::Appearance::setRoleColor(group.summary, QPalette::WindowText, blue);
    }
}

} // namespace vellora::settings
