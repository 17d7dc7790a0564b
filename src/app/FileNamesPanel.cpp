/*
 * Shows five file name components with their settings and keeps the controls, the stored settings
 * and the example name in step. A user's edit goes from the controls into the FileNaming settings,
 * and the affected slots are then loaded back from there, so the settings stay the single source
 * of truth. Changes made elsewhere arrive through the model's events and cause the same loading.
 * Two shared flags steer this: m_writing holds back the panel's reaction to its own writes, and
 * m_enabled decides whether component panels may show. Each update ends by composing the example
 * and announcing a summary that has changed.
 */
#include "app/FileNamesPanel.h"

#include "controls/Appearance.h"
#include "controls/SummaryLabel.h"
#include "export/ExportPaths.h"
#include "export/ExportRoot.h"
#include "export/FileNaming.h"
#include "model/Globals.h"
#include "model/Schema.h"
#include "model/keys/AreaNames.h"
#include "model/keys/FileNamingKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PreferencesKeys.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace vellora::app {

namespace f = model::keys::fileNaming;
namespace args = model::keys::fileNameArguments;
using exporting::FileNaming;
using model::OutputType;

namespace {

// The extension of the files an export of the output type writes; "" for none.
QString extensionFor(const model::Globals &globals)
{
    // Both settings are passed in, so a change of either can alter the extension;
    // onSettingChanged() refreshes the example for both.
    return exporting::exportFileExtension(globals.get(model::schema::output::outputType),
                                          globals.get(model::schema::output::imagesFormat));
}

// The values a component cannot find in the settings: the document's name and the page number,
// fixed at 1 because the example stands for the first file.
QVariantMap exampleArguments(const QString &documentName)
{
    return {{args::documentName, documentName}, {args::pageSequence, QString::number(1)}};
}

// Titles of a pop-up by item index; a null title is a separator.
void fillPopUp(QComboBox &popUp, std::initializer_list<const char *> titles)
{
    // A separator takes up an index of its own. Pop-up indexes are stored as settings, so a null
    // title shifts the stored number of each title after it. Titles arrive untranslated, marked
    // with QT_TR_NOOP, and are translated here.
    for (const char *title : titles) {
        if (title)
            popUp.addItem(FileNamesPanel::tr(title));
        else
            popUp.insertSeparator(popUp.count());
    }
}

// Selects the item of a stored index; a separator or an index out of range shows nothing.
void selectIndex(QComboBox &popUp, int index)
{
    // A separator has no text, which is how it is told from a real item. With -1 nothing is
    // selected, and retrieveSlot() skips a negative format index, so a stored number that matches
    // no item is not overwritten just by being shown.
    const bool item = index >= 0 && index < popUp.count() && !popUp.itemText(index).isEmpty();
    popUp.setCurrentIndex(item ? index : -1);
}

// A field of whole numbers in a range; typing outside it is refused.
QLineEdit *numberField(int bottom, int top, QWidget *parent)
{
    // The validator still lets unfinished input stand, such as an empty field or 0 where the range
    // starts at 1. Code that reads the field must therefore check hasAcceptableInput() first.
    auto *field = new QLineEdit(parent);
    field->setValidator(new QIntValidator(bottom, top, field));
    field->setMaxLength(5);
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    field->setAlignment(Qt::AlignRight);
    return field;
}

// Runs after each accepted keystroke, on the field being typed in too, where a needless setText()
// would move the cursor. The acceptable-input test comes first because empty text converts to 0
// and would otherwise pass for a stored 0.
void showNumber(QLineEdit &field, int value)
{
    // Typing "007" stays as typed while it means what is stored.
    if (!field.hasAcceptableInput() || field.text().toInt() != value)
        field.setText(QString::number(value));
}

// A line whose text can be of any length (a name, a folder, the example): elided at the
// width the panel gives it, whole in its tool tip.
controls::SummaryLabel *textLine(QWidget *parent)
{
    auto *line = new controls::SummaryLabel(parent);
    line->setElideMode(Qt::ElideMiddle);
    return line;
}

// Labels are reloaded on each accepted edit, mostly with the text they already show; those are
// left alone.
void setTextIfChanged(controls::SummaryLabel &label, const QString &text)
{
    if (label.text() != text)
        label.setSummary(text);
}

// The id is the value stored for the user name kind. The group is exclusive, as QButtonGroup is by
// default, so checking one segment releases the other.
QToolButton *segment(const QString &title, QButtonGroup &group, int id, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(title);
    button->setCheckable(true);
    button->setAutoRaise(false);
    group.addButton(button, id);
    return button;
}

} // namespace

