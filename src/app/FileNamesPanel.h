#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace vellora::model {
class Globals;
}

namespace vellora::controls {
class SummaryLabel;
}

namespace vellora::exporting {
class ExportRoot;
class FileNaming;
} // namespace vellora::exporting

namespace vellora::app {

// The name of the first file an export would write now, with the extension of the
// output type: today's date, the current time and the user name as they are, serial
// numbers at their start values (the counters are reset), page 1.
QString fileNamingExample(exporting::FileNaming &naming, const model::Globals &globals, const QString &documentName);
// The one-line summary of the naming: the single PDF's name, or the components'
// placeholders ("[Document]_[Serial].pdf") for one file per page; "" for other types.
QString fileNamingSummary(exporting::FileNaming &naming, const model::Globals &globals, const QString &documentName);

// The content of the "File Names" popover: five component pop-ups (slots 0 to 4), beside
// each the controls of the chosen component, and the example of the name they compose.
// Every change goes straight into the current document's "File Naming" area and the
// example and summary follow. The export sheet shows the summary (summaryChanged) beside
// its "File Names" button and shows both only while enabled (enablingChanged): the
// components name files only for one PDF or one image per page.
//
// Slots 5 to 8 have no controls: they keep what they hold and still take part in every name.
class FileNamesPanel final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int visibleSlots = 5;

    FileNamesPanel(exporting::ExportRoot &root, QWidget *parent = nullptr);
    ~FileNamesPanel() override;

    // The summary label's look: italic, and a brown that reads on a light background.
    static void applySummaryLook(QLabel &summary);

    // Every pop-up and panel from the current document's settings (a document opened or
    // switched) and the enabling for its output type, then the example and summary.
    void loadFileNamingControlsForAppDocument();
    void loadAllComponentPanelControls();
    void loadComponentPanelControls(int slot);
    // Writes what the controls of every slot show into the settings.
    void retrieveComponentControlValues();
    void updateFileNamingExample();

    // The pop-ups work and the panels show only when enabled; follows the output type.
    void setEnableFileNamingControls(bool enabled);
    // Enables the controls for the stored output type (one file per page) and shows its example.
    void followOutputType();
    bool fileNamingControlsEnabled() const { return m_enabled; }

    QString exampleText() const;
    QString summaryText() const { return m_summary; }

    // The controls of a slot, for the sheet's tests and for tests.
    QComboBox *componentPopUp(int slot) const;
    QWidget *componentPanelView(int slot) const;
    QLineEdit *leadingZerosField(int slot) const;
    QLineEdit *startField(int slot) const;
    QLineEdit *stepField(int slot) const;
    QComboBox *serialFormatPopUp(int slot) const;
    QComboBox *datePopUp(int slot) const;
    QComboBox *timePopUp(int slot) const;
    QAbstractButton *amPmButton(int slot) const;
    QAbstractButton *userNameKindButton(int slot, int kind) const;
    QLineEdit *customTextField(int slot) const;
    // The text a slot's panel shows: the document name, folder, user name, date or time.
    QString panelInfoText(int slot) const;

Q_SIGNALS:
    void summaryChanged(const QString &summary);
    void enablingChanged(bool enabled);

private:
    struct Slot;
    void buildSlot(int slot);
    void handleComponentPopUpSelection(int slot, int index);
    void setComponentPanelView(int slot);
    void handleControlAction();
    void retrieveSlot(int slot);
    void setFileNamingShortSummaryField();
    void onSettingChanged(const QString &area, const QString &key);
    QString documentName() const;
    int componentType(int slot) const;

    exporting::ExportRoot &m_root;
    std::array<std::unique_ptr<Slot>, visibleSlots> m_slots;
    controls::SummaryLabel *m_example = nullptr;
    QString m_summary;
    bool m_enabled = true;
    bool m_writing = false;
};

} // namespace vellora::app
