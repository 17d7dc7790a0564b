/*
 * Shows and edits the caption settings of the current document through an on/off check box and
 * three popovers, each opened by a button with a summary beside it. The constructor builds the
 * widgets and connects the model's events; loadCaptionsControlsForAppDocument then fills them, and
 * does so again when the current document changes. User edits are stored at once, while
 * settingChanged brings changed settings back into the widgets. m_loading marks the times when the
 * code itself moves the widgets. The caption height is shared by a field and a slider, whose range
 * comes from the page layout.
 */
#include "settings/CaptionSettingsPanel.h"

#include "controls/Appearance.h"
#include "controls/HoverButton.h"
#include "controls/NumericField.h"
#include "controls/Popover.h"
#include "controls/SummaryLabel.h"
#include "model/AppDocuments.h"
#include "model/ModelRoot.h"
#include "model/Output.h"
#include "model/Units.h"
#include "model/UserInteraction.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/FontResolver.h"
#include "settings/CaptionTemplateGroup.h"
#include "settings/ColorPopUp.h"
#include "settings/LayoutFields.h"
#include "settings/PageTextGroup.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vellora::settings {

namespace doc = model::schema::document;
namespace cap = model::schema::captions;

namespace {

// In points, like the slider's range; also the whole range when the page leaves less room than
// this.
constexpr double kMinimumCaptionHeight = 5;
// QSlider holds whole numbers, so heights are kept in tenths: 12.3 pt is position 123, and a
// stored 12.34 pt shows at 123 too.
constexpr int kSliderScale = 10; // slider steps per point

// The name styleNameEdited puts back when the user empties the character style field.
const QString &defaultCharStyleName()
{
    static const QString name = QStringLiteral("VL Character Style");
    return name;
}

const QString &defaultParaStyleName()
{
    static const QString name = QStringLiteral("VL Paragraph Style");
    return name;
}

// The array is indexed by the enum's value, so its order must follow CaptionGroup. The titles hold
// a plain "&", which buildGroup doubles for the button.
QString groupTitle(CaptionGroup group)
{
    static const char *const titles[] = {"Caption Type", "Text Formats", "Size & Positioning"};
    return QCoreApplication::translate("CaptionSettingsPanel", titles[int(group)]);
}

// A document may name a font this machine does not have.
bool fontIsInstalled(const QString &name)
{
    // Kept for the life of the thread, so that loading a document does not build a new resolver
    // each time. An empty name counts as not installed.
    thread_local platform::FontResolver resolver;
    return !name.isEmpty() && !resolver.resolve(name).fellBack;
}

QToolButton *segment(const QString &text, const QString &toolTip)
{
    auto *button = new QToolButton;
    button->setText(text);
    button->setToolTip(toolTip);
    button->setCheckable(true);
    button->setAutoRaise(false);
    return button;
}

} // namespace

// The greatest caption height, in points, that the layout leaves room for. Over the picture it is
// the picture frame's height. Otherwise it is what one row has left: a page 800 high with margins
// of 40 and 40, header and footer of 20 each and 4 rows gives 680 / 4 = 170 per row; less a frame
// of 120 and an offset of 6, the range is 5 to 44.
std::pair<double, double> captionHeightSliderRange(const QVariantMap &document, const QVariantMap &captions)
{
    using model::access::get;
    double maximum = 0;
    if (get(captions, cap::positioning) == model::CaptionPositioning::Over) {
        maximum = get(document, doc::pictureFrameHeight);
    } else {
        double available =
            double(get(document, doc::height)) - get(document, doc::topMargin) - get(document, doc::bottomMargin);
        if (get(document, doc::headersOn))
            available -= get(document, doc::headersHeight);
        if (get(document, doc::footersOn))
            available -= get(document, doc::footersHeight);
        // A row count of 0 or less counts as one row, which avoids a division by zero. A negative
        // offset adds room: -6 in place of 6 makes the 44 of the example 56.
        maximum = available / std::max(1, int(get(document, doc::rowCount))) - get(document, doc::pictureFrameHeight)
                  - get(captions, cap::textFrameOffset);
    }
    // A range whose maximum fell below its minimum holds the minimum alone.
    if (!std::isfinite(maximum) || maximum < kMinimumCaptionHeight)
        maximum = kMinimumCaptionHeight;
    return {kMinimumCaptionHeight, maximum};
}

