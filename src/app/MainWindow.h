#pragma once

#include <QDeadlineTimer>
#include <QMainWindow>
#include <functional>

class QFrame;
class QSplitter;
class QStackedWidget;
class QToolButton;

namespace vellora::model {
class ModelRoot;
}
namespace vellora::exporting {
class OutputExport;
}

namespace vellora::app {

class DocumentButtonsBar;

// The one main window: the document buttons, the collapsible picture list on the left,
// the preview in the centre (covered by the empty state while no document is open),
// the settings on the right with their two tab buttons, box colours for the light and
// the dark appearance, its size restored at start and recorded on resizing, and the
// close gate.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Start-up: follows the open documents from now on, takes the size the preferences
    // keep (95 % of the screen's width on a fresh install), centres itself and shows the
    // picture tab of the right pane.
    void loadWindowControlsAtStartup(model::ModelRoot &model, exporting::OutputExport &run);
    // Asked whenever the window is about to close; false keeps it open.
    void setCloseGate(std::function<bool()> gate) { m_closeGate = std::move(gate); }

    // The panels that fill the window take the placeholders' places. The empty state
    // is a child of the centre area that covers it while it shows.
    void setPreviewWidget(QWidget *preview);
    void setEmptyStateWidget(QWidget *emptyState);
    void setPictureListWidget(QWidget *pictureList);
    // The export settings stand at the foot of the right pane and hide with the settings.
    void setOutputSettingsWidget(QWidget *outputSettings);
    // The page-item inspector fills the right pane's picture tab, on its box colour.
    void setInspectorWidget(QWidget *inspector);
    // The caption settings stand below the inspector in the same tab.
    void setCaptionSettingsWidget(QWidget *captionSettings);
    // The layout settings fill the right pane's general settings tab, on its box colour.
    void setGeneralSettingsWidget(QWidget *generalSettings);

    // Right pane tabs and the left pane.
    void generalSettingsButtonAction();
    void flowImagesButtonAction();
    void leftSidebarButtonAction();
    bool leftSidebarShown() const { return m_leftSidebarShown; }

    // "#RRGGBB" and an alpha in 0…1; black for anything else.
    static QColor colorFromHexString(const QString &hex, double alpha);

    DocumentButtonsBar *documentButtons() const { return m_documentButtons; }
    QWidget *leftPane() const { return m_leftPane; }
    QWidget *centreArea() const { return m_centre; }
    QWidget *rightPane() const { return m_rightPane; }
    QStackedWidget *rightSidebarTabView() const { return m_rightTabs; }
    QToolButton *generalSettingsButton() const { return m_generalSettingsButton; }
    QToolButton *flowImagesButton() const { return m_flowImagesButton; }
    QToolButton *leftSidebarButton() const { return m_leftSidebarButton; }
    QWidget *previewWidget() const { return m_preview; }
    QWidget *emptyStateWidget() const { return m_emptyState; }
    bool emptyStateShown() const;

    // The whole window, its frame included, within the available area of its screen: the
    // size bounded (the minimum too, where the screen is smaller) and the window moved as
    // little as needed. Done when it first shows and while the window manager frames it.
    void fitToScreen();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Dialogs shown over the window (sheets, alerts) are kept on the screen too.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showDocumentsState();
    void recordWindowSize();
    void applyAppearance(bool dark);
    void tintTabTitles();

    model::ModelRoot *m_model = nullptr;
    exporting::OutputExport *m_run = nullptr;
    std::function<bool()> m_closeGate;
    bool m_sizeRestored = false;
    bool m_shownOnce = false;
    QDeadlineTimer m_fitting{0}; // fits again as the window manager frames the window
    bool m_leftSidebarShown = true;

    DocumentButtonsBar *m_documentButtons = nullptr;
    QToolButton *m_leftSidebarButton = nullptr;
    QFrame *m_divider = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_leftPane = nullptr;
    QWidget *m_pictureList = nullptr;
    QWidget *m_centre = nullptr;
    QWidget *m_preview = nullptr;
    QWidget *m_emptyState = nullptr;
    QWidget *m_outputSettings = nullptr;
    QWidget *m_rightPane = nullptr;
    QToolButton *m_generalSettingsButton = nullptr;
    QToolButton *m_flowImagesButton = nullptr;
    QStackedWidget *m_rightTabs = nullptr;
    QFrame *m_generalSettingsBackground = nullptr;
    QFrame *m_flowImagesBackground = nullptr;
};

} // namespace vellora::app
