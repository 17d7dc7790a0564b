/*
 * Shows the export type, the format options in a popover and the Export and Print buttons, and
 * keeps them in step with the output settings of the current document. The settings in the model
 * are the one source: loading copies them into the controls, and the handlers store a change and,
 * where it shows there, rebuild the summary. Loading calls several of those handlers to bring
 * dependent controls in line, so a control must be set before its handler runs, or its old state
 * would be written into the document. Exporting and printing are merely requested by signals.
 */
#include "app/OutputSettingsControls.h"

#include "controls/Appearance.h"
#include "controls/NumericField.h"
#include "controls/Popover.h"
#include "controls/SymbolButton.h"
#include "model/AppDocuments.h"
#include "model/Globals.h"
#include "model/ModelRoot.h"
#include "model/Output.h"
#include "model/UserInteraction.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellora::app {

namespace {

namespace out = model::schema::output;
namespace key = model::keys::output;

using Tr = OutputSettingsControls;

// Writes only a value that differs, so loading a document's controls leaves it unedited.
template <typename T>
void storeSetting(model::Globals &globals, const model::schema::Setting<T> &setting, const T &value)
{
    if (!(globals.get(setting) == value))
        globals.set(setting, value);
}

// The numbers behind the enums double as combo box rows, segment ids and list positions, so the
// title lists must keep the order of the enum values.
template <typename Enum>
int code(Enum value)
{
    return static_cast<int>(value);
}

QStringList qualityTitles()
{
    return {Tr::tr("Low Quality"), Tr::tr("Medium Quality"), Tr::tr("High Quality"), Tr::tr("Best Quality")};
}

QStringList compressionTitles()
{
    return {Tr::tr("No Compression"), QStringLiteral("LZW"), QStringLiteral("PackBits")};
}

// The entry of `titles` at `index`; empty outside the list.
QString pick(const QStringList &titles, int index)
{
    return index >= 0 && index < titles.size() ? titles.at(index) : QString();
}

// Skipping an empty part keeps a value without a title from leaving a stray comma in the summary.
void appendPart(QStringList &parts, const QString &part)
{
    if (!part.isEmpty())
        parts.append(part);
}

QLabel *boldLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The field is bound to its setting through the store it is given. That is why it has no connect
// line and loading just calls refresh().
controls::NumericField *resolutionField(model::Output &output, const QString &settingKey, QWidget *parent)
{
    const model::NumericFormat format{model::NumericKind::Integer, 1, 99999, {}, 1};
    return new controls::NumericField(
        model::NumericEntry(format, model::settingStore(output, settingKey, model::NumericKind::Integer)), false,
        parent);
}

} // namespace

OutputOptions OutputOptions::fromGlobals(const model::Globals &globals)
{
    OutputOptions options;
    options.outputType = code(globals.get(out::outputType));
    options.pdfResolution = globals.get(out::pdfResolution);
    options.pdfQuality = code(globals.get(out::pdfExportImageQualityType));
    options.encrypt = globals.get(out::encrypt);
    options.imagesFormat = code(globals.get(out::imagesFormat));
    options.imagesResolution = globals.get(out::imagesResolution);
    options.imagesQuality = code(globals.get(out::imagesQualityType));
    options.imagesCompression = code(globals.get(out::imagesCompressionType));
    options.imagesColorModel = code(globals.get(out::imagesColorModelType));
    return options;
}

// Types 0 and 1 are the PDF kinds and 2 is image files; another type gives an empty text. Type 0
// at 300 dpi with quality 2 and encryption gives "300 dpi, high quality, encrypted". Type 2 with
// format 1, 600 dpi, compression 0 and colour model 1 gives "TIFF, 600 dpi, RGB", since
// compression 0 has an empty title. PNG names neither compression nor quality.
QString outputFormatShortSummary(const OutputOptions &options)
{
    QStringList parts;
    if (options.outputType == 0 || options.outputType == 1) {
        parts.append(Tr::tr("%1 dpi").arg(options.pdfResolution));
        appendPart(parts, pick({Tr::tr("low quality"), Tr::tr("medium quality"), Tr::tr("high quality"),
                                Tr::tr("best quality")},
                               options.pdfQuality));
        if (options.encrypt)
            parts.append(Tr::tr("encrypted"));
    } else if (options.outputType == 2) {
        appendPart(parts,
                   pick({QStringLiteral("JPEG"), QStringLiteral("TIFF"), QStringLiteral("PNG")}, options.imagesFormat));
        parts.append(Tr::tr("%1 dpi").arg(options.imagesResolution));
        if (options.imagesFormat == 1)
            appendPart(parts,
                       pick({QString(), QStringLiteral("LZW"), QStringLiteral("PackBits")}, options.imagesCompression));
        else if (options.imagesFormat == 0)
            appendPart(parts,
                       pick({Tr::tr("low"), Tr::tr("medium"), Tr::tr("high"), Tr::tr("best")}, options.imagesQuality));
        appendPart(parts,
                   pick({Tr::tr("gray"), QStringLiteral("RGB"), QStringLiteral("CMYK")}, options.imagesColorModel));
    }
    return parts.join(QStringLiteral(", "));
}

