/*
 * Draws the pages of one run from its snapshot. Picture cells are queued for the whole page range
 * first; their tickets are then taken or discarded page by page, and draw() composes a page from
 * the pictures it is handed. queuePictures() has to come before queuedPictures() and
 * discardPictures(), which index the lists it builds. The snapshot is kept by reference and must
 * outlive this object.
 */
#include "export/ExportPageDrawing.h"

#include "model/PageModel.h"
#include "model/keys/PageKeys.h"
#include "render/SettingsValues.h"

namespace vellora::exporting {

namespace item = model::keys::pageItem;

// The composer and the prefetcher are built from m_layers, so m_layers must stay declared ahead of
// both in the class.
ExportPageDrawing::ExportPageDrawing(const ExportSnapshot &run, render::OutputType type,
                                     const std::atomic<bool> &stopped, const render::FramePictureDecode &decode)
    : m_snapshot(run)
    , m_pageSize(run.pageSize())
    , m_layers(type, run.document, run.captions, run.output, run.preferences, run.pages, run.textEnvironment,
               run.rowCount, run.columnCount)
    , m_imageSettings(render::PageImageSettings::fromOutputSettings(run.output))
    , m_composer(m_layers.inputs())
    , m_prefetcher(m_layers.frames)
{
    // Set before the first picture is queued, so no decode starts without the stop flag.
    m_prefetcher.setRunStopFlag(&stopped);
    m_prefetcher.setDecode(decode);
}

void ExportPageDrawing::queuePictures()
{
    for (qint64 i = m_snapshot.firstPage; i <= m_snapshot.lastPage; ++i) {
        const QVariantMap page = m_snapshot.pages.at(i).toMap();
        // A page without pictures gets its empty list too: the position in m_pictures has to stay
        // the page index less firstPage.
        std::vector<QueuedPicture> &pagePictures = m_pictures.emplace_back();
        for (qint64 r = 0; r < m_snapshot.rowCount; ++r) {
            for (qint64 c = 0; c < m_snapshot.columnCount; ++c) {
                const QVariantMap cellItem = page.value(model::pageItemKey(r, c)).toMap();
                if (!model::itemTypeHoldsPicture(render::numberOr<qint64>(cellItem, item::itemType, -1)))
                    continue;
                pagePictures.push_back({m_prefetcher.enqueue(render::FrameCell::fromPageItem(cellItem)),
                                        cellItem.value(item::pictureFilePath).toString()});
            }
        }
    }
}

void ExportPageDrawing::loadBackgroundImage()
{
    // Filled in place after construction, since the composer refers to m_layers; it has to happen
    // before the first draw().
    if (m_layers.background.on && m_layers.background.wantsImage())
        m_layers.backgroundImage = render::loadBackgroundImage(m_layers.background, m_layers.frames.dpi);
}

const std::vector<ExportPageDrawing::QueuedPicture> &ExportPageDrawing::queuedPictures(qint64 pageIndex) const
{
    // With firstPage 4, page index 6 is list 2. The index must lie in the run's range, as nothing
    // is checked here.
    return m_pictures[size_t(pageIndex - m_snapshot.firstPage)];
}

void ExportPageDrawing::discardPictures(qint64 pageIndex)
{
    for (const QueuedPicture &picture : queuedPictures(pageIndex))
        m_prefetcher.discard(picture.ticket);
}

void ExportPageDrawing::draw(const render::RenderContext &context, qint64 pageIndex,
                             const std::vector<render::FramePicture> &pictures) const
{
    // Made anew for each call, so every band of an image page starts from the same full set of
    // pictures.
    render::PreparedPictureSource source(pictures);
    m_composer.drawPage(context, m_snapshot.pages.at(pageIndex).toMap(), int(pageIndex + 1), source);
}

} // namespace vellora::exporting
