#pragma once

#include "workspace/Preview.h"
#include "workspace/WheelPaging.h"

#include <QAction>
#include <QWidget>
#include <memory>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace vellora::model {
class ModelRoot;
}
namespace vellora::render {
class ImageCache;
}

namespace vellora::workspace {

class EmbedPlacement;
class PreviewBackdrop;
class FrameSelection;
class PreviewInput;
class PreviewPageView;
class SelectionOverlay;
class UserActionWatch;

// The colour around the page: a dark slate in the dark appearance, a light blue-grey in
// the light one.
QColor previewBackdropColor(bool dark);

// The page preview in the centre of the main window: the shown page in a scroll area,
// zoomed, with the page-turning buttons, the page-count label, the three overlay
// toggles and the zoom buttons above it, and the notice shown instead of the page while
// several pages are selected. Its controller (Preview) decides what is shown; the panel
// lays the page out for the zoom and draws the visible part of it.
//
// Hosting: the composition root makes it with the controllers it owns,
//     auto *preview = new workspace::PreviewPanel(controllers.model(), controllers.imageCache());
// and hands it to the main window (MainWindow::setPreviewWidget). The menus take over
// zoomInAction(), zoomOutAction() and fitAction() themselves: they carry Ctrl+= (Ctrl++),
// Ctrl+- and Ctrl+0 and act while the window is active, so no other action may carry
// these shortcuts (Qt would find them ambiguous and run neither). The slots zoomIn(),
// zoomOut() and fitToWindow() may also be called directly. A window resize needs nothing
// more: the panel lays the page out again itself, fitted afresh until the user acts after a fit.
//
// Main thread only.
class PreviewPanel : public QWidget
{
    Q_OBJECT

public:
    PreviewPanel(model::ModelRoot &model, render::ImageCache &cache, QWidget *parent = nullptr);
    ~PreviewPanel() override;

    Preview &preview() { return m_preview; }
    QAction *zoomInAction() const { return m_zoomIn; }
    QAction *zoomOutAction() const { return m_zoomOut; }
    QAction *fitAction() const { return m_fit; }

    // The page widget, for mapping page points to the screen.
    QWidget *pageView() const;
    // The view point at which a page point shows; null point without a page.
    QPointF mapFromPage(const QPointF &pagePoint) const;

    // Clicks, drags and keys on the page select frames through `selection`, whose
    // frames the overlay outlines (the composition root hands it over once).
    void setFrameSelection(FrameSelection &selection);
    SelectionOverlay *selectionOverlay() const { return m_overlay.get(); }
    PreviewInput *input() const { return m_input.get(); }
    // Files placed into frames one a click (made with the frame selection).
    EmbedPlacement *placement() const { return m_placement.get(); }

public Q_SLOTS:
    void zoomIn();
    void zoomOut();
    void fitToWindow();
    // The page laid out again for the zoom factor; `keepCentre` keeps the page point in
    // the middle of the visible area there.
    void applyZoom(bool keepCentre);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void recalculateBaseFitSize();
    void updateZoomButtons();
    void updateToggles();
    void showNoticeOrPage();
    void afterPageSizeChanged();
    // The backdrop's colour and the page's shadow for the appearance.
    void applyAppearance(bool dark);

    model::ModelRoot &m_model;
    Preview m_preview;
    std::unique_ptr<SelectionOverlay> m_overlay;
    std::unique_ptr<EmbedPlacement> m_placement;
    std::unique_ptr<PreviewInput> m_input;
    QSizeF m_baseFitSize;
    // The page stays fitted to the visible area from a fit until the user acts: the window
    // lays itself out after a document is shown (the panes it brings, the window manager's
    // frame), and the fit must see that final layout. Afterwards a resize keeps the size.
    bool m_followFit = true;
    std::unique_ptr<UserActionWatch> m_userActionWatch;
    WheelPaging m_wheel;

    QToolButton *m_previousButton = nullptr;
    QToolButton *m_nextButton = nullptr;
    QLabel *m_pageCountLabel = nullptr;
    QToolButton *m_guidesButton = nullptr;
    QToolButton *m_imagesButton = nullptr;
    QToolButton *m_linksButton = nullptr;
    QToolButton *m_zoomOutButton = nullptr;
    QToolButton *m_zoomInButton = nullptr;
    QToolButton *m_fitButton = nullptr;
    QAction *m_zoomIn = nullptr;
    QAction *m_zoomOut = nullptr;
    QAction *m_fit = nullptr;
    QStackedWidget *m_stack = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    PreviewBackdrop *m_container = nullptr;
    PreviewPageView *m_pageView = nullptr;
    QLabel *m_notice = nullptr;
};

} // namespace vellora::workspace