// The separator takes a row of its own in the combo box, so type 2 sits in row 3. An unknown type
// gives -1, on which loading leaves the row alone.
int outputTypePopUpIndex(int outputType)
{
    switch (outputType) {
    case 0:
    case 1:
        return outputType;
    case 2:
        return 3;
    default:
        return -1;
    }
}

// Leads back from a row to its type and to what the panel shows for it. The first number is the
// stored type and the second the page of m_optionTabs: row 3 gives type 2 and page 1. The
// separator's row and -1 give nothing.
std::optional<OutputTypePresentation> outputTypePresentation(int popUpIndex)
{
    switch (popUpIndex) {
    case 0:
        return OutputTypePresentation{0,    0,    Tr::tr("PDF Settings"), Tr::tr("PDF Settings"), Tr::tr("File Name"),
                                      true, false};
    case 1:
        return OutputTypePresentation{1,     0,   Tr::tr("PDF Settings"), Tr::tr("PDF Settings"), Tr::tr("File Names"),
                                      false, true};
    case 3:
        return OutputTypePresentation{
            2, 1, Tr::tr("Image File Settings"), Tr::tr("Image Settings"), Tr::tr("File Names"), false, true};
    default:
        return std::nullopt;
    }
}

// The order of the steps counts. The popover's content is built before the appearance is followed
// and the settings are loaded, because both use widgets that live in it.
OutputSettingsControls::OutputSettingsControls(model::ModelRoot &model, model::UserInteraction &user, QWidget *parent)
    : QWidget(parent), m_model(model), m_globals(model.globals()), m_user(user)
{
    setObjectName(QStringLiteral("outputSettingsControls"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);

    auto *typeRow = new QHBoxLayout;
    m_exportLabel = boldLabel(this);
    m_exportLabel->setText(tr("Export"));
    m_outputTypePopUp = new QComboBox(this);
    m_outputTypePopUp->setObjectName(QStringLiteral("outputTypePopUp"));
    m_outputTypePopUp->addItem(tr("Single PDF File"));
    m_outputTypePopUp->addItem(tr("One PDF per Page"));
    m_outputTypePopUp->insertSeparator(kOutputTypeSeparatorIndex);
    m_outputTypePopUp->addItem(tr("One Image File per Page"));
    typeRow->addWidget(m_exportLabel);
    typeRow->addWidget(m_outputTypePopUp, 1);
    column->addLayout(typeRow);

    auto *summaryRow = new QHBoxLayout;
    m_settingsLabel = new QLabel(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("outputFormatShortSummary"));
    m_outputFormatButton = new controls::SymbolButton(false, this);
    m_outputFormatButton->setObjectName(QStringLiteral("outputFormatButton"));
    m_outputFormatButton->setText(tr("Options…"));
    // The one symbol button of the panel with a border: it opens the options.
    m_outputFormatButton->setDrawBorder(true);
    summaryRow->addWidget(m_settingsLabel, 1);
    summaryRow->addWidget(m_outputFormatButton);
    column->addLayout(summaryRow);
    // The summary has a line of its own, so the pane's width never cuts it.
    m_summary->setWordWrap(true);
    column->addWidget(m_summary);

    // Export and Print side by side, sharing the pane's width.
    auto *buttonRow = new QHBoxLayout;
    m_exportButton = new QPushButton(tr("Export"), this);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    m_printButton = new QPushButton(tr("Print"), this);
    m_printButton->setObjectName(QStringLiteral("printButton"));
    buttonRow->addWidget(m_exportButton, 1);
    buttonRow->addWidget(m_printButton, 1);
    column->addLayout(buttonRow);

    m_popover = new controls::Popover(this);
    m_popover->setObjectName(QStringLiteral("outputFormatPopover"));
    m_popover->setContentWidget(buildPopoverContent());

    // The signals activated, clicked and textEdited follow the user's actions and not
    // setCurrentIndex(), setChecked() or setText(). Loading can therefore fill the controls
    // without setting off these handlers.
    connect(m_outputTypePopUp, &QComboBox::activated, this, &OutputSettingsControls::outputTypePopUpAction);
    connect(m_outputFormatButton, &QAbstractButton::clicked, this, &OutputSettingsControls::toggleOutputFormatPopover);
    connect(m_popover, &controls::Popover::closed, this, &OutputSettingsControls::popoverDidClose);
    connect(m_exportButton, &QPushButton::clicked, this, [this] {
        m_exportButton->setFocus(); // a field being edited commits first
        Q_EMIT exportRequested();
    });
    connect(m_printButton, &QPushButton::clicked, this, [this] {
        m_printButton->setFocus(); // a field being edited commits first
        Q_EMIT printRequested();
    });
    connectPdfControls();
    connectImageControls();
    controls::Appearance::follow(this, [this](bool dark) { applyAppearance(dark); });

    const QString outputArea = model::Globals::areaName(model::schema::Area::Output);
    // The resolution fields have no handler in this class that rebuilds the summary, so their
    // changes depend on this signal.
    connect(&m_globals.events(), &model::ModelEvents::settingChanged, this,
            [this, outputArea](const QString &area, const QString &) {
                if (area == outputArea)
                    setOutputFormatShortSummaryField();
            });
    connect(&m_globals.events(), &model::ModelEvents::openDocumentsChanged, this,
            [this](model::DocumentsChanges changes) {
                if (changes.testFlag(model::DocumentsChange::Current))
                    loadOutputControlsForAppDocument();
            });
    loadOutputControlsForAppDocument();
}

OutputSettingsControls::~OutputSettingsControls() = default;

QWidget *OutputSettingsControls::buildPopoverContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 4);
    m_popoverTitle = boldLabel(content);
    m_popoverTitle->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_popoverTitle);
    m_optionTabs = new QStackedWidget(content);
    // The pages are added in the order outputTypePresentation() counts on: 0 for PDF, 1 for
    // images. The stack takes ownership of both.
    m_optionTabs->addWidget(buildPdfTab());
    m_optionTabs->addWidget(buildImageTab());
    column->addWidget(m_optionTabs);
    return content;
}

