#pragma once

#include "app/ExportPageRange.h"
#include "controls/Appearance.h"
#include "controls/SummaryLabel.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace vellora::model {
class UserInteraction;
}
namespace vellora::exporting {
class ExportRoot;
class FileOpener;
class OutputExport;
} // namespace vellora::exporting

namespace vellora::controls {
class Popover;
}

namespace vellora::app {

class DestinationControls;
class ExportHistoryView;
class FileNamesPanel;
class WindowInputShield;

// The export window: a window over the main window with the export folder, the "File
// Names" button, the page range (All or From … to …), the history, and Export and
// Cancel with the run's status text, progress bar and spinner. It shows the run state
// (exporting::OutputExport::runStateChanged) as it comes and never waits for the run;
// while a run is under way it stays open. It is modal to the main window only: while it
// shows, the main window's document takes no input, but its menu bar keeps the
// application's commands (Quit, About, Preferences) within reach.
class ExportSheet final : public QDialog, public controls::Surface
{
    Q_OBJECT
public:
    ExportSheet(exporting::ExportRoot &root, model::UserInteraction &user, exporting::FileOpener &opener,
                QWidget *parent = nullptr);
    ~ExportSheet() override;

    // File > Export… and the main window's Export button: the window-open state, the
    // floating panels closed, the file-name panels reloaded, the stored range's radio
    // chosen (which checks the range and refills its pop-ups), then the sheet.
    void openExportWindowAction();

    // The page range: All (false) or From … to … (true), the pop-ups refilled.
    void exportRadioButtonAction(bool fromTo);
    // One item per page, "1" … page count, selecting the stored range.
    void loadExportPagePopUps();

    DestinationControls *destinationControls() const { return m_destination; }
    QPushButton *fileNamesButton() const { return m_fileNamesButton; }
    controls::SummaryLabel *fileNamesSummary() const { return m_fileNamesSummary; }
    FileNamesPanel *fileNamesPanel() const { return m_fileNamesPanel; }
    controls::Popover *fileNamesPopover() const { return m_fileNamesPopover; }
    QRadioButton *allPagesRadio() const { return m_allRadio; }
    QRadioButton *fromPagesRadio() const { return m_fromRadio; }
    QComboBox *fromPagePopUp() const { return m_fromPopUp; }
    QComboBox *toPagePopUp() const { return m_toPopUp; }
    QLabel *toLabel() const { return m_toLabel; }
    QPushButton *startButton() const { return m_startButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    ExportHistoryView *historyView() const { return m_history; }
    // The history's Done: the sheet closes.
    QPushButton *doneButton() const;
    controls::SummaryLabel *statusField() const { return m_status; }
    QProgressBar *progressBar() const { return m_progress; }
    QWidget *spinner() const { return m_spinner; }
    // The shade the dark appearance lays over the sheet.
    QColor surfaceColor() const override;

public Q_SLOTS:
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showRunState();
    // The whole window, its frame included, on the available area of its screen: a size
    // it kept from before (or one larger than this screen) is brought back inside it.
    void keepInsideScreen();

    WindowInputShield *m_shield = nullptr; // over the main window while the sheet shows
    exporting::ExportRoot &m_root;
    exporting::OutputExport &m_run;
    ExportPageRange m_range;
    DestinationControls *m_destination = nullptr;
    QPushButton *m_fileNamesButton = nullptr;
    controls::SummaryLabel *m_fileNamesSummary = nullptr;
    FileNamesPanel *m_fileNamesPanel = nullptr;
    controls::Popover *m_fileNamesPopover = nullptr;
    QWidget *m_fileNamesBox = nullptr; // the button and summary, hidden with them
    QRadioButton *m_allRadio = nullptr;
    QRadioButton *m_fromRadio = nullptr;
    QComboBox *m_fromPopUp = nullptr;
    QComboBox *m_toPopUp = nullptr;
    QLabel *m_toLabel = nullptr;
    ExportHistoryView *m_history = nullptr;
    controls::SummaryLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QWidget *m_spinner = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

// The "Exporting Again" sheet: shown on the main window while Export Again repeats the
// last run, with an endless progress bar and Cancel; it closes when the run ends.
class ExportAgainSheet final : public QDialog
{
    Q_OBJECT
public:
    explicit ExportAgainSheet(exporting::OutputExport &run, QWidget *parent = nullptr);

    QPushButton *cancelButton() const { return m_cancelButton; }
    QProgressBar *progressBar() const { return m_progress; }

public Q_SLOTS:
    // Esc asks the run to stop, as Cancel does; the sheet closes when it has ended.
    void reject() override;

private:
    void followRunState();

    exporting::OutputExport &m_run;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

} // namespace vellora::app
