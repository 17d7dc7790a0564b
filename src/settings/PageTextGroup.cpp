/*
 * Builds and runs the controls for one kind of page text: header, footer or watermark. One class
 * serves all three, because a static table per kind names the settings, numeric fields, popover
 * and object-name prefix that the handlers work through. When the user works a control, its
 * handler stores the value in the model's globals, then refreshes the preview and, for some
 * settings, emits summaryChanged. In the other direction, loadControls reads stored values back
 * into the controls, one load step at a time. The constructor also loads once by itself, so a new
 * group shows the stored state before any load step arrives.
 */
#include "settings/PageTextGroup.h"

#include "controls/Appearance.h"
#include "controls/TokenField.h"
#include "controls/TokenFieldMenu.h"
#include "model/LayoutTokenFormatting.h"
#include "model/ModelRoot.h"
#include "model/TokenNames.h"
#include "model/keys/AreaNames.h"
#include "platform/FontResolver.h"
#include "settings/ColorPopUp.h"
#include "settings/LayoutFieldBox.h"
#include "settings/LayoutSettingsPanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace vellora::settings {

namespace doc = model::schema::document;
using model::PageTextKind;

namespace {

// A row of exclusive buttons, one per segment, whose ids are the segment indexes.
QButtonGroup *segmentedControl(const QStringList &labels, const QString &name, QWidget **widget, QObject *owner)
{
    // The row is made without a parent and leaves through `widget`; the form it is later added to
    // gives it one. The group belongs to `owner`, but a QButtonGroup does not own its buttons:
    // they live and die with the row.
    auto *row = new QWidget;
    row->setObjectName(name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *group = new QButtonGroup(owner);
    group->setExclusive(true);
    for (int index = 0; index < labels.size(); ++index) {
        auto *button = new QToolButton;
        button->setText(labels.at(index));
        button->setCheckable(true);
        // The index ends the name, so the third button of "headersJustSegmentedControl" is
        // "headersJustSegmentedControl2".
        button->setObjectName(name + QString::number(index));
        // The id is what idClicked reports, and the handlers turn it into the stored value, so the
        // order of `labels` fixes what each segment stores.
        group->addButton(button, index);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    controls::Appearance::markChosenSegment(group);
    *widget = row;
    return group;
}

// Checks a segment from a loaded value. setChecked does not emit idClicked, so loading never
// stores the value again. A number without a button, such as 7 in a row of three, gives null here
// and the earlier choice stays.
void selectSegment(QButtonGroup *group, int segment)
{
    if (QAbstractButton *button = group->button(segment))
        button->setChecked(true);
}

// Joins the kind's prefix and a control's suffix: "footers" and "FontButton" give
// "footersFontButton". This keeps the object names of the three groups apart.
QString controlName(const PageTextKeys &keys, const char *suffix)
{
    return QLatin1String(keys.prefix) + QLatin1String(suffix);
}

} // namespace

// The tables are built on the first call and last until the program ends, so a group can hold a
// reference to its own. The initialisers follow the member order of PageTextKeys. Neighbours such
// as the date and page formats have the same type, so swapping them would still compile.
const PageTextKeys &pageTextKeys(PageTextKind kind)
{
    static const PageTextKeys headers{doc::headersOn,
                                      doc::headersHeight,
                                      doc::headersCaption,
                                      doc::headersJustification,
                                      doc::headersVertJustification,
                                      doc::headersFont,
                                      doc::headersColor,
                                      doc::headersDateFormat,
                                      doc::headersPageFormat,
                                      LayoutField::HeadersHeight,
                                      LayoutField::HeadersSize,
                                      LayoutGroup::Headers,
                                      model::tokens::headerTokenNames(),
                                      "headers"};
    static const PageTextKeys footers{doc::footersOn,
                                      doc::footersHeight,
                                      doc::footersCaption,
                                      doc::footersJustification,
                                      doc::footersVertJustification,
                                      doc::footersFont,
                                      doc::footersColor,
                                      doc::footersDateFormat,
                                      doc::footersPageFormat,
                                      LayoutField::FootersHeight,
                                      LayoutField::FootersSize,
                                      LayoutGroup::Footers,
                                      model::tokens::footerTokenNames(),
                                      "footers"};
    static const PageTextKeys watermark{doc::watermarkOn,
                                        doc::watermarkHeight,
                                        doc::watermarkCaption,
                                        doc::watermarkJustification,
                                        doc::watermarkVertJustification,
                                        doc::watermarkFont,
                                        doc::watermarkColor,
                                        doc::watermarkDateFormat,
                                        doc::watermarkPageFormat,
                                        LayoutField::WatermarkHeight,
                                        LayoutField::WatermarkSize,
                                        LayoutGroup::Watermark,
                                        model::tokens::watermarkTokenNames(),
                                        "watermark"};
    // The watermark leaves the switch by `break` and shares the last return with any value outside
    // the enum, so there is a table to return on every path.
    switch (kind) {
    case PageTextKind::Header:
        return headers;
    case PageTextKind::Footer:
        return footers;
    case PageTextKind::Watermark:
        break;
    }
    return watermark;
}

QStringList dateFormatTitles(const model::PageTextEnvironment &environment)
{
    // The position in this list is the stored date format and also the index given to dateString.
    // A new format inserted in the middle would change the meaning of documents already saved. The
    // strings are only marked for translation here; translate() looks them up on each call.
    static const char *const formats[] = {
        QT_TRANSLATE_NOOP("PageTextGroup", "Full date (%1)"),
        QT_TRANSLATE_NOOP("PageTextGroup", "Long date (%1)"),
        QT_TRANSLATE_NOOP("PageTextGroup", "Medium date (%1)"),
        QT_TRANSLATE_NOOP("PageTextGroup", "Short date (%1)"),
        QT_TRANSLATE_NOOP("PageTextGroup", "Short time (%1)"),
        QT_TRANSLATE_NOOP("PageTextGroup", "Medium time (%1)"),
        QT_TRANSLATE_NOOP("PageTextGroup", "Medium date + short time (%1)"),
        QT_TRANSLATE_NOOP("PageTextGroup", "Year (%1)"),
    };
    // One moment is taken for all the titles, so a list built around midnight cannot show two
    // different days. An environment without a clock falls back to the system time.
    const QDateTime now = environment.now ? environment.now() : QDateTime::currentDateTime();
    QStringList titles;
    for (int index = 0; index < int(std::size(formats)); ++index)
        titles << QCoreApplication::translate("PageTextGroup", formats[index])
                      .arg(model::layouttokens::dateString(index, now, environment.locale));
    return titles;
}

QString fontDisplayName(const QString &storedName)
{
    if (storedName.isEmpty())
        return QStringLiteral("Helvetica");
    // An installed face's PostScript name ("DejaVuSerif-Bold") reads as its family and
    // style; an alias ("Helvetica") is what the user knows and stays as it is.
    thread_local platform::FontResolver resolver;
    // For "DejaVuSerif-Bold" the family "DejaVu Serif" is compacted to "DejaVuSerif", which starts
    // the stored name, so the family is shown with "Bold" after it. The resolver is built once per
    // thread and used again by later calls.
    const platform::ResolvedFont font = resolver.resolve(storedName);
    QString compactFamily = font.family;
    compactFamily.remove(QLatin1Char(' '));
    // Three cases keep the stored name: the resolver fell back to another font, it gave no family,
    // or the family found does not start the name, as with an alias. The empty family needs its
    // own test, because every string starts with an empty one and the field would go blank.
    if (font.fellBack || compactFamily.isEmpty() || !storedName.startsWith(compactFamily, Qt::CaseInsensitive))
        return storedName;
    QString name = font.family;
    // Weights from 600 up all read as "Bold"; lighter ones, 500 for example, add no word.
    if (font.weight >= 600)
        name += QLatin1Char(' ') + QCoreApplication::translate("PageTextGroup", "Bold");
    if (font.italic)
        name += QLatin1Char(' ') + QCoreApplication::translate("PageTextGroup", "Italic");
    return name;
}

// Most controls are created without a parent and get one when their rows are added to the form on
// this group. The switch is not in that form: groupSwitch() hands it out, and install gives it to
// the panel.
PageTextGroup::PageTextGroup(model::ModelRoot &model, LayoutFields &fields, PageTextKind kind,
                             LayoutSettingsPanel *panel, QWidget *parent)
    : SettingsGroup(parent), m_model(model), m_fields(fields), m_kind(kind), m_keys(pageTextKeys(kind)), m_panel(panel)
{
    setObjectName(controlName(m_keys, "Group"));
    m_switch = new QCheckBox;
    m_switch->setObjectName(controlName(m_keys, "Button"));
    m_switch->setToolTip(kind == PageTextKind::Header   ? tr("Draw a header on every page")
                         : kind == PageTextKind::Footer ? tr("Draw a footer on every page")
                                                        : tr("Draw a watermark on every page"));
    // `clicked` answers the user alone. The setChecked in loadOnControls does not emit it, so
    // loading neither opens a popover nor stores anything through this connection.
    connect(m_switch, &QCheckBox::clicked, this, [this] { onOffButtonAction(true); });

    // The template and the menu of its tokens.
    m_tokens = new controls::TokenField;
    m_tokens->setObjectName(controlName(m_keys, "CaptionTokenField"));
    m_tokens->setMinimumWidth(260);
    connect(m_tokens, &controls::TokenField::edited, this, &PageTextGroup::templateEdited);
    QToolButton *tokenMenu = controls::makeTokenMenuButton(tr("Insert"), m_keys.tokenNames, m_tokens, this);
    tokenMenu->setObjectName(controlName(m_keys, "TokenPopUp"));
    auto *explain = new QToolButton;
    explain->setText(QStringLiteral("?"));
    explain->setAutoRaise(true);
    // Without focus on click, asking for help leaves the keyboard where it was, for example in the
    // token field.
    explain->setFocusPolicy(Qt::NoFocus);
    explain->setToolTip(tr("Type text and insert tokens from the menu. Tokens are replaced on each page: "
                           "the date, the page number, the folder of the page's first picture, a line "
                           "break, a tab, or the start or end of bold and italic text."));
    connect(explain, &QToolButton::clicked, explain, [explain] { LayoutSettingsPanel::showExplanation(explain); });
    auto *templateRow = new QHBoxLayout;
    templateRow->addWidget(m_tokens, 1);
    templateRow->addWidget(tokenMenu);
    templateRow->addWidget(explain);

    m_dateFormat = new QComboBox;
    m_dateFormat->setObjectName(controlName(m_keys, "DateFormatPopUp"));
    // These first titles use the system's clock and locale, since setDateEnvironment can only be
    // called on a finished group. An environment set later shows after the next
    // loadDateFormatPopUp.
    m_dateFormat->addItems(dateFormatTitles(m_dates));
    // `activated` comes from the user's choice and not from setCurrentIndex, so loading an index
    // does not store it again.
    connect(m_dateFormat, &QComboBox::activated, this, &PageTextGroup::dateFormatPopUpAction);
    m_pageFormat = new QComboBox;
    m_pageFormat->setObjectName(controlName(m_keys, "PageFormatPopUp"));
    // The row is the stored page format: choosing "i, ii, iii" stores 3. The order must stay as it
    // is.
    m_pageFormat->addItems({tr("1, 2, 3"), tr("a, b, c"), tr("A, B, C"), tr("i, ii, iii"), tr("I, II, III")});
    connect(m_pageFormat, &QComboBox::activated, this, &PageTextGroup::pageFormatPopUpAction);

    // The font: its name, and a button that shows the typeface panel.
    m_fontName = new QLabel;
    m_fontName->setObjectName(controlName(m_keys, "FontNameTextField"));
    auto *fontButton = new QToolButton;
    fontButton->setObjectName(controlName(m_keys, "FontButton"));
    fontButton->setText(tr("Fonts…"));
    connect(fontButton, &QToolButton::clicked, this, &PageTextGroup::fontButtonAction);
    controls::Appearance::follow(m_fontName, [label = m_fontName](bool dark) {
        controls::Appearance::setRoleColor(label, QPalette::WindowText,
                                           dark ? QColor() : controls::Appearance::systemBlue());
    });
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(m_fontName, 1);
    fontRow->addWidget(fontButton);

    // The size, colour and height controls are given their field or setting and work on it
    // themselves. None of their signals is connected in this group; it only refreshes them on
    // loading.
    m_size = new LayoutFieldBox(fields, m_keys.sizeField);
    m_size->setObjectName(controlName(m_keys, "SizeTextField"));
    m_color = new ColorPopUp(m_model, m_keys.color, ColorPopUp::PreviewRefresh::ExceptColorDialogItem);
    m_color->setObjectName(controlName(m_keys, "ColorPopUpButton"));
    m_height = new LayoutFieldBox(fields, m_keys.heightField);
    m_height->setObjectName(controlName(m_keys, "HeightTextField"));
    // The label is kept as a member because showHeightEnabling greys it together with its field.
    m_heightLabel = new QLabel(tr("Height:"));
    m_heightLabel->setBuddy(m_height);
    QWidget *justification = nullptr;
    // Segments 0 to 3 are cast straight to TextJustification, so these labels must stay in the
    // order of that enum.
    m_justification = segmentedControl({tr("Left"), tr("Center"), tr("Right"), tr("Justify")},
                                       controlName(m_keys, "JustSegmentedControl"), &justification, this);
    connect(m_justification, &QButtonGroup::idClicked, this, &PageTextGroup::justSegmentedControlAction);
    QWidget *vertical = nullptr;
    // The same holds here for segments 0 to 2 and VerticalJustification.
    m_verticalJustification = segmentedControl({tr("Top"), tr("Middle"), tr("Bottom")},
                                               controlName(m_keys, "VertJustSegmentedControl"), &vertical, this);
    connect(m_verticalJustification, &QButtonGroup::idClicked, this, &PageTextGroup::vertJustSegmentedControlAction);

    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(tr("Text:"), templateRow);
    form->addRow(tr("Date:"), m_dateFormat);
    form->addRow(tr("Page number:"), m_pageFormat);
    form->addRow(tr("Font:"), fontRow);
    form->addRow(tr("Size:"), m_size);
    form->addRow(tr("Color:"), m_color);
    form->addRow(m_heightLabel, m_height);
    form->addRow(tr("Alignment:"), justification);
    form->addRow(tr("Vertical:"), vertical);
    // For a header or footer the angle, opacity, type and placement members stay null, so any use
    // of them needs a test of the kind first.
    if (kind == PageTextKind::Watermark)
        buildWatermarkRows(form, fields);

    // Nothing in this group writes the font: fontButtonAction only opens the typeface panel, and
    // the name shown here catches up when the setting changes. The key test keeps a header group
    // from answering a change of the footer's font. With `this` as context the connection ends
    // with the group.
    connect(&m_model.globals().events(), &model::ModelEvents::settingChanged, this,
            [this](const QString &area, const QString &key) {
                if (area == model::keys::area::document && key == m_keys.font.name())
                    showFontName();
            });
    // The loads come last because they touch every kind of control made above, the watermark rows
    // included. They only show values; onOffButtonAction is not called, so building a group stores
    // nothing.
    loadOnControls();
    loadFormatControls();
}

// Adds the rows that only a watermark has. The constructor must call this before
// loadFormatControls, which uses these members for that kind without a null test.
void PageTextGroup::buildWatermarkRows(QFormLayout *form, LayoutFields &fields)
{
    m_angle = new LayoutFieldBox(fields, LayoutField::WatermarkAngle);
    m_angle->setObjectName(QStringLiteral("watermarkAngleTextField"));
    m_opacity = new LayoutFieldBox(fields, LayoutField::WatermarkOpacity);
    m_opacity->setObjectName(QStringLiteral("watermarkOpacityTextField"));
    QWidget *type = nullptr;
    // Kept with the document; the drawing is the same for both.
    m_type =
        segmentedControl({tr("Style 1"), tr("Style 2")}, QStringLiteral("watermarkTypeSegmentedControl"), &type, this);
    connect(m_type, &QButtonGroup::idClicked, this, &PageTextGroup::watermarkTypeSegmentedControlAction);
    QWidget *placement = nullptr;
    // Segment 0 is the whole page and 1 each frame; the placement handler and loadFormatControls
    // both count on this order.
    m_placement = segmentedControl({tr("Across the page"), tr("In each frame")},
                                   QStringLiteral("watermarkPlacementSegmentedControl"), &placement, this);
    connect(m_placement, &QButtonGroup::idClicked, this, &PageTextGroup::watermarkPlacementSegmentedControlAction);
    form->addRow(tr("Angle:"), m_angle);
    form->addRow(tr("Opacity:"), m_opacity);
    form->addRow(tr("Type:"), type);
    form->addRow(tr("Placement:"), placement);
}

PageTextGroup *PageTextGroup::install(LayoutSettingsPanel &panel, model::ModelRoot &model, LayoutFields &fields,
                                      PageTextKind kind)
{
    // The group keeps the panel's address and uses it when the switch or the font button is
    // clicked, so the panel has to live at least as long as those clicks can come.
    auto *group = new PageTextGroup(model, fields, kind, &panel);
    const LayoutGroup which = pageTextKeys(kind).group;
    panel.setGroupContent(which, group);
    panel.setGroupSwitch(which, group->groupSwitch());
    return group;
}

// The handlers store first and call this afterwards, so that the update finds the new value in the
// settings.
void PageTextGroup::refreshPreview()
{
    m_model.output().updatePreviewNow();
}

// A click comes with `byUser` true; the watermark's load step calls it with false. The state is
// read from the checkbox and not from the settings, so the box must already be right when this
// runs.
void PageTextGroup::onOffButtonAction(bool byUser)
{
    const bool on = m_switch->isChecked();
    m_model.globals().set(m_keys.on, on);
    if (m_kind == PageTextKind::Watermark)
        showHeightEnabling();
    // Toggling only when the two states differ makes the popover follow the switch: on with the
    // popover closed opens it, off with it open closes it. A plain toggle would close a popover
    // that was already open when the switch is turned on.
    if (byUser && m_panel && on != m_panel->isPopoverOpen(m_keys.group))
        m_panel->togglePopover(m_keys.group);
    // The header and footer bands take their room from the frames; the watermark takes none.
    if (m_kind != PageTextKind::Watermark)
        m_fields.adjustFramesElasticityAndUpdateTextFields();
    // This follows the re-fit, so the preview shows the frames at their new sizes. A header or
    // footer redraws whoever the caller is, because its frames may have moved; a watermark that is
    // merely loaded does not.
    if (byUser || m_kind != PageTextKind::Watermark)
        refreshPreview();
    Q_EMIT summaryChanged();
}

void PageTextGroup::templateEdited(const QStringList &storedTemplate)
{
    // The setting holds a QVariantList, so each string is wrapped as a variant, in order. An empty
    // template stores an empty list.
    m_model.globals().set(m_keys.caption, QVariantList(storedTemplate.cbegin(), storedTemplate.cend()));
    refreshPreview();
    Q_EMIT summaryChanged();
}

void PageTextGroup::loadDateFormatPopUp()
{
    const QStringList titles = dateFormatTitles(m_dates);
    // Items are renamed in place instead of cleared and added again, which keeps the current
    // choice. The second bound stops the loop if the pop-up has fewer items than there are titles.
    for (int index = 0; index < titles.size() && index < m_dateFormat->count(); ++index)
        m_dateFormat->setItemText(index, titles.at(index));
}

void PageTextGroup::dateFormatPopUpAction(int index)
{
    // The row number itself is stored, so row 3 is the short date.
    m_model.globals().set(m_keys.dateFormat, index);
    refreshPreview();
    Q_EMIT summaryChanged();
}

void PageTextGroup::pageFormatPopUpAction(int index)
{
    m_model.globals().set(m_keys.pageFormat, index);
    refreshPreview();
    Q_EMIT summaryChanged();
}

void PageTextGroup::justSegmentedControlAction(int segment)
{
    // The segment comes from the ids 0 to 3 given by segmentedControl, so the cast has no range
    // check of its own. Segment 2, "Right", is stored as TextJustification(2). The alignment
    // handlers refresh the preview but do not emit summaryChanged.
    m_model.globals().set(m_keys.justification, model::TextJustification(segment));
    refreshPreview();
}

void PageTextGroup::vertJustSegmentedControlAction(int segment)
{
    m_model.globals().set(m_keys.verticalJustification, model::VerticalJustification(segment));
    refreshPreview();
}

void PageTextGroup::fontButtonAction()
{
    // The font is read at the moment of the click, so the panel starts from the current one. A
    // group built without a panel does nothing here.
    if (m_panel)
        m_panel->openFontPanel(m_model.globals().get(m_keys.font));
}

void PageTextGroup::watermarkTypeSegmentedControlAction(int segment)
{
    // Only 0 and 1 are written, which matches the loading side, where any other number shows as
    // the second segment.
    m_model.globals().set(doc::watermarkType, segment == 0 ? 0 : 1);
    refreshPreview();
}

void PageTextGroup::watermarkPlacementSegmentedControlAction(int segment)
{
    m_model.globals().set(doc::watermarkPlacement,
                          segment == 0 ? model::WatermarkPlacement::OnPage : model::WatermarkPlacement::InEachFrame);
    // showHeightEnabling reads the placement from the settings and not from the buttons, so it has
    // to come after the store above.
    showHeightEnabling();
    refreshPreview();
}

void PageTextGroup::showHeightEnabling()
{
    // A watermark in each frame takes the frame's height: the band height has no say.
    const bool band = m_kind != PageTextKind::Watermark
                      || m_model.globals().get(doc::watermarkPlacement) == model::WatermarkPlacement::OnPage;
    // Disabling leaves the stored height alone, so it is there again when the placement goes back
    // to the page. For a header or footer `band` is true without a look at the watermark's
    // placement.
    m_height->setEnabled(band);
    m_heightLabel->setEnabled(band);
}

void PageTextGroup::showFontName()
{
    m_fontName->setText(fontDisplayName(m_model.globals().get(m_keys.font)));
}

// Loads the switch and the template only. setChecked does not run the switch's action; the
// watermark step in loadControls calls that itself.
void PageTextGroup::loadOnControls()
{
    const model::Globals &globals = m_model.globals();
    m_switch->setChecked(globals.get(m_keys.on));
    m_tokens->setTemplate(globals.get(m_keys.caption));
}

void PageTextGroup::loadFormatControls()
{
    const model::Globals &globals = m_model.globals();
    // The titles are renewed on each load, before the choice is set, so the sample dates do not go
    // stale.
    loadDateFormatPopUp();
    // An index no item stands for leaves the pop-up as it was.
    if (const int date = globals.get(m_keys.dateFormat); date >= 0 && date < m_dateFormat->count())
        m_dateFormat->setCurrentIndex(date);
    // With five items, 0 to 4 are accepted; a stored 5 or -1 changes nothing.
    if (const int page = globals.get(m_keys.pageFormat); page >= 0 && page < m_pageFormat->count())
        m_pageFormat->setCurrentIndex(page);
    selectSegment(m_justification, int(globals.get(m_keys.justification)));
    selectSegment(m_verticalJustification, int(globals.get(m_keys.verticalJustification)));
    m_color->loadControls();
    m_size->refresh();
    m_height->refresh();
    showFontName();
    // The test also guards the pointers, which are null for the other two kinds.
    if (m_kind == PageTextKind::Watermark) {
        m_angle->refresh();
        m_opacity->refresh();
        // Any value but 0 is the second segment.
        selectSegment(m_type, globals.get(doc::watermarkType) == 0 ? 0 : 1);
        selectSegment(m_placement, globals.get(doc::watermarkPlacement) == model::WatermarkPlacement::OnPage ? 0 : 1);
    }
    // Runs for each kind, after the stored placement has been shown; for a header or footer it
    // just keeps the height enabled.
    showHeightEnabling();
}

void PageTextGroup::loadControls(LoadStep step)
{
    const bool watermark = m_kind == PageTextKind::Watermark;
    // For a watermark these two work out as the footer's steps. The `!watermark` tests below are
    // what keep a watermark group from loading when the footer does.
    const LoadStep onStep = m_kind == PageTextKind::Header ? LoadStep::HeadersOn : LoadStep::FootersOn;
    const LoadStep formatStep = m_kind == PageTextKind::Header ? LoadStep::HeadersFormat : LoadStep::FootersFormat;
    if (watermark && step == LoadStep::Watermark) {
        // The order matters: onOffButtonAction writes the checkbox's state to the settings. If the
        // box were not loaded first, its old state would overwrite the stored one.
        loadOnControls();
        onOffButtonAction(false);
        loadFormatControls();
    } else if (!watermark && step == onStep) {
        // A header or footer loads in two separate steps, and neither runs the switch's action, so
        // loading does not re-fit the frames from here.
        loadOnControls();
    } else if (!watermark && step == formatStep) {
        loadFormatControls();
    }
}

} // namespace vellora::settings
