#pragma once

#include "model/ModelEvents.h"
#include "model/SharedInstance.h"
#include "workspace/PreviewRender.h"

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QTimer>

namespace vellora::model {
class ModelRoot;
}
namespace vellora::render {
class ImageCache;
}

namespace vellora::workspace {

// The page preview's controller, without widgets: which page is shown, the page-count
// label, the notice shown instead of a page while several pages are selected, page
// turning, the three overlay toggles (preferences previewGuides, previewImages and
// showFlowImagesLinkages), the zoom factor, and when the page is drawn again. The panel
// (PreviewPanel) shows what it says and draws the page through render().
//
// The refresh has two halves: updatePreview() runs the model's half
// (Output::updatePreviewNow: the re-flow when one is due, then the pages announced as
// changed), and the announcement brings the view's half here, whoever refreshed. Zoom
// steps and fitting defer it to the next turn of the event loop (several requests, one
// refresh); thumbnails arriving from the background redraw the page at most once per
// ~100 ms. No refresh marks the document modified.
//
// Main thread only.
class Preview : public QObject, public model::SharedInstance<Preview>
{
    Q_OBJECT

public:
    static constexpr int kThumbnailRefreshMs = 100;

    Preview(model::ModelRoot &model, render::ImageCache &cache, QObject *parent = nullptr);
    ~Preview() override;

    // The one refresh: the model's half, then (through its announcement) the view's.
    void updatePreview();
    // Asks for updatePreview() on the next turn of the event loop; requests made until
    // then give one refresh.
    void schedulePreviewUpdateOnIdle();
    bool previewUpdateScheduled() const { return m_idleRefresh.isActive(); }

    // "%n page(s)" for the document's numberOfPages.
    QString pageCountText() const { return m_pageCountText; }
    // Two or more pages are selected: the notice shows and no page is drawn.
    bool multiplePagesSelected() const { return m_multiplePagesSelected; }
    // Whether a page is there to be drawn (a document with pages, one page shown).
    bool hasPage() const;
    // The shown page's size in points; empty without one.
    QSizeF pageSize() const;
    // The 1-based number of the page shown.
    int previewPageNumber() const;

    // Turn one page; nothing past the last or before the first page.
    void nextPage();
    void previousPage();

    // The overlay toggles: each flips its preference in place (no change of the
    // document) and refreshes.
    bool guidesShown() const;
    bool imagesShown() const;
    bool linksShown() const;
    void toggleGuides();
    void toggleImages();
    void toggleLinks();

    // The zoom factor (1 = the page fitted), within 0.1 … 8.
    double zoomFactor() const { return m_zoomFactor; }
    void setZoomFactor(double factor);

    // Draws the part `visible` of the shown page, laid out `pageViewSize` large, at
    // `devicePixelRatio`, with the overlays the toggles ask for. Null without a page.
    PreviewImage render(const QSizeF &pageViewSize, const QRect &visible, qreal devicePixelRatio);
    render::RenderFlags renderFlags() const;
    // Whether the page last drawn still waits for a thumbnail (it is drawn again once
    // they arrive).
    bool picturesPending() const { return m_picturesPending; }

Q_SIGNALS:
    // The shown page must be drawn again (its contents, the page shown or the overlays).
    void pageChanged();
    // The shown page's size differs from the last one drawn: the zoom is laid out again.
    void pageSizeChanged();
    // A document came in: the page is fitted to the view again.
    void fitRequested();
    void pageCountTextChanged(const QString &text);
    void multiplePagesSelectedChanged(bool selected);
    void togglesChanged();

private:
    void onPagesChanged(model::PageChanges changes);
    void onPictureListChanged(model::ListChanges changes);
    void onThumbnailReady();
    // The view's half of the refresh.
    void refreshView();
    void refreshPageCount();
    void flipPreference(const QString &key);
    void turnTo(int pageNumber);

    model::ModelRoot &m_model;
    render::ImageCache &m_cache;
    PreviewRenderer m_renderer;
    QString m_pageCountText;
    bool m_multiplePagesSelected = false;
    double m_zoomFactor = 1.0;
    QSizeF m_lastPageSize;
    QTimer m_idleRefresh;
    QTimer m_thumbnailRefresh;
    bool m_picturesPending = false;
};

} // namespace vellora::workspace