QString fileNamingExample(FileNaming &naming, const model::Globals &globals, const QString &documentName)
{
    // The reset must come before the snapshot, so that the name is made from the serial start
    // values. It acts on the caller's own FileNaming object, not on a copy.
    naming.resetSerialNumbers();
    // The name the export gives its first file, made by the export's own function.
    return exporting::pageFileName(naming.snapshot(), documentName, 1, extensionFor(globals));
}

QString fileNamingSummary(FileNaming &naming, const model::Globals &globals, const QString &documentName)
{
    const QString extension = extensionFor(globals);
    // For a single PDF the name comes from its own setting and the components play no part. For
    // one file per page it is composed from the components.
    switch (globals.get(model::schema::output::outputType)) {
    case OutputType::SinglePdf:
        return exporting::exportFileName(globals.get(model::schema::output::pdfSingleFileName), documentName,
                                         extension);
    case OutputType::PdfPerPage:
    case OutputType::ImagePerPage: {
        // Without an extension there is no file to name, so the summary stays empty.
        if (extension.isEmpty())
            return {};
        naming.resetSerialNumbers();
        // Placeholders for the values; where the components give no name the export
        // names the files after the document.
        return exporting::exportFileName(
            naming.composedFileName(exporting::NameForSummary, exampleArguments(documentName)),
            FileNaming::tr("[Document]"), extension);
    }
    default:
        return {};
    }
}

// The controls of one slot: the component pop-up and a panel per component kind, of
// which the container shows the one of the slot's component.
struct FileNamesPanel::Slot
{
    // These are plain pointers to widgets that Qt's parent-child tree owns. Destroying a Slot
    // frees this record and not the widgets.
    QComboBox *popUp = nullptr;
    QStackedWidget *container = nullptr;
    controls::SummaryLabel *documentLabel = nullptr;
    // Shared by the page sequence and the serial number; serialOnly lists what the page sequence
    // has no use for.
    QWidget *serialPanel = nullptr;
    QLineEdit *leadingZeros = nullptr;
    QLineEdit *start = nullptr;
    QLineEdit *step = nullptr;
    QComboBox *serialFormat = nullptr;
    QList<QWidget *> serialOnly; // hidden for the page sequence
    QWidget *datePanel = nullptr;
    QComboBox *datePopUp = nullptr;
    controls::SummaryLabel *dateInfo = nullptr;
    QWidget *timePanel = nullptr;
    QComboBox *timePopUp = nullptr;
    QToolButton *amPm = nullptr;
    controls::SummaryLabel *timeInfo = nullptr;
    QWidget *userPanel = nullptr;
    controls::SummaryLabel *userLabel = nullptr;
    // The button ids are the stored values, exporting::UserFullName and exporting::UserShortName.
    QButtonGroup *userKind = nullptr;
    controls::SummaryLabel *folderLabel = nullptr;
    QLineEdit *customText = nullptr;
};