QWidget *OutputSettingsControls::buildPdfTab()
{
    auto *tab = new QWidget;
    auto *form = new QFormLayout(tab);
    model::Output &output = m_model.output();

    m_pdfResolution = resolutionField(output, key::pdfResolution, tab);
    m_pdfResolution->setObjectName(QStringLiteral("pdfResolutionField"));
    form->addRow(tr("Resolution:"), m_pdfResolution);

    m_pdfQuality = new QComboBox(tab);
    m_pdfQuality->addItems(qualityTitles());
    form->addRow(tr("Image Quality:"), m_pdfQuality);

    auto *nameRow = new QHBoxLayout;
    m_pdfName = new QLineEdit(tab);
    m_pdfName->setObjectName(QStringLiteral("pdfSingleFileNameField"));
    QFont italic = m_pdfName->font();
    italic.setItalic(true);
    m_pdfName->setFont(italic);
    m_pdfExtension = new QLabel(QStringLiteral(".pdf"), tab);
    m_pdfExtension->setFont(italic);
    m_singleNamePopUp = new QToolButton(tab);
    m_singleNamePopUp->setPopupMode(QToolButton::InstantPopup);
    m_singleNamePopUp->setArrowType(Qt::DownArrow);
    auto *nameMenu = new QMenu(m_singleNamePopUp);
    nameMenu->addAction(tr("Use Document Name"), this,
                        &OutputSettingsControls::useDocumentNameForSinglePDFFileNameAction);
    m_singleNamePopUp->setMenu(nameMenu);
    nameRow->addWidget(m_pdfName, 1);
    nameRow->addWidget(m_pdfExtension);
    nameRow->addWidget(m_singleNamePopUp);
    // The label is a widget of its own, so outputTypePopUpAction() can hide it together with the
    // name field, the extension and the menu button.
    m_fileNameLabel = new QLabel(tr("File Name"), tab);
    form->addRow(m_fileNameLabel, nameRow);

    m_keywords = new QLineEdit(tab);
    form->addRow(tr("Keywords:"), m_keywords);
    m_author = new QLineEdit(tab);
    form->addRow(tr("Author:"), m_author);

    auto *passwordRow = new QHBoxLayout;
    // Two fields hold the same password, one masked and one plain. passwordEdited() keeps their
    // texts equal and showPasswordButtonAction() shows one at a time.
    m_password = new QLineEdit(tab);
    m_password->setObjectName(QStringLiteral("pdfPasswordField"));
    m_password->setEchoMode(QLineEdit::Password);
    m_plainPassword = new QLineEdit(tab);
    m_plainPassword->setObjectName(QStringLiteral("pdfPlainPasswordField"));
    m_encrypt = new QCheckBox(tr("Encrypt"), tab);
    m_showPassword = new QCheckBox(tr("Show"), tab);
    passwordRow->addWidget(m_encrypt);
    passwordRow->addWidget(m_password, 1);
    passwordRow->addWidget(m_plainPassword, 1);
    passwordRow->addWidget(m_showPassword);
    m_passwordLabel = new QLabel(tr("Password:"), tab);
    form->addRow(m_passwordLabel, passwordRow);
    return tab;
}