// With size 9, "Helvetica" and justification 1, an English locale gives "9.0pt, Helvetica,
// center". A justification outside 0 to 3 is left out of the text.
QString textFormatsSummary(double size, const QString &fontName, int justification, const QLocale &locale)
{
    static const char *const justifications[] = {", left", ", center", ", right", ", justify"};
    QString text = locale.toString(size, 'f', 1) + QStringLiteral("pt, ") + fontName;
    if (justification >= 0 && justification < 4)
        text += QCoreApplication::translate("CaptionSettingsPanel", justifications[justification]);
    return text;
}

// The groups are built before the appearance callback, the model events and the first load are set
// up, because all of these reach into m_groups or the widgets inside the popovers.
CaptionSettingsPanel::CaptionSettingsPanel(model::ModelRoot &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("captionSettingsPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 10);
    m_addCaptions = new QCheckBox(tr("Captions"));
    m_addCaptions->setObjectName(QStringLiteral("addCaptionsButton"));
    connect(m_addCaptions, &QCheckBox::clicked, this, [this] { addCaptionsButtonAction(); });
    m_offMessage = new QLabel(tr("Captions are off."));
    m_offMessage->setObjectName(QStringLiteral("captionsAreOffMessage"));
    QFont italic = m_offMessage->font();
    italic.setItalic(true);
    m_offMessage->setFont(italic);
    // Beside the check box, its room kept while hidden: turning captions off or on moves
    // nothing, so a second click on the check box finds it where the first did.
    QSizePolicy keepRoom = m_offMessage->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_offMessage->setSizePolicy(keepRoom);
    auto *switchRow = new QHBoxLayout;
    switchRow->addWidget(m_addCaptions);
    switchRow->addWidget(m_offMessage, 1);
    column->addLayout(switchRow);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    m_template = new CaptionTemplateGroup(m_model);
    buildGroup(CaptionGroup::Type, groupTitle(CaptionGroup::Type), m_template, true);
    buildGroup(CaptionGroup::TextFormats, groupTitle(CaptionGroup::TextFormats), buildTextFormats(), true);
    buildGroup(CaptionGroup::Size, groupTitle(CaptionGroup::Size), buildSize(), false);
    for (int row = 0; row < captionGroupCount; ++row) {
        grid->addWidget(m_groups[row].button, row, 0);
        grid->addWidget(m_groups[row].summary, row, 1);
    }

    // In the light appearance the group buttons and summaries are blue; the dark one
    // keeps the palette's colours.
    controls::Appearance::follow(this, [this](bool dark) {
        const QColor blue = dark ? QColor() : controls::Appearance::systemBlue();
        for (const Group &group : m_groups) {
            controls::Appearance::setRoleColor(group.button, QPalette::ButtonText, blue);
            controls::Appearance::setRoleColor(group.summary, QPalette::WindowText, blue);
        }
    });

    model::ModelEvents &events = m_model.globals().events();
    // Only a change of the current document reloads the controls; other changes to the set of open
    // documents leave them alone.
    connect(&events, &model::ModelEvents::openDocumentsChanged, this, [this](model::DocumentsChanges changes) {
        if (changes.testFlag(model::DocumentsChange::Current))
            loadCaptionsControlsForAppDocument();
    });
    connect(&events, &model::ModelEvents::settingChanged, this, &CaptionSettingsPanel::settingChanged);
    // Looked up once, here: the layout fields must already exist for the panel to follow the frame
    // size through this signal. The other places that use them ask again and accept null.
    if (LayoutFields *fields = LayoutFields::instancePointer()) {
        // The picture frame's size sets the caption width and the height slider's range.
        connect(fields, &LayoutFields::frameSizeChanged, this, [this] {
            setTextHeightSliderMinAndMaxValues();
            setCaptionsDimensionFieldsAndSteppersConsideringUnits();
        });
    }
    loadCaptionsControlsForAppDocument();
}

CaptionSettingsPanel::~CaptionSettingsPanel() = default;

// Makes one group's button, summary and popover and puts `content` under a title row. `decorated`
// adds the move icon and the close button. The three parts are stored in the group's entry, from
// which the other methods fetch them.
void CaptionSettingsPanel::buildGroup(CaptionGroup group, const QString &title, QWidget *content, bool decorated)
{
    Group &entry = at(group);
    // A button takes a single "&" as the mark of a shortcut key, so "Size & Positioning" is passed
    // as "Size && Positioning". The title label and the window title below get the text unchanged.
    entry.button = new controls::HoverButton(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
    entry.button->setFocusPolicy(Qt::TabFocus); // a click leaves the field being edited to the toggle
    entry.button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    entry.summary = new controls::SummaryLabel;
    // Ignored in width, so a long summary does not widen the panel; it takes the room the column
    // has.
    entry.summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    entry.popover = new controls::Popover(this);
    static const char *const names[] = {"captionsType", "textFormats", "captionsSize"};
    entry.button->setObjectName(QLatin1String(names[int(group)]) + QStringLiteral("Button"));
    entry.popover->setObjectName(QLatin1String(names[int(group)]) + QStringLiteral("Popover"));

    auto *frame = new QWidget;
    auto *frameColumn = new QVBoxLayout(frame);
    frameColumn->setContentsMargins(8, 4, 8, 8);
    auto *titleRow = new QHBoxLayout;
    QList<QWidget *> decorations;
    if (decorated) {
        // The move icon says the popover can be dragged off into a window of its own.
        auto *move = new QLabel(QStringLiteral("\u2725"));
        move->setObjectName(QStringLiteral("popoverMoveIcon"));
        move->setToolTip(tr("Drag to keep this panel open in a window of its own"));
        titleRow->addWidget(move);
        decorations.append(move);
    }
    auto *titleLabel = new QLabel(title);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    titleRow->addWidget(titleLabel, 1);
    if (decorated) {
        auto *close = new QToolButton;
        close->setObjectName(QStringLiteral("popoverCloseButton"));
        close->setText(QStringLiteral("\u00D7"));
        close->setAutoRaise(true);
        close->setToolTip(tr("Close"));
        connect(close, &QToolButton::clicked, entry.popover, &QWidget::close);
        titleRow->addWidget(close);
        decorations.append(close);
    }
    frameColumn->addLayout(titleRow);
    frameColumn->addWidget(content, 1);
    entry.popover->setContentWidget(frame);
    // Every caption popover can be dragged off into a window of its own, the one without
    // a close button and move icon too.
    entry.popover->setDetachable(true, decorations);
    entry.popover->setWindowTitle(title);

    connect(entry.button, &QAbstractButton::clicked, this, [this, group] { togglePopover(group); });
    // The summaries are renewed from the popover's own signal and not from the button, so closing
    // it with the close button counts as well.
    connect(entry.popover, &controls::Popover::closed, this, [this, group] { popoverClosed(group); });
}

// Builds the Text Formats popover. The controls here store their own settings when the user acts;
// the load method fills them later.
QWidget *CaptionSettingsPanel::buildTextFormats()
{
    auto *content = new QWidget;
    auto *form = new QFormLayout(content);
    form->setContentsMargins(0, 0, 0, 0);

    // Takes the member pointer by reference and sets it, so the connections to m_justification and
    // m_vertJustification must come after the calls. A button's id is its place in the list and is
    // cast to the enum when clicked, so the order of the texts must match the enum's.
    const auto segments = [this](QButtonGroup *&group, const QStringList &texts, const char *name) {
        auto *row = new QWidget;
        row->setObjectName(QLatin1String(name));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        group = new QButtonGroup(row);
        group->setExclusive(true);
        for (int i = 0; i < texts.size(); ++i) {
            QToolButton *button = segment(texts[i], texts[i]);
            group->addButton(button, i);
            layout->addWidget(button);
        }
        layout->addStretch(1);
        controls::Appearance::markChosenSegment(group);
        return row;
    };
    form->addRow(tr("Alignment:"), segments(m_justification, {tr("Left"), tr("Center"), tr("Right"), tr("Justify")},
                                            "textJustSegmentedControl"));
    form->addRow(tr("Vertical:"), segments(m_vertJustification, {tr("Top"), tr("Middle"), tr("Bottom")},
                                           "textVertJustSegmentedControl"));
    // idClicked answers clicks and not setChecked, so loading a document does not store the value
    // again.
    connect(m_justification, &QButtonGroup::idClicked, this, [this](int id) {
        m_model.globals().set(cap::textJustification, model::TextJustification(id));
        refreshPreview();
    });
    connect(m_vertJustification, &QButtonGroup::idClicked, this, [this](int id) {
        m_model.globals().set(cap::textVertJustification, model::VerticalJustification(id));
        refreshPreview();
    });

    auto *fontRow = new QHBoxLayout;
    m_fontName = new QLabel;
    m_fontName->setObjectName(QStringLiteral("fontNameTextField"));
    m_fontButton = new QToolButton;
    m_fontButton->setObjectName(QStringLiteral("fontButton"));
    m_fontButton->setText(tr("Fonts…"));
    connect(m_fontButton, &QToolButton::clicked, this, [this] {
        // The font panel is reached through a function supplied from outside; while none is set,
        // the button does nothing.
        if (m_openFontPanel)
            m_openFontPanel(m_model.globals().get(cap::textFont));
    });
    fontRow->addWidget(m_fontName, 1);
    fontRow->addWidget(m_fontButton);
    form->addRow(tr("Font:"), fontRow);

    model::Captions &captions = m_model.captions();
    // The field reads and writes the font size through its setting store, which is why the
    // committed handler stores nothing itself.
    m_fontSize = new controls::NumericField(
        model::NumericEntry(
            {model::NumericKind::Float, 1, 99999, QStringLiteral(" pt"), 1},
            model::settingStore(captions, model::keys::captions::textFontSize, model::NumericKind::Float)),
        true);
    m_fontSize->setObjectName(QStringLiteral("fontSizeTextField"));
    connect(m_fontSize, &controls::NumericField::committed, this, [this] {
        // Set before refreshPreview, so that the update it asks for finds the flag already raised.
        m_model.globals().pageModelFlags().fileListChanged = true;
        refreshPreview();
    });
    form->addRow(tr("Size:"), m_fontSize);

    m_color = new ColorPopUp(m_model, cap::textColor, ColorPopUp::PreviewRefresh::ExceptColorDialogItem);
    m_color->setObjectName(QStringLiteral("fontColorPopUpButton"));
    form->addRow(tr("Color:"), m_color);

    m_charStyle = new QLineEdit;
    m_charStyle->setObjectName(QStringLiteral("charStyleTextField"));
    // textEdited fires for the user's typing but not for setText, so neither loading nor the
    // default name put back by styleNameEdited leads to another call.
    connect(m_charStyle, &QLineEdit::textEdited, this,
            [this] { styleNameEdited(m_charStyle, defaultCharStyleName(), model::keys::captions::charStyleName); });
    form->addRow(tr("Character style:"), m_charStyle);
    m_paraStyle = new QLineEdit;
    m_paraStyle->setObjectName(QStringLiteral("paraStyleTextField"));
    connect(m_paraStyle, &QLineEdit::textEdited, this,
            [this] { styleNameEdited(m_paraStyle, defaultParaStyleName(), model::keys::captions::paraStyleName); });
    form->addRow(tr("Paragraph style:"), m_paraStyle);
    return content;
}

// Builds the Size & Positioning popover. Its labels are collected in two lists: m_sizeLabels to be
// greyed with the controls, m_unitLabels to be rewritten when the unit changes.
QWidget *CaptionSettingsPanel::buildSize()
{
    auto *content = new QWidget;
    auto *form = new QFormLayout(content);
    form->setContentsMargins(0, 0, 0, 0);
    model::Captions &captions = m_model.captions();
    // Passed as a function and not as a value, so the fields can ask for the unit in force at the
    // time and need not be rebuilt when it changes.
    const auto units = [this] { return int(m_model.globals().get(model::schema::preferences::unitsType)); };
    // Captures locals by reference, so it must not be kept beyond this method. The committed
    // handler inside it does live on and therefore captures just `this`.
    const auto lengthField = [&](const QString &key, double minimum, double maximum, const char *name) {
        auto *field = new controls::NumericField(
            model::NumericEntry({model::NumericKind::Length, minimum, maximum, {}, 1},
                                model::settingStore(captions, key, model::NumericKind::Length), units),
            true);
        field->setObjectName(QLatin1String(name));
        connect(field, &controls::NumericField::committed, this, [this] { frameSizeEdited(); });
        return field;
    };
    const auto withUnit = [this](QWidget *field) {
        auto *row = new QHBoxLayout;
        auto *unit = new QLabel;
        // The label is empty until setCaptionsDimensionFieldsAndSteppersConsideringUnits fills it
        // in.
        m_unitLabels.append(unit);
        row->addWidget(field);
        row->addWidget(unit);
        row->addStretch(1);
        return row;
    };
    const auto label = [this](const QString &text) {
        auto *result = new QLabel(text);
        m_sizeLabels.append(result);
        return result;
    };

    // The field takes heights beyond the slider's range. With a maximum of 44 pt, an entered 60 pt
    // stays stored while the slider rests at its end, because moving the slider from code stores
    // nothing.
    m_height = lengthField(model::keys::captions::textFrameHeight, 0, 999999, "textFrameHeightTextField");
    form->addRow(label(tr("Height:")), withUnit(m_height));
    m_heightSlider = new QSlider(Qt::Horizontal);
    m_heightSlider->setObjectName(QStringLiteral("textFrameHeightSlider"));
    // Only the user's moves store (a drag on every step); a release only refreshes.
    connect(m_heightSlider, &QSlider::actionTriggered, this, [this] { sliderMoved(m_heightSlider->sliderPosition()); });
    connect(m_heightSlider, &QSlider::sliderReleased, this, [this] { refreshPreview(); });
    form->addRow(QString(), m_heightSlider);
    m_offset = lengthField(model::keys::captions::textFrameOffset, -9999999, 9999999, "textFrameOffsetTextField");
    form->addRow(label(tr("Offset:")), withUnit(m_offset));
    m_positioning = new QComboBox;
    m_positioning->setObjectName(QStringLiteral("positioningPopUp"));
    // The chosen index is cast to CaptionPositioning, so the entries must keep the order of the
    // enum.
    m_positioning->addItems({tr("Above the picture"), tr("Over the picture"), tr("Below the picture")});
    connect(m_positioning, &QComboBox::activated, this, [this](int index) {
        m_model.globals().set(cap::positioning, model::CaptionPositioning(index));
        adjustDocumentFramesElasticity();
        // Over the picture the greatest height follows a different rule, so the slider's range has
        // to be worked out again.
        setTextHeightSliderMinAndMaxValues();
        refreshPreview();
    });
    form->addRow(label(tr("Position:")), m_positioning);
    m_widthLabel = label(QString());
    m_widthLabel->setObjectName(QStringLiteral("textFrameWidthLabel"));
    form->addRow(m_widthLabel);
    return content;
}

QList<QWidget *> CaptionSettingsPanel::captionControls() const
{
    return {m_positioning, m_height, m_offset, m_heightSlider};
}

// Greys the size controls and the Type and Text Formats buttons. The Size button stays enabled, so
// that popover still opens with captions off and shows its controls greyed.
void CaptionSettingsPanel::showCaptionsOn(bool on)
{
    for (QWidget *control : captionControls())
        control->setEnabled(on);
    for (QLabel *label : m_sizeLabels + m_unitLabels)
        label->setEnabled(on);
    m_offMessage->setVisible(!on);
    at(CaptionGroup::Type).button->setEnabled(on);
    at(CaptionGroup::TextFormats).button->setEnabled(on);
}

void CaptionSettingsPanel::addCaptionsButtonAction()
{
    // clicked arrives after the box has switched, so this is already the new state. It is stored
    // first, and the steps below work from it.
    const bool on = m_addCaptions->isChecked();
    m_model.globals().set(cap::addCaptions, on);
    showCaptionsOn(on);
    adjustDocumentFramesElasticity();
    setTextHeightSliderMinAndMaxValues();
    refreshPreview();
}

// Fills every control from the current document. While it runs, preview updates are suppressed and
// m_loading keeps settingChanged from answering caption keys, so the fields and summaries are
// brought up to date explicitly at the end. Loading can also edit the document, by replacing a
// font.
void CaptionSettingsPanel::loadCaptionsControlsForAppDocument()
{
    model::Globals &globals = m_model.globals();
    model::PageModelFlags &flags = globals.pageModelFlags();
    // The earlier state is put back at the end instead of false, so a caller that had already
    // suppressed updates keeps them suppressed. A return added before the last line would leave
    // them off.
    const bool suppressed = flags.suppressPreviewUpdate;
    flags.suppressPreviewUpdate = true;
    m_loading = true;
    m_addCaptions->setChecked(globals.get(cap::addCaptions));
    // A stored value with no button of that id gives null, and the choice then stays as it was.
    if (QAbstractButton *button = m_justification->button(int(globals.get(cap::textJustification))))
        button->setChecked(true);
    if (QAbstractButton *button = m_vertJustification->button(int(globals.get(cap::textVertJustification))))
        button->setChecked(true);
    m_positioning->setCurrentIndex(int(globals.get(cap::positioning)));
    showCaptionsOn(m_addCaptions->isChecked());
    if (!fontIsInstalled(globals.get(cap::textFont)))
        globals.set(cap::textFont, QStringLiteral("Helvetica"));
    // Comes after a possible change to Helvetica, so the label names the font now stored;
    // settingChanged does not do it while m_loading is set.
    loadFontName();
    m_fontSize->refresh();
    m_template->loadControls();
    m_color->loadControls();
    m_charStyle->setText(globals.get(cap::charStyleName));
    m_paraStyle->setText(globals.get(cap::paraStyleName));
    m_loading = false;
    // The range comes first and the slider's value after it. Both methods raise m_loading
    // themselves, so it can be lowered before them.
    setTextHeightSliderMinAndMaxValues();
    setCaptionsDimensionFieldsAndSteppersConsideringUnits();
    setTextFormatsShortSummaryField();
    setCaptionsTypeShortSummaryField();
    flags.suppressPreviewUpdate = suppressed;
}

bool CaptionSettingsPanel::isPopoverOpen(CaptionGroup group) const
{
    return at(group).popover->isShown();
}

// Opens the group's popover, or closes it when it is shown. Closing leaves the summary to
// popoverClosed, which the popover's closed signal calls.
void CaptionSettingsPanel::togglePopover(CaptionGroup group)
{
    Group &entry = at(group);
    if (entry.popover->isShown()) {
        entry.popover->close();
        return;
    }
    entry.popover->showRelativeTo(entry.button);
    if (group == CaptionGroup::Type) {
        m_template->popoverShown();
    } else if (group == CaptionGroup::TextFormats) {
        // A field being edited commits its value before the popover takes over.
        if (QWidget *focused = entry.button->window()->focusWidget())
            focused->clearFocus();
    }
}

controls::Popover *CaptionSettingsPanel::popover(CaptionGroup group) const
{
    return at(group).popover;
}

controls::HoverButton *CaptionSettingsPanel::groupButton(CaptionGroup group) const
{
    return at(group).button;
}

controls::SummaryLabel *CaptionSettingsPanel::summaryLabel(CaptionGroup group) const
{
    return at(group).summary;
}

// Closing Text Formats also takes down the windows opened from it, the font panel and a colour
// dialog, and then renews the summary. The Size group needs nothing here.
void CaptionSettingsPanel::popoverClosed(CaptionGroup group)
{
    if (group == CaptionGroup::TextFormats) {
        if (m_closeFontPanel)
            m_closeFontPanel();
        // Goes through the application's top-level windows, so a visible colour dialog is
        // cancelled whichever control opened it.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QColorDialog *>(window); dialog && dialog->isVisible())
                dialog->reject();
        }
        setTextFormatsShortSummaryField();
    } else if (group == CaptionGroup::Type) {
        setCaptionsTypeShortSummaryField();
    }
}

void CaptionSettingsPanel::setCaptionsTypeShortSummaryField()
{
    Group &entry = at(CaptionGroup::Type);
    entry.summary->setSummary(
        captionTypeSummary(m_model.globals().getCaptionsValue().value(model::keys::captions::formattedCaption)));
}

void CaptionSettingsPanel::setTextFormatsShortSummaryField()
{
    const model::Globals &globals = m_model.globals();
    Group &entry = at(CaptionGroup::TextFormats);
    // The font name is read from the label and not from the setting, so loadFontName must have run
    // before this after a change of font.
    entry.summary->setSummary(textFormatsSummary(globals.get(cap::textFontSize), m_fontName->text(),
                                                 int(globals.get(cap::textJustification)), QLocale()));
}

// Fits the slider to the present layout without touching the stored height. A range of 5 to 44 pt
// becomes 50 to 440, and a height of 20 pt sits at 200.
void CaptionSettingsPanel::setTextHeightSliderMinAndMaxValues()
{
    const model::Globals &globals = m_model.globals();
    const auto [minimum, maximum] = captionHeightSliderRange(globals.getDocumentValue(), globals.getCaptionsValue());
    // The former value is put back afterwards, so a call made in the middle of a load does not end
    // the load's own guard.
    const bool loading = std::exchange(m_loading, true);
    m_heightSlider->setRange(int(std::lround(minimum * kSliderScale)), int(std::lround(maximum * kSliderScale)));
    // Set after the range, because QSlider clamps to the range it has at that moment. Taking the
    // value from the setting lets the slider return to the stored height once a narrowed range
    // widens again.
    m_heightSlider->setValue(int(std::lround(double(globals.get(cap::textFrameHeight)) * kSliderScale)));
    m_loading = loading;
}

// Renews everything that shows a length in the user's unit. The settings themselves do not change;
// only their display is converted.
void CaptionSettingsPanel::setCaptionsDimensionFieldsAndSteppersConsideringUnits()
{
    const model::Globals &globals = m_model.globals();
    const int units = int(globals.get(model::schema::preferences::unitsType));
    const QString abbreviation = model::unitsAbbreviation(units);
    m_height->refresh();
    m_offset->refresh();
    for (QLabel *label : std::as_const(m_unitLabels))
        label->setText(abbreviation);
    // The texts go in through a single arg() call, so a percent sign in a translated one is not
    // taken for a placeholder.
    m_widthLabel->setText(
        QStringLiteral("%1 %2 %3\n%4")
            .arg(tr("Width:"),
                 QLocale().toString(model::convertedMeasure(globals.get(cap::textFrameWidth), units), 'f', 1),
                 abbreviation, tr("Same as image frame")));
    const bool loading = std::exchange(m_loading, true);
    // The slider counts tenths of a point whatever the unit is, so no conversion is applied here.
    m_heightSlider->setValue(int(std::lround(double(globals.get(cap::textFrameHeight)) * kSliderScale)));
    m_loading = loading;
}

void CaptionSettingsPanel::loadFontName()
{
    const QString name = m_model.globals().get(cap::textFont);
    // The label shows the display name, while the setting keeps the name that fontIsInstalled
    // looks up.
    m_fontName->setText(fontDisplayName(name));
}

// Runs on each keystroke, so deleting the last letter brings the default back at once, with a beep
// if the application supplies a user interaction port. An empty style name is therefore not stored
// from these fields.
void CaptionSettingsPanel::styleNameEdited(QLineEdit *field, const QString &defaultName, const QString &key)
{
    QString name = field->text();
    if (name.isEmpty()) {
        // A style always has a name: an emptied field takes the default back.
        if (model::UserInteraction *user = m_model.ports().userInteraction)
            user->beep();
        name = defaultName;
        field->setText(name);
    }
    m_model.captions().setGlobal(name, key);
}

// Follows a height or offset typed into a field, which has already stored it. The caption takes
// room from the picture frame and the other way round, so both sets of ranges are renewed before
// the preview is asked for.
void CaptionSettingsPanel::frameSizeEdited()
{
    if (LayoutFields *fields = LayoutFields::instancePointer())
        fields->refreshAll(); // the picture frame sliders' ranges
    setTextHeightSliderMinAndMaxValues();
    model::PageModelFlags &flags = m_model.globals().pageModelFlags();
    // Both flags are set ahead of refreshPreview, so the update it asks for finds them in place;
    // sliderMoved does the same.
    flags.flowPassEnabled = false;
    flags.fileListChanged = true;
    refreshPreview();
}

// Stores the height for a slider position: 123 becomes 12.3 pt. The cast to float is needed, as
// whole-number division would give 12.
void CaptionSettingsPanel::sliderMoved(int value)
{
    if (m_loading)
        return;
    // The slider's value lies in its range, so a collapsed range stores its minimum.
    const float points = float(value) / kSliderScale;
    model::Globals &globals = m_model.globals();
    globals.set(cap::textFrameHeight, points);
    // The value did not come from the height field, so the field has to be told to read it again.
    m_height->refresh();
    if (LayoutFields *fields = LayoutFields::instancePointer())
        fields->refreshAll();
    globals.pageModelFlags().flowPassEnabled = false;
    globals.pageModelFlags().fileListChanged = true;
    refreshPreview();
}

void CaptionSettingsPanel::refreshPreview()
{
    m_model.output().updatePreviewNow();
}

// Sorts a changed setting by area and renews just what depends on it. Changes to preferences and
// the document are answered during a load too; caption keys are skipped then, because the load
// renews those parts itself.
void CaptionSettingsPanel::settingChanged(const QString &area, const QString &key)
{
    using model::Globals;
    namespace k = model::keys::captions;
    if (area == Globals::areaName(model::schema::Area::Preferences)) {
        if (key == model::keys::preferences::unitsType) {
            setCaptionsDimensionFieldsAndSteppersConsideringUnits();
            setTextFormatsShortSummaryField();
            setCaptionsTypeShortSummaryField();
        }
        return;
    }
    if (area == Globals::areaName(model::schema::Area::Document)) {
        // Page, margins, bands, grid and frame height bound the caption height.
        setTextHeightSliderMinAndMaxValues();
        return;
    }
    if (area != Globals::areaName(model::schema::Area::Captions) || m_loading)
        return;
    if (key == k::textFont) {
        // The name goes first, since the summary takes its text from this label.
        loadFontName();
        setTextFormatsShortSummaryField();
    } else if (key == k::textFontSize || key == k::textJustification) {
        setTextFormatsShortSummaryField();
    } else if (key == k::formattedCaption) {
        setCaptionsTypeShortSummaryField();
    } else if (key == k::textFrameOffset || key == k::positioning) {
        // Offset and position both enter captionHeightSliderRange, so either one can move the
        // slider's upper end.
        setTextHeightSliderMinAndMaxValues();
    }
}

} // namespace vellora::settings