FileNamesPanel::FileNamesPanel(exporting::ExportRoot &root, QWidget *parent) : QWidget(parent), m_root(root)
{
    setObjectName(QStringLiteral("fileNamesPanel"));
    auto *title = new QLabel(tr("File Names"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto *message = new QLabel(tr("Compose each file name using up to 5 name components:"), this);

    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    // The slots and m_example must exist before the loading call at the end, which writes to all
    // of them without a null check.
    for (int slot = 0; slot < visibleSlots; ++slot) {
        buildSlot(slot);
        grid->addWidget(m_slots[size_t(slot)]->popUp, slot, 0, Qt::AlignTop);
        grid->addWidget(m_slots[size_t(slot)]->container, slot, 1);
        grid->setRowMinimumHeight(slot, m_slots[size_t(slot)]->popUp->sizeHint().height());
    }

    auto *exampleLabel = new QLabel(tr("Example:"), this);
    m_example = textLine(this);
    m_example->setObjectName(QStringLiteral("exampleTextField"));
    auto *example = new QHBoxLayout;
    example->addWidget(exampleLabel);
    example->addWidget(m_example, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(message);
    layout->addLayout(grid);
    layout->addLayout(example);

    // Connecting with this as the context ends both connections when the panel is destroyed, so
    // the lambda cannot run on a dead panel.
    model::ModelEvents &events = m_root.model().globals().events();
    connect(&events, &model::ModelEvents::settingChanged, this, &FileNamesPanel::onSettingChanged);
    connect(&events, &model::ModelEvents::openDocumentsChanged, this, [this](model::DocumentsChanges changes) {
        if (changes.testAnyFlags(model::DocumentsChange::Current | model::DocumentsChange::Buttons))
            loadFileNamingControlsForAppDocument();
    });

    // Signals sent from here reach nobody, as no one can connect before the constructor returns.
    // An owner has to read fileNamingControlsEnabled() and summaryText() once for its starting
    // state.
    loadFileNamingControlsForAppDocument();
}

// Defined here because the unique_ptr members need the complete Slot type to destroy it, and the
// header only declares it.
FileNamesPanel::~FileNamesPanel() = default;

void FileNamesPanel::buildSlot(int slot)
{
    auto s = std::make_unique<Slot>();
    s->popUp = new QComboBox(this);
    s->popUp->setObjectName(QStringLiteral("componentPopUp%1").arg(slot));
    // The item index is stored unchanged as the component type, separators counted: Off is 0,
    // Document Name 2, Page Sequence # 4, Serial Number 5 and Custom Text 13. The order must match
    // the exporting::Component values, and moving an item would change the meaning of stored
    // settings.
    fillPopUp(*s->popUp,
              {QT_TR_NOOP("Off"), nullptr, QT_TR_NOOP("Document Name"), nullptr, QT_TR_NOOP("Page Sequence #"),
               QT_TR_NOOP("Serial Number"), nullptr, QT_TR_NOOP("Today's Date"), QT_TR_NOOP("Current Time"), nullptr,
               QT_TR_NOOP("User Name"), QT_TR_NOOP("Export Folder"), nullptr, QT_TR_NOOP("Custom Text")});
    // This signal, like textEdited, clicked and idClicked below, reports user actions and stays
    // silent on setCurrentIndex(), setText() or setChecked(). Loading the controls from the
    // settings therefore does not write them back.
    connect(s->popUp, &QComboBox::activated, this,
            [this, slot](int index) { handleComponentPopUpSelection(slot, index); });

    s->container = new QStackedWidget(this);
    s->container->setObjectName(QStringLiteral("componentPanelView%1").arg(slot));
    // sizePolicy() returns a copy, so the changed policy has to be set again to take effect.
    QSizePolicy keepRoom = s->container->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    s->container->setSizePolicy(keepRoom);
    const auto action = [this] { handleControlAction(); };

    s->documentLabel = textLine(s->container);
    s->container->addWidget(s->documentLabel);

    // Leading zeros for the page sequence; start, step and format for a serial number.
    s->serialPanel = new QWidget(s->container);
    auto *serial = new QHBoxLayout(s->serialPanel);
    serial->setContentsMargins(0, 0, 0, 0);
    s->leadingZeros = numberField(0, 99, s->serialPanel);
    s->start = numberField(0, 99999, s->serialPanel);
    // The step starts at 1, since a step of 0 would give the same number again and again.
    s->step = numberField(1, 999, s->serialPanel);
    s->serialFormat = new QComboBox(s->serialPanel);
    fillPopUp(*s->serialFormat, {QT_TR_NOOP("1, 2, 3"), QT_TR_NOOP("A, B, C"), QT_TR_NOOP("a, b, c")});
    auto *startLabel = new QLabel(tr("Start:"), s->serialPanel);
    auto *stepLabel = new QLabel(tr("Step:"), s->serialPanel);
    auto *formatLabel = new QLabel(tr("Format:"), s->serialPanel);
    serial->addWidget(new QLabel(tr("Leading Zeros:"), s->serialPanel));
    serial->addWidget(s->leadingZeros);
    // Labels and fields go into serialOnly together, so that no label is left standing without its
    // field. Leading zeros stay out of the list because both components use them.
    for (QWidget *widget :
         std::initializer_list<QWidget *>{startLabel, s->start, stepLabel, s->step, formatLabel, s->serialFormat}) {
        serial->addWidget(widget);
        s->serialOnly.append(widget);
    }
    serial->addStretch(1);
    for (QLineEdit *field : {s->leadingZeros, s->start, s->step})
        connect(field, &QLineEdit::textEdited, this, [this, field] {
            // Text outside the field's range is not stored; the stored value stays.
            if (field->hasAcceptableInput())
                handleControlAction();
        });
    connect(s->serialFormat, &QComboBox::activated, this, action);
    s->container->addWidget(s->serialPanel);

    s->datePanel = new QWidget(s->container);
    auto *date = new QHBoxLayout(s->datePanel);
    date->setContentsMargins(0, 0, 0, 0);
    s->datePopUp = new QComboBox(s->datePanel);
    // The index is stored as the date format, separators counted: DD is 0, YYYY is 3, DD-MM is 5
    // and Day of Week is 11.
    fillPopUp(*s->datePopUp, {QT_TR_NOOP("DD"), QT_TR_NOOP("MM"), QT_TR_NOOP("YY"), QT_TR_NOOP("YYYY"), nullptr,
                              QT_TR_NOOP("DD-MM"), QT_TR_NOOP("MM-DD"), QT_TR_NOOP("DD-MM-YY"), QT_TR_NOOP("MM-DD-YY"),
                              QT_TR_NOOP("YY-MM-DD"), nullptr, QT_TR_NOOP("Day of Week"),
                              QT_TR_NOOP("Day of Week (Short)"), QT_TR_NOOP("Month"), QT_TR_NOOP("Month (Short)")});
    s->dateInfo = textLine(s->datePanel);
    date->addWidget(new QLabel(tr("Format:"), s->datePanel));
    date->addWidget(s->datePopUp);
    date->addWidget(s->dateInfo, 1);
    connect(s->datePopUp, &QComboBox::activated, this, action);
    s->container->addWidget(s->datePanel);

    s->timePanel = new QWidget(s->container);
    auto *time = new QHBoxLayout(s->timePanel);
    time->setContentsMargins(0, 0, 0, 0);
    s->timePopUp = new QComboBox(s->timePanel);
    // Stored by index as well: Seconds is 2, the separator takes 3, so Hours.Minutes is 4.
    fillPopUp(*s->timePopUp, {QT_TR_NOOP("Hours"), QT_TR_NOOP("Minutes"), QT_TR_NOOP("Seconds"), nullptr,
                              QT_TR_NOOP("Hours.Minutes"), QT_TR_NOOP("Hours.Minutes.Seconds")});
    s->amPm = new QToolButton(s->timePanel);
    s->amPm->setText(tr("AM/PM"));
    s->amPm->setCheckable(true);
    s->timeInfo = textLine(s->timePanel);
    time->addWidget(new QLabel(tr("Format:"), s->timePanel));
    time->addWidget(s->timePopUp);
    time->addWidget(s->amPm);
    time->addWidget(s->timeInfo, 1);
    connect(s->timePopUp, &QComboBox::activated, this, action);
    connect(s->amPm, &QToolButton::clicked, this, action);
    s->container->addWidget(s->timePanel);

    s->userPanel = new QWidget(s->container);
    auto *user = new QHBoxLayout(s->userPanel);
    user->setContentsMargins(0, 0, 0, 0);
    s->userLabel = textLine(s->userPanel);
    s->userKind = new QButtonGroup(s->userPanel);
    user->addWidget(s->userLabel, 1);
    user->addWidget(segment(tr("Long Name"), *s->userKind, exporting::UserFullName, s->userPanel));
    user->addWidget(segment(tr("Short Name"), *s->userKind, exporting::UserShortName, s->userPanel));
    connect(s->userKind, &QButtonGroup::idClicked, this, action);
    s->container->addWidget(s->userPanel);

    s->folderLabel = textLine(s->container);
    s->container->addWidget(s->folderLabel);

    s->customText = new QLineEdit(s->container);
    // Stored on each keystroke without a validity check; empty text is a value like any other.
    connect(s->customText, &QLineEdit::textEdited, this, action);
    s->container->addWidget(s->customText);

    // The slot becomes reachable through m_slots only now. The handlers above look it up there by
    // number when they run, so none of them holds a pointer to the local s.
    m_slots[size_t(slot)] = std::move(s);
}

void FileNamesPanel::applySummaryLook(QLabel &summary)
{
    QFont font = summary.font();
    font.setPointSizeF(11);
    font.setItalic(true);
    summary.setFont(font);
    // A warm orange in the light appearance, the text colour in the dark one.
    controls::Appearance::follow(&summary, [label = &summary](bool dark) {
        controls::Appearance::setRoleColor(label, QPalette::WindowText,
                                           dark ? QColor() : QColor::fromRgbF(0.72f, 0.36f, 0.0f));
    });
}

QString FileNamesPanel::documentName() const
{
    return m_root.model().appDocuments().currentAppDocumentName();
}

int FileNamesPanel::componentType(int slot) const
{
    // A missing or non-numeric value converts to 0, which is the index of Off.
    return m_root.fileNaming().getGlobal(f::componentType, slot).toInt();
}

void FileNamesPanel::loadFileNamingControlsForAppDocument()
{
    // A loaded document brings its output type without announcing it as a change.
    followOutputType();
    // The panel is chosen before its controls are filled. Both steps go by the stored component
    // type, not by what the pop-up shows.
    for (int slot = 0; slot < visibleSlots; ++slot) {
        selectIndex(*m_slots[size_t(slot)]->popUp, componentType(slot));
        setComponentPanelView(slot);
    }
    loadAllComponentPanelControls();
}

void FileNamesPanel::handleComponentPopUpSelection(int slot, int index)
{
    // While the flag is set, onSettingChanged() ignores changes in the file naming area. Without
    // it, this write would reload all slots from inside the call. The flag must be cleared again
    // right after the write, or later changes from elsewhere would be missed.
    m_writing = true;
    if (componentType(slot) != index)
        m_root.fileNaming().setGlobal(index, f::componentType, slot);
    m_writing = false;
    // Choosing Serial Number in slot 2 stores 5 for that slot, brings up its serial panel, fills
    // the number fields from the settings and recomposes the example. Other slots keep their
    // panels.
    setComponentPanelView(slot);
    loadComponentPanelControls(slot);
    updateFileNamingExample();
}

void FileNamesPanel::setComponentPanelView(int slot)
{
    Slot &s = *m_slots[size_t(slot)];
    QWidget *panel = nullptr;
    switch (componentType(slot)) {
    case exporting::ComponentDocumentName:
        panel = s.documentLabel;
        break;
    case exporting::ComponentPageSequence:
    // One panel serves both types; loadComponentPanelControls() then shows or hides the
    // serial-only widgets.
    case exporting::ComponentSerialNumber:
        panel = s.serialPanel;
        break;
    case exporting::ComponentDate:
        panel = s.datePanel;
        break;
    case exporting::ComponentTime:
        panel = s.timePanel;
        break;
    case exporting::ComponentUserName:
        panel = s.userPanel;
        break;
    case exporting::ComponentExportFolder:
        panel = s.folderLabel;
        break;
    case exporting::ComponentCustomText:
        panel = s.customText;
        break;
    // Off, and a stored number that matches no component, have no panel. The container is then
    // hidden and its current page stays as it was.
    default:
        break;
    }
    if (panel)
        s.container->setCurrentWidget(panel);
    // Hidden but keeping its room, so the pop-ups stay where they are.
    s.container->setVisible(m_enabled && panel);
}

// Fills just the controls of the stored component type; those of other types may hold old values.
// That does no harm because retrieveSlot() reads by the same type, so the two switches must be
// kept in step.
void FileNamesPanel::loadComponentPanelControls(int slot)
{
    Slot &s = *m_slots[size_t(slot)];
    FileNaming &naming = m_root.fileNaming();
    const QVariantMap arguments = exampleArguments(documentName());
    const auto text = [&] {
        // A component that yields no string is shown as empty text.
        return naming.componentString(slot, exporting::NameForExport, arguments).value_or(QString());
    };
    const auto value = [&](const QString &key) { return naming.getGlobal(key, slot).toInt(); };
    const int type = componentType(slot);
    switch (type) {
    case exporting::ComponentDocumentName:
        setTextIfChanged(*s.documentLabel, text());
        break;
    case exporting::ComponentPageSequence:
    case exporting::ComponentSerialNumber:
        showNumber(*s.leadingZeros, value(f::leadingZeros));
        showNumber(*s.start, value(f::serialStart));
        showNumber(*s.step, value(f::serialStep));
        selectIndex(*s.serialFormat, value(f::serialFormat));
        for (QWidget *widget : s.serialOnly)
            widget->setVisible(type == exporting::ComponentSerialNumber);
        break;
    case exporting::ComponentDate:
        selectIndex(*s.datePopUp, value(f::dateFormat));
        setTextIfChanged(*s.dateInfo, text());
        break;
    case exporting::ComponentTime:
        selectIndex(*s.timePopUp, value(f::timeFormat));
        setTextIfChanged(*s.timeInfo, text());
        s.amPm->setChecked(value(f::timeKind) == model::toInt(model::TimeKind::WithMarker));
        break;
    case exporting::ComponentUserName:
        setTextIfChanged(*s.userLabel, text());
        // button() returns null for an id that is not in the group; the segments then stay as they
        // are.
        if (QAbstractButton *kind = s.userKind->button(value(f::userNameKind)))
            kind->setChecked(true);
        break;
    case exporting::ComponentExportFolder:
        setTextIfChanged(*s.folderLabel, text());
        break;
    case exporting::ComponentCustomText: {
        const QString custom = naming.getGlobal(f::customText, slot).toString();
        // This runs while the user types here, and setting the same text again would send the
        // cursor to the end.
        if (s.customText->text() != custom)
            s.customText->setText(custom);
        break;
    }
    default:
        break;
    }
}

void FileNamesPanel::loadAllComponentPanelControls()
{
    for (int slot = 0; slot < visibleSlots; ++slot)
        loadComponentPanelControls(slot);
    updateFileNamingExample();
}

void FileNamesPanel::retrieveSlot(int slot)
{
    Slot &s = *m_slots[size_t(slot)];
    FileNaming &naming = m_root.fileNaming();
    // Only what changed is written: an unchanged value must not mark the document edited.
    const auto store = [&](const QVariant &value, const QString &key) {
        if (naming.getGlobal(key, slot) != value)
            naming.setGlobal(value, key, slot);
    };
    // An edit of one control stores all slots, so another field may be empty or half typed at that
    // moment. If the step field is empty while a date format is chosen, the stored step is kept,
    // and the reload that follows puts it back into the field.
    const auto storeNumber = [&](QLineEdit *field, const QString &key) {
        if (field->hasAcceptableInput())
            store(field->text().toInt(), key);
    };
    switch (componentType(slot)) {
    case exporting::ComponentSerialNumber:
        storeNumber(s.start, f::serialStart);
        storeNumber(s.step, f::serialStep);
        // A negative index means that the stored number matched no item; it must not be stored in
        // its place.
        if (s.serialFormat->currentIndex() >= 0)
            store(s.serialFormat->currentIndex(), f::serialFormat);
        // A serial number has leading zeros too, so it goes on into the page sequence's case.
        [[fallthrough]];
    case exporting::ComponentPageSequence:
        storeNumber(s.leadingZeros, f::leadingZeros);
        break;
    case exporting::ComponentDate:
        if (s.datePopUp->currentIndex() >= 0)
            store(s.datePopUp->currentIndex(), f::dateFormat);
        break;
    case exporting::ComponentTime:
        if (s.timePopUp->currentIndex() >= 0)
            store(s.timePopUp->currentIndex(), f::timeFormat);
        store(model::toInt(s.amPm->isChecked() ? model::TimeKind::WithMarker : model::TimeKind::Plain), f::timeKind);
        break;
    case exporting::ComponentUserName:
        // checkedId() is -1 while no segment is checked.
        if (s.userKind->checkedId() >= 0)
            store(s.userKind->checkedId(), f::userNameKind);
        break;
    case exporting::ComponentCustomText:
        store(s.customText->text(), f::customText);
        break;
    // The document name and the export folder have no settings in their panels, so there is
    // nothing to store.
    default:
        break;
    }
}

void FileNamesPanel::retrieveComponentControlValues()
{
    // The flag covers the whole loop. A reload after the first stored value would refill the
    // controls from the settings and lose edits in slots not yet read.
    m_writing = true;
    for (int slot = 0; slot < visibleSlots; ++slot)
        retrieveSlot(slot);
    m_writing = false;
}

// Stores first, then loads, so that texts derived from a setting follow it: after a new date
// format, the text beside the pop-up is composed with that format.
void FileNamesPanel::handleControlAction()
{
    retrieveComponentControlValues();
    loadAllComponentPanelControls();
}

void FileNamesPanel::updateFileNamingExample()
{
    setTextIfChanged(*m_example, fileNamingExample(m_root.fileNaming(), m_root.model().globals(), documentName()));
    setFileNamingShortSummaryField();
}

void FileNamesPanel::setFileNamingShortSummaryField()
{
    const QString summary = fileNamingSummary(m_root.fileNaming(), m_root.model().globals(), documentName());
    // Listeners hear of real changes only. An empty summary at the start equals the initial
    // m_summary and is not announced.
    if (summary == m_summary)
        return;
    // Set before the signal, so a listener that calls summaryText() gets the new text.
    m_summary = summary;
    Q_EMIT summaryChanged(m_summary);
}

QString FileNamesPanel::exampleText() const
{
    return m_example->text();
}

void FileNamesPanel::setEnableFileNamingControls(bool enabled)
{
    const bool changed = enabled != m_enabled;
    // Must be set before the loop, because setComponentPanelView() reads it to decide whether a
    // panel shows. The panels are refreshed even when the state is unchanged, but the signal is
    // sent only on a change and after all slots are done.
    m_enabled = enabled;
    for (int slot = 0; slot < visibleSlots; ++slot) {
        m_slots[size_t(slot)]->popUp->setEnabled(enabled);
        setComponentPanelView(slot);
    }
    if (changed)
        Q_EMIT enablingChanged(enabled);
}

void FileNamesPanel::followOutputType()
{
    const OutputType type = m_root.model().globals().get(model::schema::output::outputType);
    // These are the two types whose file names are composed from the components; a single PDF has
    // a name setting of its own.
    setEnableFileNamingControls(type == OutputType::PdfPerPage || type == OutputType::ImagePerPage);
}

void FileNamesPanel::onSettingChanged(const QString &area, const QString &key)
{
    namespace out = model::keys::output;
    if (area == model::keys::area::output) {
        // Enabling comes before the example and summary, so a listener to summaryChanged already
        // finds the new enabled state.
        if (key == out::outputType)
            followOutputType();
        if (key == out::outputType || key == out::imagesFormat || key == out::pdfSingleFileName)
            updateFileNamingExample();
    } else if (area == model::keys::area::preferences && key == model::keys::preferences::destFolderPath) {
        // An Export Folder component may show this path in any slot, so all panels are loaded
        // again along with the example.
        loadAllComponentPanelControls();
    } else if (area == model::keys::area::fileNaming && !m_writing) {
        // The signal names an area and a key but no slot, so a change from elsewhere reloads all
        // of them.
        loadFileNamingControlsForAppDocument();
    }
}

// Here and in the accessors below, at() throws std::out_of_range for a slot outside 0 to 4. A
// negative number is caught too, as it becomes a very large size_t.
QComboBox *FileNamesPanel::componentPopUp(int slot) const
{
    return m_slots.at(size_t(slot))->popUp;
}

QWidget *FileNamesPanel::componentPanelView(int slot) const
{
    return m_slots.at(size_t(slot))->container;
}

QLineEdit *FileNamesPanel::leadingZerosField(int slot) const
{
    return m_slots.at(size_t(slot))->leadingZeros;
}

QLineEdit *FileNamesPanel::startField(int slot) const
{
    return m_slots.at(size_t(slot))->start;
}

QLineEdit *FileNamesPanel::stepField(int slot) const
{
    return m_slots.at(size_t(slot))->step;
}

QComboBox *FileNamesPanel::serialFormatPopUp(int slot) const
{
    return m_slots.at(size_t(slot))->serialFormat;
}

QComboBox *FileNamesPanel::datePopUp(int slot) const
{
    return m_slots.at(size_t(slot))->datePopUp;
}

QComboBox *FileNamesPanel::timePopUp(int slot) const
{
    return m_slots.at(size_t(slot))->timePopUp;
}

QAbstractButton *FileNamesPanel::amPmButton(int slot) const
{
    return m_slots.at(size_t(slot))->amPm;
}

// The kind is the button's id in the group; an id without a button gives null.
QAbstractButton *FileNamesPanel::userNameKindButton(int slot, int kind) const
{
    return m_slots.at(size_t(slot))->userKind->button(kind);
}

QLineEdit *FileNamesPanel::customTextField(int slot) const
{
    return m_slots.at(size_t(slot))->customText;
}

QString FileNamesPanel::panelInfoText(int slot) const
{
    const Slot &s = *m_slots.at(size_t(slot));
    // The current page counts even when the container is hidden, so a slot set to Off still
    // answers with the text of the page it showed last.
    QWidget *shown = s.container->currentWidget();
    if (shown == s.datePanel)
        return s.dateInfo->text();
    if (shown == s.timePanel)
        return s.timeInfo->text();
    if (shown == s.userPanel)
        return s.userLabel->text();
    // The document name and the folder are labels placed directly in the container, while date,
    // time and user name sit inside a panel and need their own branches above. The serial panel
    // and the custom text field are not labels and end in the empty string.
    if (auto *label = qobject_cast<QLabel *>(shown))
        return label->text();
    return {};
}

} // namespace vellora::app
