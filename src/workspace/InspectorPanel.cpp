/*
 * Shows what the selected frames hold and allow, and turns clicks into commands. The constructor
 * builds the widgets section by section, connects them to the model's events and then fills them
 * once. From then on, a relevant event runs setPageItemButtonsStatus, which gathers model values
 * into an InspectorInput, has inspectorState turn them into m_state, and lets the apply methods
 * copy that state into the widgets. Clicks go the other way, through the std::function entries of
 * m_commands, while the number fields work on entries of ManualPlacement. The apply methods read
 * m_state and not the model's selection, so m_state has to be replaced before they run.
 */
#include "workspace/InspectorPanel.h"

#include "controls/Appearance.h"
#include "controls/GroupBox.h"
#include "controls/NumericField.h"
#include "controls/Popover.h"
#include "controls/SymbolButton.h"
#include "model/ModelRoot.h"
#include "model/Units.h"
#include "model/keys/AreaNames.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "render/ImageCache.h"
#include "workspace/CaptionEditor.h"
#include "workspace/ImageInfoPanel.h"
#include "workspace/ManualPlacement.h"
#include "workspace/PicturePathBar.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace vellora::workspace {

namespace prefs = model::keys::preferences;

// Answers a resource path, or an empty string for None; MarkedLabel::setLabel takes the empty
// string as the sign to hide its mark. The switch has no default label, so a compiler that checks
// enum switches can point out a mark added later without an icon.
QString inspectorMarkIcon(InspectorMark mark)
{
    switch (mark) {
    case InspectorMark::Skip:
        return QStringLiteral(":/icons/inspector-skip.svg");
    case InspectorMark::Unskip:
        return QStringLiteral(":/icons/inspector-unskip.svg");
    case InspectorMark::Replace:
        return QStringLiteral(":/icons/inspector-replace.svg");
    case InspectorMark::Place:
        return QStringLiteral(":/icons/inspector-place.svg");
    case InspectorMark::Embedded:
        return QStringLiteral(":/icons/mark-embedded.svg");
    case InspectorMark::AutoFlow:
        return QStringLiteral(":/icons/mark-autoflow.svg");
    case InspectorMark::Manual:
        return QStringLiteral(":/icons/mark-manual.svg");
    case InspectorMark::Automatic:
        return QStringLiteral(":/icons/mark-automatic.svg");
    case InspectorMark::Editable:
        return QStringLiteral(":/icons/mark-editable.svg");
    case InspectorMark::None:
        break;
    }
    return {};
}