QWidget *OutputSettingsControls::buildImageTab()
{
    auto *tab = new QWidget;
    auto *form = new QFormLayout(tab);

    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_formatSegments = new QButtonGroup(tab);
    const QStringList formats{QStringLiteral("JPEG"), QStringLiteral("TIFF"), QStringLiteral("PNG")};
    // The button's id is the format number itself: 0 for JPEG, 1 for TIFF, 2 for PNG. The group is
    // exclusive by default, so checking one segment releases the others.
    for (int format = 0; format < int(formats.size()); ++format) {
        auto *segment = new QToolButton(tab);
        segment->setText(formats.at(format));
        segment->setCheckable(true);
        m_formatSegments->addButton(segment, format);
        segments->addWidget(segment);
    }
    segments->addStretch(1);
    form->addRow(tr("Format:"), segments);

    m_imagesResolution = resolutionField(m_model.output(), key::imagesResolution, tab);
    m_imagesResolution->setObjectName(QStringLiteral("imagesResolutionField"));
    form->addRow(tr("Resolution:"), m_imagesResolution);

    // Left empty here: its rows depend on the format, and
    // imageConversionTypeSegmentedControlAction() fills them.
    m_imageQuality = new QComboBox(tab);
    form->addRow(tr("Quality:"), m_imageQuality);

    m_colorModel = new QComboBox(tab);
    m_colorModel->addItems({tr("Grayscale"), QStringLiteral("RGB"), QStringLiteral("CMYK")});
    form->addRow(tr("Color:"), m_colorModel);
    return tab;
}

void OutputSettingsControls::connectPdfControls()
{
    connect(m_pdfQuality, &QComboBox::activated, this, &OutputSettingsControls::pdfExportImageQualityPopUpAction);
    connect(m_pdfName, &QLineEdit::textEdited, this, &OutputSettingsControls::pdfFileNameEdited);
    connect(m_keywords, &QLineEdit::textEdited, this,
            [this](const QString &text) { storeSetting(m_globals, out::pdfKeywords, text); });
    connect(m_author, &QLineEdit::textEdited, this,
            [this](const QString &text) { storeSetting(m_globals, out::pdfAuthor, text); });
    connect(m_password, &QLineEdit::textEdited, this, &OutputSettingsControls::passwordEdited);
    connect(m_plainPassword, &QLineEdit::textEdited, this, &OutputSettingsControls::passwordEdited);
    connect(m_encrypt, &QCheckBox::clicked, this, &OutputSettingsControls::encryptButtonAction);
    connect(m_showPassword, &QCheckBox::clicked, this, &OutputSettingsControls::showPasswordButtonAction);
}

void OutputSettingsControls::connectImageControls()
{
    connect(m_formatSegments, &QButtonGroup::idClicked, this,
            &OutputSettingsControls::imageConversionTypeSegmentedControlAction);
    connect(m_imageQuality, &QComboBox::activated, this, &OutputSettingsControls::imageQualityPopUpButtonAction);
    connect(m_colorModel, &QComboBox::activated, this, &OutputSettingsControls::imageColorModelPopUpButtonAction);
}

