/*
 * Decides which page is shown and when it is drawn again. Model announcements end in
 * refreshView(), which settles the page number, exchanges placement values between the page and
 * the file list, and then signals the view; the view answers by calling render(). That call notes
 * whether thumbnails were still missing, and this note alone decides whether a later arrival
 * causes another redraw. Page turns and toggles change the model first and then go through
 * updatePreview(), so they take the same path.
 */
#include "workspace/Preview.h"

#include "model/ModelRoot.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "render/ImageCache.h"
#include "render/SettingsValues.h"
#include "workspace/PlacementWriteBack.h"
#include "workspace/PreviewZoom.h"

namespace vellora::workspace {

namespace prefs = model::keys::preferences;

Preview::Preview(model::ModelRoot &model, render::ImageCache &cache, QObject *parent)
    : QObject(parent), m_model(model), m_cache(cache)
{
    m_idleRefresh.setSingleShot(true);
    m_idleRefresh.setInterval(0);
    connect(&m_idleRefresh, &QTimer::timeout, this, &Preview::updatePreview);
    // Not restarted by later arrivals: a steady stream of thumbnails still redraws.
    m_thumbnailRefresh.setSingleShot(true);
    m_thumbnailRefresh.setInterval(kThumbnailRefreshMs);
    // Goes straight to the signal: an arriving thumbnail needs a new drawing, but no new flow and
    // no placement pass.
    connect(&m_thumbnailRefresh, &QTimer::timeout, this, &Preview::pageChanged);

    const model::ModelEvents &events = m_model.globals().events();
    connect(&events, &model::ModelEvents::pagesChanged, this, &Preview::onPagesChanged);
    connect(&events, &model::ModelEvents::pictureListChanged, this, &Preview::onPictureListChanged);
    connect(&m_cache, &render::ImageCache::thumbnailReady, this, &Preview::onThumbnailReady);
    // A picture put back (or taken away) shows as it is now.
    connect(&m_cache, &render::ImageCache::filesChanged, this, &Preview::refreshView);
    // Fills in the label's text at once, so it can be read before the first announcement comes.
    refreshPageCount();
}

Preview::~Preview() = default;

void Preview::updatePreview()
{
    // This call does the work of a waiting idle refresh, which would otherwise run a second time.
    m_idleRefresh.stop();
    m_model.output().updatePreviewNow();
}

void Preview::schedulePreviewUpdateOnIdle()
{
    // Starting a running timer restarts it, so several requests end in one timeout.
    m_idleRefresh.start();
}

bool Preview::hasPage() const
{
    const model::PageModelFlags &flags = m_model.globals().pageModelFlags();
    return flags.startupFinished && !m_multiplePagesSelected && m_model.output().pageCount() > 0
           && pageSize().isValid();
}

QSizeF Preview::pageSize() const
{
    namespace d = model::keys::document;
    const QVariantMap &document = m_model.globals().getDocumentValue();
    const QSizeF size(render::numberOr<double>(document, d::width, 0),
                      render::numberOr<double>(document, d::height, 0));
    // An absent, zero or negative side gives the default QSizeF, which is invalid. A size of 0 x 0
    // would count as valid and let hasPage() pass.
    return size.width() > 0 && size.height() > 0 ? size : QSizeF();
}

int Preview::previewPageNumber() const
{
    return m_model.output().previewPageNumber();
}

void Preview::onPagesChanged(model::PageChanges changes)
{
    // The full refresh updates the page count itself, hence the else for a change of the count
    // alone.
    if (changes & (model::PageChange::Contents | model::PageChange::Selection))
        refreshView();
    else if (changes & model::PageChange::Count)
        refreshPageCount();
    // Comes after the refresh, which announces a changed page size, so that the fit is asked for
    // last.
    if (changes & model::PageChange::Geometry) {
        // The document's toggles were set afresh with it.
        Q_EMIT togglesChanged();
        Q_EMIT fitRequested();
    }
}

void Preview::onPictureListChanged(model::ListChanges changes)
{
    if (changes & model::ListChange::Thumbnails)
        m_cache.createNewImageCache();
}

// The running timer is left alone: arrivals 0, 30 and 90 ms after the first start it once and
// share the redraw at 100 ms.
void Preview::onThumbnailReady()
{
    // Only a page that waits for a thumbnail is drawn again.
    if (m_picturesPending && !m_thumbnailRefresh.isActive())
        m_thumbnailRefresh.start();
}

void Preview::refreshPageCount()
{
    const qint64 count =
        render::numberOr<qint64>(m_model.globals().getOutputValue(), model::keys::output::numberOfPages, 0);
    const QString text = count == 1 ? tr("%1 page").arg(count) : tr("%1 pages").arg(count);
    if (text != m_pageCountText) {
        m_pageCountText = text;
        Q_EMIT pageCountTextChanged(text);
    }
}

void Preview::refreshView()
{
    const model::PageModelFlags &flags = m_model.globals().pageModelFlags();
    // Leaves before any state changes or signal goes out, so a suppressed refresh has no partial
    // effect.
    if (flags.suppressPreviewUpdate || !flags.startupFinished)
        return;
    refreshPageCount();
    model::Output &output = m_model.output();
    const QList<int> selected = output.selectedPageIndexes();
    const bool multiple = selected.size() >= 2;
    // The member is set before the signal, so a listener that asks back gets the new state.
    if (multiple != m_multiplePagesSelected) {
        m_multiplePagesSelected = multiple;
        Q_EMIT multiplePagesSelectedChanged(multiple);
    }
    // With several pages selected the page number and placements stay as they are; only the final
    // signal goes out, so that the view can change over to its notice.
    if (!multiple) {
        const int count = int(std::min<qint64>(output.pageCount(), INT_MAX));
        const int number = selected.isEmpty() ? 1 : selected.first() + 1;
        // The first selected page wins, and page 1 without a selection. Index 6 in a document cut
        // to 5 pages gives 7, held to 5. The inner max keeps the upper limit at 1 or more when
        // there are no pages, as clamp needs.
        output.setPreviewPageNumber(std::clamp(number, 1, std::max(count, 1)));
        // Done whether or not images are shown, since the next flow reads the list entries. The
        // automatic pass below has to look up image information and runs only while images are
        // shown.
        keepManualPlacementInList(m_model.globals(), output, output.previewPageNumber() - 1);
        if (imagesShown())
            writeBackAutomaticPlacement(m_model.globals(), output, m_cache, output.previewPageNumber() - 1);
        const QSizeF size = pageSize();
        if (size != m_lastPageSize) {
            m_lastPageSize = size;
            Q_EMIT pageSizeChanged();
        }
    }
    Q_EMIT pageChanged();
}

// Expects a number that exists; nextPage() and previousPage() check it.
void Preview::turnTo(int pageNumber)
{
    model::Output &output = m_model.output();
    // No undo step or selected frame carries from one page to another.
    m_model.undoStack().clear();
    output.createItemSelectionArray();
    output.setPreviewPageNumber(pageNumber);
    output.removeAllPageInfoSelectedFlag();
    // The selection has to move along: refreshView() takes the page number from it and would
    // otherwise go back to the old page. Clearing the flags first leaves exactly one page
    // selected.
    output.setPageInfoSelectedFlag(true, pageNumber - 1);
    m_model.globals().events().announcePages(model::PageChange::ItemSelection | model::PageChange::Selection);
    updatePreview();
}

void Preview::nextPage()
{
    const qint64 count =
        render::numberOr<qint64>(m_model.globals().getOutputValue(), model::keys::output::numberOfPages, 0);
    const int current = previewPageNumber();
    // Both the document's page count and the pages actually present limit the turn. With 5 set and
    // 3 present, page 3 is the last.
    if (current >= count || current >= m_model.output().pageCount())
        return;
    turnTo(current + 1);
}

void Preview::previousPage()
{
    const int current = previewPageNumber();
    if (current < 2)
        return;
    turnTo(current - 1);
}

bool Preview::guidesShown() const
{
    return m_model.globals().getPreferencesValue().value(prefs::previewGuides).toBool();
}

bool Preview::imagesShown() const
{
    return m_model.globals().getPreferencesValue().value(prefs::previewImages).toBool();
}

bool Preview::linksShown() const
{
    return m_model.globals().getPreferencesValue().value(prefs::showFlowImagesLinkages).toBool();
}

void Preview::flipPreference(const QString &key)
{
    // In place: a preference of the view, not a change of the document.
    QVariantMap &preferences = m_model.globals().getPreferencesValue();
    // A preference not yet stored reads as false, so its first flip turns it on.
    preferences.insert(key, QVariant(!preferences.value(key).toBool()));
    Q_EMIT togglesChanged();
    updatePreview();
}

void Preview::toggleGuides()
{
    flipPreference(prefs::previewGuides);
}

void Preview::toggleImages()
{
    flipPreference(prefs::previewImages);
}

void Preview::toggleLinks()
{
    flipPreference(prefs::showFlowImagesLinkages);
}

void Preview::setZoomFactor(double factor)
{
    m_zoomFactor = clampedPreviewZoom(factor);
}

render::RenderFlags Preview::renderFlags() const
{
    render::RenderFlags flags;
    flags.setFlag(render::RenderFlag::PreviewGuides, guidesShown());
    flags.setFlag(render::RenderFlag::PreviewImages, imagesShown());
    flags.setFlag(render::RenderFlag::FlowLinks, linksShown());
    return flags;
}

PreviewImage Preview::render(const QSizeF &pageViewSize, const QRect &visible, qreal devicePixelRatio)
{
    if (!hasPage())
        return {};
    const PreviewRenderRequest request{pageViewSize, visible, devicePixelRatio, renderFlags()};
    // Page numbers count from 1, the output's pages from 0.
    const qint64 pageIndex = previewPageNumber() - 1;
    PreviewImage image = m_renderer.render(m_model.globals(), m_model.output(), m_cache, pageIndex, request);
    m_picturesPending = image.picturesPending;
    // Drawn with every picture in, the page needs no redraw for an arrival before this.
    if (!m_picturesPending)
        m_thumbnailRefresh.stop();
    // The pages a turn shows next are made while this one is looked at, after its own.
    if (request.flags.testFlag(render::RenderFlag::PreviewImages))
        m_cache.prefetchThumbnails(picturesAroundPage(m_model.output(), pageIndex), previewThumbnailSize());
    return image;
}

} // namespace vellora::workspace