// A label in one of the inspector's text styles, with its mark before (or after) the text.
class MarkedLabel final : public QWidget
{
public:
    // Both orders end with a stretch, which takes the spare width, so mark and text stay together
    // at the left edge however wide the row grows.
    explicit MarkedLabel(bool markAfter, QWidget *parent = nullptr) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(3);
        m_mark = new QLabel(this);
        // The mark keeps its room when there is none, so the text stays where it is.
        m_mark->setFixedSize(12, 12);
        QSizePolicy keep = m_mark->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        m_mark->setSizePolicy(keep);
        m_text = new QLabel(this);
        row->addWidget(markAfter ? m_text : m_mark);
        row->addWidget(markAfter ? m_mark : m_text);
        row->addStretch(1);
    }

    // Works in two steps: the text colour is compared with the label's real palette on each call,
    // then the rest is skipped when label, colour and pixel ratio equal those of the last drawing.
    // The ratio counts because a window moved from a screen at ratio 1 to one at ratio 2 needs a
    // sharper mark for the same label.
    void setLabel(const StyledLabel &label)
    {
        // The active window's colours, as a start takes them, whether or not it is active now.
        const QColor colour = label.style == LabelStyle::Muted
                                  ? palette().color(QPalette::Active, QPalette::PlaceholderText)
                                  : controls::Appearance::colorForButton();
        // The text's colour is checked where it is held, not against the one set last: a
        // platform theme's new palette can take it away without a change of appearance.
        if (m_text->palette().color(QPalette::Active, QPalette::WindowText) != colour)
            controls::Appearance::setRoleColor(m_text, QPalette::WindowText, colour);
        // Every refresh sets the label; the tinted mark is drawn again only when it differs.
        if (m_shown && *m_shown == label && m_colour == colour && m_ratio == devicePixelRatioF())
            return;
        // These three describe what is drawn below and must be stored together; a new input to the
        // drawing needs its own remembered value in the test above, or a change of it would not
        // show.
        m_shown = label;
        m_colour = colour;
        m_ratio = devicePixelRatioF();
        QFont font = this->font();
        // The size starts from this widget's own font, not from the text label's, so repeated
        // calls do not shrink it further: 13 points give 12 each time, and 6.5 points stop at 6.
        font.setPointSizeF(std::max(6.0, font.pointSizeF() - 1));
        font.setItalic(label.style != LabelStyle::Accent);
        m_text->setFont(font);
        m_text->setText(label.text);
        const QString icon = inspectorMarkIcon(label.mark);
        // A mark that is hidden keeps its old pixmap, which does no harm because a visible mark
        // gets a new one right after.
        m_mark->setVisible(!icon.isEmpty());
        if (!icon.isEmpty())
            m_mark->setPixmap(controls::tintedPixmap(QIcon(icon), QSize(12, 12), devicePixelRatioF(), colour));
    }

    QString text() const { return m_text->text(); }
    // A label that names a button acts as part of it: a click on it runs `action`.
    void setClickAction(std::function<void()> action) { m_clickAction = std::move(action); }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // An accepted press makes this widget the receiver of the matching release. QWidget's own
        // handler ignores the press, which would hand the click on to the parent and leave the
        // action without its release.
        if (m_clickAction && event->button() == Qt::LeftButton)
            event->accept();
        else
            QWidget::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_clickAction && event->button() == Qt::LeftButton) {
            event->accept();
            // As with a push button, moving the pointer off the label before letting go cancels
            // the click.
            if (rect().contains(event->position().toPoint()))
                m_clickAction();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }

private:
    // Empty for labels that only show a state; their mouse events then go to QWidget unchanged.
    std::function<void()> m_clickAction;
    QLabel *m_mark = nullptr;
    QLabel *m_text = nullptr;
    // The label as last drawn; empty until the first setLabel, so that the first call gets past
    // the comparison.
    std::optional<StyledLabel> m_shown;
    QColor m_colour;
    qreal m_ratio = 0;
};

namespace {

// The parent owns the button. An empty tool tip, as the span buttons pass, shows none.
controls::SymbolButton *symbolButton(const QString &icon, const QString &toolTip, QWidget *parent)
{
    auto *button = new controls::SymbolButton(true, parent);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(toolTip);
    return button;
}

// What the selection shows or hides beside other controls keeps its room while hidden, so
// the inspector needs one width whatever is selected and the pane holding it stays put.
void keepRoomWhileHidden(std::initializer_list<QWidget *> widgets)
{
    // sizePolicy() answers a copy, so the changed policy has to be set back to take effect.
    for (QWidget *widget : widgets) {
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
    }
}

} // namespace

