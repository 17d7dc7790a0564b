#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace vellora::model {
class Globals;
class ModelRoot;
class UserInteraction;
} // namespace vellora::model
namespace vellora::controls {
class NumericField;
class Popover;
class SymbolButton;
} // namespace vellora::controls

namespace vellora::app {

// The export options the one-line summary tells, as stored (the defaults of a new document).
struct OutputOptions
{
    int outputType = 0;
    int pdfResolution = 72;
    int pdfQuality = 1;
    bool encrypt = false;
    int imagesFormat = 0;
    int imagesResolution = 72;
    int imagesQuality = 1;
    int imagesCompression = 0;
    int imagesColorModel = 1;

    static OutputOptions fromGlobals(const model::Globals &globals);
};

// The summary beside the output-format button: "72 dpi, medium quality" for PDF,
// "JPEG, 72 dpi, medium, RGB" for images; parts for unknown codes are left out.
QString outputFormatShortSummary(const OutputOptions &options);

// Output type pop-up: items by index, a separator at 2.
inline constexpr int kOutputTypeSeparatorIndex = 2;
// The pop-up index of a stored output type (0 → 0, 1 → 1, 2 → 3); -1 for other values.
int outputTypePopUpIndex(int outputType);

// What each output type shows.
struct OutputTypePresentation
{
    int outputType = 0;
    int optionTab = 0; // 0 PDF, 1 images
    QString popoverTitle;
    QString settingsLabel;
    QString fileNameLabel;
    bool singleFileNameShown = true;
    bool nameComponentsEnabled = false;
};
// The presentation of a pop-up index; none for the separator or an unknown index.
std::optional<OutputTypePresentation> outputTypePresentation(int popUpIndex);

// The export settings on the main window: the "Export" label and output type pop-up, the
// one-line summary, the output-format button with its popover of PDF and image options,
// and the Export button. Every choice is written into the current document's output
// settings at once; the controls load again whenever another document becomes current.
// Main thread only.
class OutputSettingsControls : public QWidget
{
    Q_OBJECT

public:
    OutputSettingsControls(model::ModelRoot &model, model::UserInteraction &user, QWidget *parent = nullptr);
    ~OutputSettingsControls() override;

    // Shows the current document's output settings.
    void loadOutputControlsForAppDocument();

    QPushButton *exportButton() const { return m_exportButton; }
    QPushButton *printButton() const { return m_printButton; }
    QComboBox *outputTypePopUp() const { return m_outputTypePopUp; }
    controls::SymbolButton *outputFormatButton() const { return m_outputFormatButton; }
    controls::Popover *outputFormatPopover() const { return m_popover; }
    QLabel *summaryField() const { return m_summary; }
    QLabel *settingsLabel() const { return m_settingsLabel; }
    QLabel *popoverTitle() const { return m_popoverTitle; }
    QStackedWidget *optionTabs() const { return m_optionTabs; }
    // The file-name label's title for the output type ("File Name" or "File Names").
    const QString &fileNameLabelTitle() const { return m_fileNameLabelTitle; }

    // PDF options.
    controls::NumericField *pdfResolutionField() const { return m_pdfResolution; }
    QComboBox *pdfQualityPopUp() const { return m_pdfQuality; }
    QLineEdit *pdfFileNameField() const { return m_pdfName; }
    QLabel *pdfExtensionLabel() const { return m_pdfExtension; }
    QToolButton *singleFileNamePopUp() const { return m_singleNamePopUp; }
    QLineEdit *keywordsField() const { return m_keywords; }
    QLineEdit *authorField() const { return m_author; }
    QLabel *passwordLabel() const { return m_passwordLabel; }
    QCheckBox *encryptBox() const { return m_encrypt; }
    QLineEdit *passwordField() const { return m_password; }
    QLineEdit *plainPasswordField() const { return m_plainPassword; }
    QCheckBox *showPasswordBox() const { return m_showPassword; }
    // Image options.
    QAbstractButton *formatSegment(int format) const;
    controls::NumericField *imagesResolutionField() const { return m_imagesResolution; }
    QComboBox *imageQualityPopUp() const { return m_imageQuality; }
    QComboBox *colorModelPopUp() const { return m_colorModel; }

    // The actions of the controls, as the user's choices run them.
    void outputTypePopUpAction();
    void imageConversionTypeSegmentedControlAction();
    void imageQualityPopUpButtonAction();
    void imageColorModelPopUpButtonAction();
    void pdfExportImageQualityPopUpAction();
    void encryptButtonAction();
    void showPasswordButtonAction();
    void useDocumentNameForSinglePDFFileNameAction();
    void toggleOutputFormatPopover();
    void setOutputFormatShortSummaryField();

Q_SIGNALS:
    // The Export button was clicked.
    void exportRequested();
    // The Print button was clicked.
    void printRequested();
    // Another output type was chosen or loaded: the file-name controls follow it.
    void outputTypeChanged(int outputType);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildPdfTab();
    QWidget *buildImageTab();
    QWidget *buildPopoverContent();
    void connectPdfControls();
    void connectImageControls();
    void loadPdfControls();
    void loadImageControls();
    void pdfFileNameEdited(const QString &text);
    void passwordEdited(const QString &text);
    void popoverDidClose();
    void setColorModelItemEnabled(int item, bool enabled);
    void applyAppearance(bool dark);

    model::ModelRoot &m_model;
    model::Globals &m_globals;
    model::UserInteraction &m_user;
    QString m_fileNameLabelTitle;

    QLabel *m_exportLabel = nullptr;
    QComboBox *m_outputTypePopUp = nullptr;
    QLabel *m_settingsLabel = nullptr;
    QLabel *m_summary = nullptr;
    controls::SymbolButton *m_outputFormatButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_printButton = nullptr;

    controls::Popover *m_popover = nullptr;
    QLabel *m_popoverTitle = nullptr;
    QStackedWidget *m_optionTabs = nullptr;

    controls::NumericField *m_pdfResolution = nullptr;
    QComboBox *m_pdfQuality = nullptr;
    QLabel *m_fileNameLabel = nullptr;
    QLineEdit *m_pdfName = nullptr;
    QLabel *m_pdfExtension = nullptr;
    QToolButton *m_singleNamePopUp = nullptr;
    QLineEdit *m_keywords = nullptr;
    QLineEdit *m_author = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QCheckBox *m_encrypt = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_plainPassword = nullptr;
    QCheckBox *m_showPassword = nullptr;

    QButtonGroup *m_formatSegments = nullptr;
    controls::NumericField *m_imagesResolution = nullptr;
    QComboBox *m_imageQuality = nullptr;
    QComboBox *m_colorModel = nullptr;
};

} // namespace vellora::app