QAbstractButton *OutputSettingsControls::formatSegment(int format) const
{
    return m_formatSegments->button(format);
}

// An unknown stored type leaves the row as it is, and outputTypePopUpAction() then stores the type
// of that row. The row has to be set before that call, or the type shown for the previous document
// would be written into this one.
void OutputSettingsControls::loadOutputControlsForAppDocument()
{
    const int index = outputTypePopUpIndex(code(m_globals.get(out::outputType)));
    if (index >= 0)
        m_outputTypePopUp->setCurrentIndex(index);
    outputTypePopUpAction();
    loadPdfControls();
    loadImageControls();
    // Needs the segment and the colour row set by loadImageControls(): it reads the checked
    // segment, fills the quality box to match and may turn CMYK into RGB.
    imageConversionTypeSegmentedControlAction();

    const QString password = m_globals.get(out::pdfPassword);
    // encryptButtonAction() stores the state of both check boxes, so both are set from the
    // settings first. Otherwise the previous document's choice would overwrite this one's.
    m_encrypt->setChecked(m_globals.get(out::encrypt));
    m_showPassword->setChecked(m_globals.get(out::pdfShowPassword));
    m_password->setText(password);
    m_plainPassword->setText(password);
    encryptButtonAction();
    setOutputFormatShortSummaryField();
}

void OutputSettingsControls::loadPdfControls()
{
    m_pdfQuality->setCurrentIndex(code(m_globals.get(out::pdfExportImageQualityType)));
    m_pdfResolution->refresh();
    const model::AppDocuments &documents = m_model.appDocuments();
    // An empty PDF file name is replaced by the document's own name, which is stored as well as
    // shown, so loading can change this setting. With no document open it stays empty.
    if (m_globals.get(out::pdfSingleFileName).isEmpty() && documents.atLeastOneDocumentIsOpen())
        storeSetting(m_globals, out::pdfSingleFileName, documents.currentAppDocumentName());
    m_pdfName->setText(m_globals.get(out::pdfSingleFileName));
    m_keywords->setText(m_globals.get(out::pdfKeywords));
    m_author->setText(m_globals.get(out::pdfAuthor));
}

void OutputSettingsControls::loadImageControls()
{
    if (QAbstractButton *segment = formatSegment(code(m_globals.get(out::imagesFormat))))
        segment->setChecked(true);
    m_imagesResolution->refresh();
    m_colorModel->setCurrentIndex(code(m_globals.get(out::imagesColorModelType)));
}

// Runs when the user picks a row and at each load. A row without a presentation, such as the
// separator, changes no setting.
void OutputSettingsControls::outputTypePopUpAction()
{
    if (const auto shown = outputTypePresentation(m_outputTypePopUp->currentIndex())) {
        storeSetting(m_globals, out::outputType, static_cast<model::OutputType>(shown->outputType));
        m_optionTabs->setCurrentIndex(shown->optionTab);
        // The popover takes the size of the tab shown.
        for (int tab = 0; tab < m_optionTabs->count(); ++tab) {
            // A stacked widget asks for the size of its largest page, and a page with the Ignored
            // policy counts as nothing. The hidden page therefore adds no empty space.
            const auto policy = tab == shown->optionTab ? QSizePolicy::Preferred : QSizePolicy::Ignored;
            m_optionTabs->widget(tab)->setSizePolicy(policy, policy);
        }
        m_popoverTitle->setText(shown->popoverTitle);
        m_settingsLabel->setText(shown->settingsLabel);
        m_fileNameLabelTitle = shown->fileNameLabel;
        m_fileNameLabel->setText(shown->fileNameLabel);
        // A single name makes sense for type 0 alone; with one file per page the whole row is
        // hidden.
        for (QWidget *nameControl : {static_cast<QWidget *>(m_fileNameLabel), static_cast<QWidget *>(m_pdfName),
                                     static_cast<QWidget *>(m_pdfExtension), static_cast<QWidget *>(m_singleNamePopUp)})
            nameControl->setVisible(shown->singleFileNameShown);
        m_outputFormatButton->setEnabled(true);
        // An open popover is placed again, because its size may have changed with the page.
        if (m_popover->isShown())
            m_popover->showRelativeTo(m_outputFormatButton);
        // Goes out at each load too, even when the type is the same. The one from the constructor
        // comes before a caller can connect, so a listener must fetch the first type itself.
        Q_EMIT outputTypeChanged(shown->outputType);
    }
    setOutputFormatShortSummaryField();
}