// The order of the build calls is also the order of the rows: buildTypeSection puts its pull-downs
// into three boxes, under the path in the picture box and above the fields that
// buildPlacementSection adds to the position box. All the widgets must exist before followModel
// and the first refresh, because the apply methods use them without null checks.
InspectorPanel::InspectorPanel(model::ModelRoot &model, render::ImageCache &cache, QWidget *parent)
    : QWidget(parent), m_model(model), m_cache(cache)
{
    setObjectName(QStringLiteral("pageItemInspector"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    // Four rounded boxes: the picture, its grid cell, its position and its caption.
    const auto box = [this, column](const char *name) {
        // The box goes into the panel's column at once, while the caller gets the layout inside
        // it; the boxes therefore stand in the order of the calls below.
        auto *group = new controls::GroupBox(controls::GroupBoxFill::Inspector, this);
        group->setObjectName(QLatin1String(name));
        auto *inside = new QVBoxLayout(group);
        inside->setContentsMargins(8, 8, 8, 8);
        inside->setSpacing(6);
        column->addWidget(group);
        return inside;
    };
    QVBoxLayout *picture = box("imageBox");
    QVBoxLayout *gridCell = box("gridCellBox");
    QVBoxLayout *position = box("imagePositionBox");
    QVBoxLayout *caption = box("captionBox");
    buildPictureSection(picture);
    buildTypeSection(picture, position, caption);
    buildFrameSection(gridCell);
    buildPlacementSection(position);
    buildCaptionSection(caption);
    column->addStretch(1);

    followModel();
    // The labels' tint follows the appearance: shown again, they take the new one.
    controls::Appearance::follow(this, [this](bool) {
        // The state itself has not changed, so m_state is shown again without asking the model.
        // These two methods are the ones that call MarkedLabel::setLabel, which sees the new
        // colour and draws again.
        applyPicture();
        applyButtons();
    });
    // The first fill, as no event has arrived yet. The stateChanged signal it emits comes before
    // the creator of the panel can connect to it, so a listener has to fetch its first state
    // another way.
    setPageItemButtonsStatus();
}

// Defaulted here, where ManualPlacement is a complete type, as a std::unique_ptr needs in order to
// delete what it holds.
InspectorPanel::~InspectorPanel() = default;

// Handed out as a plain QWidget, because MarkedLabel is defined in this source file and callers
// cannot use its own methods.
QWidget *InspectorPanel::replaceLabel() const
{
    return m_replaceLabel;
}

void InspectorPanel::buildPictureSection(QVBoxLayout *column)
{
    auto *row = new QHBoxLayout;
    m_thumbnail = new QLabel(this);
    m_thumbnail->setObjectName(QStringLiteral("singleImagePreview"));
    m_thumbnail->setFixedSize(kThumbnailSide, kThumbnailSide);
    m_thumbnail->setAlignment(Qt::AlignCenter);
    row->addWidget(m_thumbnail);

    auto *buttons = new QVBoxLayout;
    m_replace = symbolButton(inspectorMarkIcon(InspectorMark::Replace), tr("Replace"), this);
    m_replaceLabel = new MarkedLabel(true, this);
    m_remove = symbolButton(QStringLiteral(":/icons/inspector-remove.svg"), tr("Remove"), this);
    auto *replaceRow = new QHBoxLayout;
    replaceRow->addWidget(m_replace);
    replaceRow->addWidget(m_replaceLabel, 1);
    replaceRow->addWidget(m_remove);
    m_infoButton = symbolButton(QStringLiteral(":/icons/inspector-info.svg"), tr("Image Info"), this);
    m_infoButton->setObjectName(QStringLiteral("imageInfoButton"));
    replaceRow->addWidget(m_infoButton);
    buttons->addLayout(replaceRow);
    m_typeLabel = new QLabel(this);
    m_typeLabel->setObjectName(QStringLiteral("singleImageTypeTextField"));
    buttons->addWidget(m_typeLabel);
    buttons->addStretch(1);
    row->addLayout(buttons, 1);
    column->addLayout(row);

    m_path = new PicturePathBar(this);
    m_path->setObjectName(QStringLiteral("singleImagePath"));
    column->addWidget(m_path);
    // A selection without a picture leaves the room of the path and of the Replace title,
    // so that nothing around them moves.
    keepRoomWhileHidden({m_path, m_replaceLabel});

    // The label beside the button is the button's title: a click on it is a click on the button.
    m_replaceLabel->setClickAction([this] {
        // Going through the button keeps one way to the command and lets the label obey the
        // button's enabled state.
        if (m_replace->isEnabled())
            m_replace->click();
    });
    connect(m_replace, &QPushButton::clicked, this, [this] {
        // The command is looked up at the click, so it can be set after the panel is built.
        // Calling an empty std::function throws std::bad_function_call, hence the test here and in
        // the other slots.
        if (m_commands.replaceOrPlace)
            m_commands.replaceOrPlace();
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        if (m_commands.remove)
            m_commands.remove();
    });
    m_infoPopover = new controls::Popover(this);
    m_infoPopover->setObjectName(QStringLiteral("imageInfoPopover"));
    m_infoPanel = new ImageInfoPanel(m_model);
    m_infoPopover->setContentWidget(m_infoPanel);
    m_infoPopover->setDetachable(true);
    connect(m_infoButton, &QPushButton::clicked, this, &InspectorPanel::toggleImageInfo);
    connect(m_path, &PicturePathBar::itemChosen, this, [this](const QString &path) {
        if (m_commands.openPath && !path.isEmpty())
            m_commands.openPath(path);
    });
    // The cache reports each picture it finishes, so paths other than the one on show are passed
    // over.
    connect(&m_cache, &render::ImageCache::thumbnailReady, this, [this](const QString &path) {
        if (path == m_state.thumbnailPath)
            showThumbnail();
    });
    // This signal names no path, so whatever thumbnail is on show is asked for again;
    // showThumbnail returns early if the cache answers the same image.
    connect(&m_cache, &render::ImageCache::filesChanged, this, [this] {
        if (!m_state.thumbnailPath.isEmpty())
            showThumbnail();
    });
}

// Builds the three pull-downs, each into the box it belongs to, and adds the commands over many
// frames to two of their menus. Picking a type only runs a command; the ticks and labels are set
// from the state by applyButtons.
void InspectorPanel::buildTypeSection(QVBoxLayout *picture, QVBoxLayout *position, QVBoxLayout *caption)
{
    // The second choice is the one that passes true: Embedded, Manual or Editable. The order of
    // the two actions must also agree with applyButtons, where tickedItem 1 ticks the first and 2
    // the second.
    const auto makePullDown = [this](QVBoxLayout *column, PullDown &pullDown, const QString &title,
                                     const QString &first, const QString &second,
                                     const std::function<void(bool)> &choose) {
        auto *row = new QHBoxLayout;
        pullDown.button = new QToolButton(this);
        pullDown.button->setText(title);
        pullDown.button->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(pullDown.button);
        pullDown.first = menu->addAction(first);
        pullDown.second = menu->addAction(second);
        pullDown.first->setCheckable(true);
        pullDown.second->setCheckable(true);
        pullDown.button->setMenu(menu);
        // triggered comes from a user's choice and not from setChecked, so the ticks that
        // applyButtons sets on a refresh do not run the command again.
        connect(pullDown.first, &QAction::triggered, this, [choose] { choose(false); });
        connect(pullDown.second, &QAction::triggered, this, [choose] { choose(true); });
        pullDown.label = new MarkedLabel(false, this);
        row->addWidget(pullDown.button);
        row->addWidget(pullDown.label, 1);
        column->addLayout(row);
    };
    makePullDown(picture, m_imageType, tr("Image Type"), tr("Auto-Flow"), tr("Embedded"), [this](bool embedded) {
        if (m_commands.setImageType)
            m_commands.setImageType(embedded);
    });
    m_imageType.first->setIcon(QIcon(inspectorMarkIcon(InspectorMark::AutoFlow)));
    m_imageType.second->setIcon(QIcon(inspectorMarkIcon(InspectorMark::Embedded)));
    // Commands over many frames, after the selection's own types.
    const auto addCommand = [this](PullDown &pullDown, const QString &title,
                                   std::function<void()> InspectorCommands::*command) {
        // A pointer to the member is kept rather than a copy of the function, so the entry is read
        // when the menu item is chosen and one set after this point is found.
        connect(pullDown.button->menu()->addAction(title), &QAction::triggered, this, [this, command] {
            if (m_commands.*command)
                (m_commands.*command)();
        });
    };
    m_imageType.button->menu()->addSeparator();
    addCommand(m_imageType, tr("Lock All Auto-Flow Images on This Page"), &InspectorCommands::lockPage);
    addCommand(m_imageType, tr("Lock All Auto-Flow Images in Document"), &InspectorCommands::lockDocument);
    addCommand(m_imageType, tr("Change Image Type of All Images…"), &InspectorCommands::batchImageType);
    makePullDown(position, m_positioning, tr("Positioning"), tr("Auto"), tr("Manual"), [this](bool manual) {
        if (m_commands.setPositioning)
            m_commands.setPositioning(manual);
    });
    makePullDown(caption, m_captionType, tr("Caption"), tr("Auto"), tr("Editable"), [this](bool editable) {
        if (m_commands.setCaptionType)
            m_commands.setCaptionType(editable);
    });
    m_captionType.button->menu()->addSeparator();
    addCommand(m_captionType, tr("Change Caption Type of All Images…"), &InspectorCommands::batchCaptions);
    // The row for this button is taken as the last item of the caption box, which makePullDown has
    // just added; another item added to the box in between would put the button in the wrong
    // place.
    m_customCaption = symbolButton(QStringLiteral(":/icons/inspector-caption.svg"), tr("Edit Caption"), this);
    // The caption editor's button sits beside the caption type.
    caption->itemAt(caption->count() - 1)->layout()->addWidget(m_customCaption);
    connect(m_customCaption, &QPushButton::clicked, this, [this] {
        if (m_commands.editCaption)
            m_commands.editCaption();
    });
}

// Lays out one row: skip button and label, a stretch, then left, right, column span, up, down, row
// span. Each amount stands right after the pair of buttons that changes it.
void InspectorPanel::buildFrameSection(QVBoxLayout *column)
{
    auto *row = new QHBoxLayout;
    m_skip = symbolButton(inspectorMarkIcon(InspectorMark::Skip), tr("Skip"), this);
    m_skipLabel = new QLabel(this);
    row->addWidget(m_skip);
    row->addWidget(m_skipLabel);
    row->addStretch(1);
    connect(m_skip, &QPushButton::clicked, this, [this] {
        if (m_commands.skip)
            m_commands.skip();
    });

    // Each entry holds the address of the member pointer, so the loop can both create the button
    // and store it for applyButtons. The order of the entries is the order in the row.
    const struct
    {
        controls::SymbolButton **button;
        const char *icon;
        SpanDirection direction;
    } spans[] = {
        {&m_spanLeft, ":/icons/inspector-span-left.svg", SpanDirection::Left},
        {&m_spanRight, ":/icons/inspector-span-right.svg", SpanDirection::Right},
        {&m_spanUp, ":/icons/inspector-span-up.svg", SpanDirection::Up},
        {&m_spanDown, ":/icons/inspector-span-down.svg", SpanDirection::Down},
    };
    // Made before the loop, which places them as it passes Right and Down.
    m_columnSpan = new QLabel(this);
    m_rowSpan = new QLabel(this);
    for (const auto &span : spans) {
        *span.button = symbolButton(QString::fromLatin1(span.icon), QString(), this);
        // The direction is captured by value, because the table and the loop's reference into it
        // are gone once this method returns, long before a click.
        connect(*span.button, &QPushButton::clicked, this, [this, direction = span.direction] {
            if (m_commands.span)
                m_commands.span(direction);
        });
        row->addWidget(*span.button);
        if (span.direction == SpanDirection::Right)
            row->addWidget(m_columnSpan);
        else if (span.direction == SpanDirection::Down)
            row->addWidget(m_rowSpan);
    }
    column->addLayout(row);
    keepRoomWhileHidden({m_columnSpan, m_rowSpan});
}

// Each field is built on its ManualPlacement entry, so m_placement must be created first. The
// fields get no command here; the flip button is the one control of this section that uses
// m_commands.
void InspectorPanel::buildPlacementSection(QVBoxLayout *column)
{
    m_placement = std::make_unique<ManualPlacement>(m_model);
    // Remembers the unit the entries were made in; applyPlacement compares it with the current one
    // to know when the offset entries are out of date.
    m_placementUnits = m_placement->unitsType();
    const auto field = [this](PlacementValue value, const char *name) {
        auto *numeric = new controls::NumericField(m_placement->entry(value), true, this);
        numeric->setObjectName(QLatin1String(name));
        // Leaves room for eight characters such as -1234.56, measured in the field's own font,
        // plus 24 pixels around them.
        numeric->setMinimumWidth(numeric->fontMetrics().horizontalAdvance(QStringLiteral("-0000.00")) + 24);
        return numeric;
    };
    m_offsetX = field(PlacementValue::OffsetX, "imageXOffsetTextField");
    m_unitX = new QLabel(this);
    m_unitX->setObjectName(QStringLiteral("dimensionUnitsTextField1"));
    m_offsetY = field(PlacementValue::OffsetY, "imageYOffsetTextField");
    m_unitY = new QLabel(this);
    m_unitY->setObjectName(QStringLiteral("dimensionUnitsTextField2"));
    m_angle = field(PlacementValue::Angle, "imageAngleTextField");
    m_scale = field(PlacementValue::Scale, "imageScaleTextField");
    m_flip = symbolButton(QStringLiteral(":/icons/inspector-flip.svg"), tr("Flip Horizontally"), this);
    m_flip->setCheckable(true);
    // clicked is not emitted by setChecked, so neither the line below nor applyPlacement sets off
    // another flip.
    connect(m_flip, &QPushButton::clicked, this, [this] {
        // The button shows the stored flip until the command has stored the new one.
        m_flip->setChecked(m_state.flipped);
        if (m_commands.flip)
            m_commands.flip();
    });
    // One grid, so that the fields of both rows line up in the narrow pane.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->addWidget(new QLabel(tr("X"), this), 0, 0);
    grid->addWidget(m_offsetX, 0, 1);
    grid->addWidget(m_unitX, 0, 2);
    grid->addWidget(new QLabel(tr("Y"), this), 0, 3);
    grid->addWidget(m_offsetY, 0, 4);
    grid->addWidget(m_unitY, 0, 5);
    grid->addWidget(new QLabel(tr("Angle"), this), 1, 0);
    grid->addWidget(m_angle, 1, 1);
    grid->addWidget(new QLabel(tr("Scale"), this), 1, 3);
    grid->addWidget(m_scale, 1, 4);
    grid->addWidget(m_flip, 1, 5);
    // Columns 1 and 4 hold the fields and share the spare width equally; the titles, units and
    // flip button keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    column->addLayout(grid);
    keepRoomWhileHidden({m_unitX, m_unitY});
}

void InspectorPanel::buildCaptionSection(QVBoxLayout * /*column*/)
{
    // The caption is edited in a popover of its own, which can float beside the page.
    m_captionPopover = new controls::Popover(this);
    m_captionPopover->setObjectName(QStringLiteral("customCaptionPopover"));
    m_captionPopover->setWindowTitle(tr("Caption"));
    m_captionEditor = new CaptionEditor(m_model);
    m_captionPopover->setContentWidget(m_captionEditor);
    m_captionPopover->setDetachable(true, {m_captionEditor->moveIcon(), m_captionEditor->closeButton()});
    connect(m_captionEditor, &CaptionEditor::closeRequested, m_captionPopover, &QWidget::close);
    // The panel supplies this command itself, and the Edit Caption button finds it at the click.
    // Code that replaces m_commands as a whole has to carry this entry over, or the button does
    // nothing.
    m_commands.editCaption = [this] { toggleCaptionEditor(); };
}

void InspectorPanel::toggleCaptionEditor()
{
    m_captionPopover->toggle(m_customCaption);
}

// Each connection filters its event down to what currentState reads and then runs the same full
// refresh. A new input in currentState needs its event let through here, or the panel keeps
// showing the old value until something else changes.
void InspectorPanel::followModel()
{
    const model::ModelEvents &events = m_model.globals().events();
    // The changes are flags and one match is enough: Items together with an unrelated flag
    // refreshes, an unrelated flag alone does not.
    connect(&events, &model::ModelEvents::pagesChanged, this, [this](model::PageChanges changes) {
        if (changes
            & (model::PageChange::ItemSelection | model::PageChange::Items | model::PageChange::Contents
               | model::PageChange::Count))
            setPageItemButtonsStatus();
    });
    connect(&events, &model::ModelEvents::pictureListChanged, this, &InspectorPanel::setPageItemButtonsStatus);
    connect(&events, &model::ModelEvents::openDocumentsChanged, this, [this](model::DocumentsChanges changes) {
        if (changes & model::DocumentsChange::Current)
            setPageItemButtonsStatus();
    });
    // Three separate cases: the captions area counts for addCaptions alone, the preferences area
    // for any key, and the document area for the row and column counts. Another key of the
    // captions area, for example, causes no refresh.
    connect(&events, &model::ModelEvents::settingChanged, this, [this](const QString &area, const QString &key) {
        namespace doc = model::keys::document;
        if ((area == model::keys::area::captions && key == model::keys::captions::addCaptions)
            || area == model::keys::area::preferences
            || (area == model::keys::area::document && (key == doc::rowCount || key == doc::columnCount)))
            setPageItemButtonsStatus();
    });
}

// Gathers a snapshot and changes nothing; the decisions are left to inspectorState, which gets its
// values through the input rather than from the model.
InspectorState InspectorPanel::currentState() const
{
    const model::Globals &globals = m_model.globals();
    const model::Output &output = m_model.output();
    const QVariantMap &preferences = globals.getPreferencesValue();
    InspectorInput input;
    input.selection = output.itemSelectionArray();
    input.pages = output.inMemoryPageArray();
    input.previewPageNumber = output.previewPageNumber();
    input.rowCount = output.pageArray().rowCount();
    input.columnCount = output.pageArray().columnCount();
    // A missing key counts as switched on, here and for the two preview settings below;
    // showFlowImagesLinkages has no default given, so when missing it reads as false.
    input.addCaptions = globals.getCaptionsValue().value(model::keys::captions::addCaptions, true).toBool();
    input.previewImages = preferences.value(prefs::previewImages, true).toBool();
    input.previewGuides = preferences.value(prefs::previewGuides, true).toBool();
    input.showFlowImagesLinkages = preferences.value(prefs::showFlowImagesLinkages).toBool();
    // Passed as a function, so the disk is asked for a path when inspectorState calls it.
    // QFileInfo::exists answers false for a symbolic link whose target is gone.
    input.fileExists = [](const QString &path) { return QFileInfo::exists(path); };
    return inspectorState(input);
}

// The one full refresh. The state is replaced first because the apply methods read it, and the
// signal goes out last, so a listener that looks back at the panel finds it already up to date.
void InspectorPanel::setPageItemButtonsStatus()
{
    m_state = currentState();
    applyPicture();
    applyButtons();
    applyPlacement();
    applyCaption();
    m_infoPanel->showState(m_state);
    Q_EMIT stateChanged(m_state);
}

// `shown` is the caller's record of the mark on that button and is updated here along with the
// icon. Setting such a button's icon elsewhere would leave the record wrong and make the early
// return keep the wrong icon.
void InspectorPanel::setMarkIcon(controls::SymbolButton *button, InspectorMark &shown, InspectorMark mark)
{
    // Loading the icon from its SVG file on every refresh cost more than the rest of it.
    if (mark == shown)
        return;
    shown = mark;
    button->setIcon(QIcon(inspectorMarkIcon(mark)));
}

void InspectorPanel::toggleImageInfo()
{
    m_infoPopover->toggle(m_infoButton);
}

// Runs on every refresh and on the cache's signals, so it has to be cheap when nothing changed and
// must cope with a selection that has no thumbnail.
void InspectorPanel::showThumbnail()
{
    if (m_state.thumbnailPath.isEmpty()) {
        // The remembered key and ratio stay as they are. If the same picture is selected next,
        // they still match, and the test for a null pixmap below is what gets it drawn again.
        m_thumbnail->clear();
        return;
    }
    // The cached thumbnail, or a stand-in while the cache makes one in the background.
    const QImage image = m_cache.displayThumbnail(m_state.thumbnailPath, false);
    const qreal ratio = devicePixelRatioF();
    // The same image at the same ratio is shown already: it is not scaled again.
    if (image.cacheKey() == m_thumbnailKey && ratio == m_thumbnailRatio && !m_thumbnail->pixmap().isNull())
        return;
    m_thumbnailKey = image.cacheKey();
    m_thumbnailRatio = ratio;
    // Scaled in device pixels, then marked with the ratio: at ratio 2 the image fits a square of
    // twice kThumbnailSide pixels and is drawn at kThumbnailSide. The proportions are kept, so a
    // 3:2 picture fills the width and two thirds of the height.
    QPixmap pixmap = QPixmap::fromImage(
        image.scaled(QSize(kThumbnailSide, kThumbnailSide) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    m_thumbnail->setPixmap(pixmap);
}

void InspectorPanel::applyPicture()
{
    showThumbnail();
    m_typeLabel->setText(m_state.typeText);
    m_path->setVisible(m_state.pathShown);
    // A hidden bar keeps its former path, and gets the current one before it is seen again.
    if (m_state.pathShown)
        m_path->setPath(m_state.path, m_state.pathMissing, m_state.pathNote);
    m_replace->setEnabled(m_state.replaceEnabled);
    setMarkIcon(m_replace, m_replaceMark, m_state.replaceSymbol);
    m_replaceLabel->setLabel(m_state.replaceLabel);
    // The title goes when the button is disabled, but its room stays, as buildPictureSection asked
    // for.
    m_replaceLabel->setVisible(m_state.replaceEnabled);
    m_remove->setEnabled(m_state.removeEnabled);
}

void InspectorPanel::applyButtons()
{
    m_skip->setEnabled(m_state.skipEnabled);
    setMarkIcon(m_skip, m_skipMark, m_state.unskip ? InspectorMark::Unskip : InspectorMark::Skip);
    m_skipLabel->setText(m_state.skipLabel);
    m_spanUp->setEnabled(m_state.spanUpEnabled);
    m_spanDown->setEnabled(m_state.spanDownEnabled);
    m_spanLeft->setEnabled(m_state.spanLeftEnabled);
    m_spanRight->setEnabled(m_state.spanRightEnabled);
    // Hidden amounts keep their room, so the span buttons do not move; their texts are set below
    // in either case.
    m_columnSpan->setVisible(m_state.spanAmountsShown);
    m_rowSpan->setVisible(m_state.spanAmountsShown);
    m_columnSpan->setText(QString::number(m_state.columnSpan));
    m_rowSpan->setText(QString::number(m_state.rowSpan));

    const auto apply = [](PullDown &pullDown, const PullDownState &state) {
        pullDown.button->setEnabled(state.enabled);
        // A tickedItem other than 1 or 2 leaves both actions unticked. Both are set each time,
        // since the actions are in no exclusive group that would untick the other.
        pullDown.first->setChecked(state.tickedItem == 1);
        pullDown.second->setChecked(state.tickedItem == 2);
        pullDown.label->setLabel(state.label);
    };
    apply(m_imageType, m_state.imageType);
    apply(m_positioning, m_state.positioning);
    apply(m_captionType, m_state.captionType);
    m_customCaption->setEnabled(m_state.customCaptionEnabled);
}

// Shows position, angle and scale for the selection. New offset entries must be in place before
// the loop, whose refresh would otherwise show the fields by the range and step of the old unit.
void InspectorPanel::applyPlacement()
{
    const int units = m_placement->unitsType();
    if (units != m_placementUnits) {
        // The offsets' range and step are set in the display unit.
        m_placementUnits = units;
        // Assigns into the entry the field already holds, so the field and its connections stay.
        // Angle and scale do not depend on the length unit and keep theirs.
        m_offsetX->entry() = m_placement->entry(PlacementValue::OffsetX);
        m_offsetY->entry() = m_placement->entry(PlacementValue::OffsetY);
    }
    const bool shown = m_state.placementValuesShown;
    // Values that are not to be shown are cleared even while being typed. Otherwise a field is
    // left alone only when it both has the focus and holds an edit; one that merely has the focus
    // is refreshed.
    for (controls::NumericField *field : {m_offsetX, m_offsetY, m_angle, m_scale}) {
        field->setEnabled(m_state.placementEnabled);
        if (!shown)
            field->lineEdit()->clear();
        else if (!(field->hasFocus() && field->isEdited())) // typing in progress stays
            field->refresh();
    }
    m_flip->setEnabled(m_state.placementEnabled);
    m_unitX->setVisible(shown);
    m_unitY->setVisible(shown);
    m_unitX->setText(model::unitsAbbreviation(units));
    m_unitY->setText(model::unitsAbbreviation(units));
    m_flip->setChecked(m_state.flipped);
}

// Scale leaves the switch and is answered by the last return, which also gives every path a
// result. The fields exist from construction on, so the answer is not null.
controls::NumericField *InspectorPanel::placementField(PlacementValue value) const
{
    switch (value) {
    case PlacementValue::Angle:
        return m_angle;
    case PlacementValue::OffsetX:
        return m_offsetX;
    case PlacementValue::OffsetY:
        return m_offsetY;
    case PlacementValue::Scale:
        break;
    }
    return m_scale;
}

void InspectorPanel::applyCaption()
{
    m_captionEditor->showState(m_state);
}

} // namespace vellora::workspace