// The row stays in the list, greyed out, so the row numbers still equal the enum values. With
// another kind of item model or no such row, nothing happens.
void OutputSettingsControls::setColorModelItemEnabled(int item, bool enabled)
{
    if (auto *items = qobject_cast<QStandardItemModel *>(m_colorModel->model()))
        if (QStandardItem *entry = items->item(item))
            entry->setEnabled(enabled);
}

// The format is stored first, because imageQualityPopUpButtonAction() reads it to know what a row
// means. The quality box is then refilled and the colours limited to match. With no segment
// checked, checkedId() is -1 and nothing changes.
void OutputSettingsControls::imageConversionTypeSegmentedControlAction()
{
    const int format = m_formatSegments->checkedId();
    if (format < 0)
        return;
    storeSetting(m_globals, out::imagesFormat, static_cast<model::ImagesFormat>(format));
    const bool tiff = format == code(model::ImagesFormat::Tiff);
    m_imageQuality->clear();
    if (tiff) {
        m_imageQuality->addItems(compressionTitles());
        m_imageQuality->setCurrentIndex(code(m_globals.get(out::imagesCompressionType)));
    } else {
        // PNG shows the JPEG quality it keeps, disabled.
        m_imageQuality->addItems(qualityTitles());
        m_imageQuality->setCurrentIndex(code(m_globals.get(out::imagesQualityType)));
    }
    m_imageQuality->setEnabled(format != code(model::ImagesFormat::Png));
    setColorModelItemEnabled(code(model::ImagesColorModel::Cmyk), tiff);
    // CMYK is offered for TIFF alone. Going from TIFF with CMYK to JPEG stores RGB and selects row
    // 1; going back to TIFF leaves RGB, as the earlier choice is not kept.
    if (!tiff && m_globals.get(out::imagesColorModelType) == model::ImagesColorModel::Cmyk) {
        storeSetting(m_globals, out::imagesColorModelType, model::ImagesColorModel::Rgb);
        m_colorModel->setCurrentIndex(code(model::ImagesColorModel::Rgb));
    }
    setOutputFormatShortSummaryField();
}

// One box serves two settings: row 1 is LZW for TIFF and medium quality for JPEG. PNG would take
// the first branch, but its box is disabled and the user cannot pick a row.
void OutputSettingsControls::imageQualityPopUpButtonAction()
{
    const int index = m_imageQuality->currentIndex();
    if (index < 0)
        return;
    if (m_globals.get(out::imagesFormat) != model::ImagesFormat::Jpeg)
        storeSetting(m_globals, out::imagesCompressionType, static_cast<model::ImagesCompression>(index));
    else
        storeSetting(m_globals, out::imagesQualityType, static_cast<model::ImageQuality>(index));
    setOutputFormatShortSummaryField();
}

void OutputSettingsControls::imageColorModelPopUpButtonAction()
{
    const int index = m_colorModel->currentIndex();
    // The index is -1 when no row is current, and the cast would then store a value outside the
    // enum.
    if (index >= 0)
        storeSetting(m_globals, out::imagesColorModelType, static_cast<model::ImagesColorModel>(index));
    setOutputFormatShortSummaryField();
}

void OutputSettingsControls::pdfExportImageQualityPopUpAction()
{
    const int index = m_pdfQuality->currentIndex();
    if (index >= 0)
        storeSetting(m_globals, out::pdfExportImageQualityType, static_cast<model::ImageQuality>(index));
    setOutputFormatShortSummaryField();
}

// Reads the check box itself, so loading and popoverDidClose() can call it once they have set the
// box. m_plainPassword needs no enabling here, because it is shown just while encryption is on.
void OutputSettingsControls::encryptButtonAction()
{
    const bool on = m_encrypt->isChecked();
    storeSetting(m_globals, out::encrypt, on);
    m_passwordLabel->setEnabled(on);
    m_password->setEnabled(on);
    m_showPassword->setEnabled(on);
    showPasswordButtonAction();
    setOutputFormatShortSummaryField();
}

// The choice to show the password is stored even when encryption is off. With Show and Encrypt
// both on the plain field is visible; in the other three cases it is the masked one.
void OutputSettingsControls::showPasswordButtonAction()
{
    const bool show = m_showPassword->isChecked();
    storeSetting(m_globals, out::pdfShowPassword, show);
    // The plain twin stands in the secure field's place while it shows.
    const bool plain = show && m_encrypt->isChecked();
    m_plainPassword->setVisible(plain);
    m_password->setVisible(!plain);
}

// sender() tells which field was edited, so this must run as a slot of those two fields and not be
// called directly. setText() on the twin does not emit textEdited, so the two do not answer each
// other.
void OutputSettingsControls::passwordEdited(const QString &text)
{
    QLineEdit *twin = sender() == m_plainPassword ? m_password : m_plainPassword;
    twin->setText(text);
    storeSetting(m_globals, out::pdfPassword, text);
}

// Runs at each keystroke, so the stored name is the text from before it. Typing "a/" stores "a",
// then shows the alert at the slash and puts "a" back. A slash separates folders and cannot be
// part of a file name. An emptied field is filled with the untitled name and stored so.
void OutputSettingsControls::pdfFileNameEdited(const QString &text)
{
    if (text.contains(QLatin1Char('/'))) {
        m_user.beep();
        m_user.showModalAlert(tr("You cannot use the character '/'."), QString(), tr("OK"), {},
                              model::AlertStyle::Warning);
        m_pdfName->setText(m_globals.get(out::pdfSingleFileName));
        return;
    }
    if (text.isEmpty()) {
        const QString untitled = tr("Untitled");
        storeSetting(m_globals, out::pdfSingleFileName, untitled);
        m_pdfName->setText(untitled);
        m_pdfName->selectAll(); // typing replaces it
        return;
    }
    storeSetting(m_globals, out::pdfSingleFileName, text);
}

void OutputSettingsControls::useDocumentNameForSinglePDFFileNameAction()
{
    const model::AppDocuments &documents = m_model.appDocuments();
    const QString name = documents.atLeastOneDocumentIsOpen() ? documents.currentAppDocumentName() : QString();
    if (name.isEmpty()) {
        m_user.beep();
        return;
    }
    // setText() does not emit textEdited, so pdfFileNameEdited() does not run and the name has to
    // be stored here.
    m_pdfName->setText(name);
    storeSetting(m_globals, out::pdfSingleFileName, name);
}

void OutputSettingsControls::applyAppearance(bool dark)
{
    // Only the light appearance draws the summary in blue; the dark one keeps the text colour.
    controls::Appearance::setRoleColor(m_summary, QPalette::WindowText,
                                       dark ? QColor() : controls::Appearance::systemBlue());
    // The single file name stands out in the light appearance; its field is rounded in both.
    const QString nameColor =
        dark ? QString() : QStringLiteral("color: %1;").arg(QColor::fromRgbF(0.72f, 0.36f, 0.0f).name());
    // The field takes the colour inside a rule that also draws its border, while the label beside
    // it takes the bare declaration.
    m_pdfName->setStyleSheet(
        QStringLiteral("QLineEdit { %1 border: 1px solid palette(highlight); border-radius: 6px; padding: 1px 4px; }")
            .arg(nameColor));
    m_pdfExtension->setStyleSheet(nameColor);
}

// A spontaneous hide comes from the window system, as when the window is minimized, and leaves the
// popover open. A hide by the program closes it.
void OutputSettingsControls::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The last document closed: its options go with it.
    if (!event->spontaneous())
        m_popover->close();
}

void OutputSettingsControls::toggleOutputFormatPopover()
{
    m_popover->toggle(m_outputFormatButton);
}

// Encryption without a password is switched off once the popover closes, not while the user is
// still typing. setChecked() does not emit clicked, so encryptButtonAction() is called by hand,
// after the box it reads has been cleared.
void OutputSettingsControls::popoverDidClose()
{
    if (m_globals.get(out::encrypt) && m_globals.get(out::pdfPassword).isEmpty()) {
        storeSetting(m_globals, out::encrypt, false);
        m_encrypt->setChecked(false);
        encryptButtonAction();
    }
}

// Reads the settings and not the controls, so a handler has to store its value before it calls
// this.
void OutputSettingsControls::setOutputFormatShortSummaryField()
{
    m_summary->setText(outputFormatShortSummary(OutputOptions::fromGlobals(m_globals)));
}

} // namespace vellora::app
