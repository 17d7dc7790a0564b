/*
 * Supplies the page composer with pictures made from cached thumbnails and remembers for each
 * frame index how that went. A request checks the file, then the cache, and asks for a thumbnail
 * if there is none; a thumbnail that is there is placed by the real picture's size and scaled down
 * towards the screen size. The recorded states can be read after drawing, one by one or as a
 * single pending flag. A separate function lists the pictures of the neighbouring pages that the
 * shown page does not use.
 */
#include "workspace/ThumbnailPictureSource.h"

#include "model/Output.h"
#include "model/PageModel.h"
#include "model/keys/PageKeys.h"
#include "platform/PictureLoader.h"
#include "render/ImageCache.h"
#include "render/SettingsValues.h"

#include <QFileInfo>
#include <QSet>
#include <cmath>

namespace vellora::workspace {

QSize previewThumbnailSize()
{
    return QSize(render::ImageCache::kListThumbnailSize, render::ImageCache::kListThumbnailSize);
}

ThumbnailPictureSource::ThumbnailPictureSource(render::ImageCache &cache, const render::FrameDrawingSettings &settings,
                                               bool showPictures, double pixelsPerPoint, ScaledThumbnails *scaled)
    : m_cache(cache)
    , m_settings(settings)
    , m_showPictures(showPictures)
    , m_pixelsPerPoint(pixelsPerPoint)
    , m_scaled(scaled)
{
}

namespace {

// The pictures the page (0-based) draws, in drawing order; none for a page not there.
QStringList picturesOnPage(const model::Output &output, qint64 page)
{
    namespace item = model::keys::pageItem;
    QStringList paths;
    const QVariantList &pages = output.inMemoryPageArray();
    // Neighbour pages are asked for without a check, so −1 and one past the last page arrive here
    // and give an empty list.
    if (page < 0 || page >= pages.size())
        return paths;
    const QVariantMap cells = pages.at(page).toMap();
    for (qint64 r = 0; r < output.rowCount(); ++r) {
        for (qint64 c = 0; c < output.columnCount(); ++c) {
            const QVariantMap cell = cells.value(model::pageItemKey(r, c)).toMap();
            if (!model::itemTypeHoldsPicture(render::numberOr<qint64>(cell, item::itemType, -1)))
                continue;
            const QString path = cell.value(item::pictureFilePath).toString();
            if (!path.isEmpty())
                paths.append(path);
        }
    }
    return paths;
}

} // namespace

// The next page's pictures come before the previous page's. If the shown page has a and b, the
// next b and c, and the previous c and d, the result is c, d.
QStringList picturesAroundPage(const model::Output &output, qint64 shownPage)
{
    const QStringList shown = picturesOnPage(output, shownPage);
    QSet<QString> seen(shown.cbegin(), shown.cend());
    QStringList paths;
    for (const qint64 page : {shownPage + 1, shownPage - 1})
        for (const QString &path : picturesOnPage(output, page))
            if (!seen.contains(path)) {
                seen.insert(path);
                paths.append(path);
            }
    return paths;
}

namespace {

// The thumbnail at about the pixels its picture covers on the screen (never enlarged);
// the thumbnail itself when it is not much larger.
QImage thumbnailForPixels(const QString &path, const QImage &thumbnail, const QSizeF &drawnPoints,
                          double pixelsPerPoint, ThumbnailPictureSource::ScaledThumbnails *scaled)
{
    // Without a cache for scaled copies nothing is scaled, as the smooth scaling would otherwise
    // be repeated at each render.
    if (!scaled || !(pixelsPerPoint > 0) || drawnPoints.isEmpty())
        return thumbnail;
    const QSize wanted(int(std::ceil(drawnPoints.width() * pixelsPerPoint)),
                       int(std::ceil(drawnPoints.height() * pixelsPerPoint)));
    // Scales only when both sides shrink to two thirds or less. For a 300 × 200 thumbnail, 200 ×
    // 100 is scaled (600 is not above 600), while 201 × 100 keeps the thumbnail. Whole-number
    // products avoid rounding at the limit.
    if (wanted.width() * 3 > thumbnail.width() * 2 || wanted.height() * 3 > thumbnail.height() * 2)
        return thumbnail;
    const QString key =
        QStringLiteral("%1|%2|%3x%4").arg(thumbnail.cacheKey()).arg(path).arg(wanted.width()).arg(wanted.height());
    if (const QImage *found = scaled->find(key))
        return *found;
    // The wanted size already has the proportions of the drawn rectangle, so keeping the aspect
    // ratio again could only make it miss that size by a pixel.
    const QImage smaller = thumbnail.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    scaled->insert(key, smaller, smaller.sizeInBytes());
    return smaller;
}

} // namespace

// Returns null only for a negative index. Otherwise there is always a picture, and one without a
// surface stands for hidden, pending or failed. Each call adds a new entry to m_pictures, while
// the state of an index is overwritten by the latest call.
const render::FramePicture *ThumbnailPictureSource::pictureFor(const render::FrameCell &cell, int index)
{
    if (index < 0)
        return nullptr;
    // Indexes may arrive in any order: asking for 4 first makes five states, and those skipped
    // read as Missing until their turn.
    if (size_t(index) >= m_states.size())
        m_states.resize(size_t(index) + 1, PreviewPictureState::Missing);
    PreviewPictureState &state = m_states[size_t(index)];
    render::FramePicture &picture = m_pictures.emplace_back();

    if (!m_showPictures) {
        state = PreviewPictureState::Hidden;
        return &picture;
    }
    // The disk is asked before the cache, so a thumbnail still cached for a deleted file is not
    // shown.
    if (cell.isEmpty() || !QFileInfo(cell.filePath).isFile()) {
        // Drawn again when the file appears.
        if (!cell.isEmpty())
            m_cache.watchPath(cell.filePath);
        state = PreviewPictureState::Missing;
        picture.result = render::FrameDrawResult::PictureFailed;
        return &picture;
    }
    bool found = false;
    QImage thumbnail = m_cache.cachedImageForPath(cell.filePath, &found);
    if (!found) {
        const bool asked = m_cache.requestThumbnail(cell.filePath, previewThumbnailSize());
        if (asked || m_cache.isThumbnailPending(cell.filePath)) {
            state = PreviewPictureState::Pending;
            return &picture;
        }
        // It may have arrived between the two questions; otherwise making it failed.
        thumbnail = m_cache.cachedImageForPath(cell.filePath, &found);
        if (!found) {
            state = PreviewPictureState::Missing;
            picture.result = render::FrameDrawResult::PictureFailed;
            return &picture;
        }
    }

    // The picture's own size and resolution place it; the thumbnail only paints it.
    const render::ImageInfo info = m_cache.imageInfoForPath(cell.filePath);
    QSize sourcePixels(int(std::lround(info.width)), int(std::lround(info.height)));
    double ppi = info.ppi > 0 ? info.ppi : 72.0;
    // Without known dimensions the thumbnail stands in for the picture. The file's ppi would not
    // suit its pixels, so they count as one point each.
    if (sourcePixels.isEmpty()) {
        sourcePixels = thumbnail.size();
        ppi = 72.0;
    }
    const QSizeF points(sourcePixels.width() * 72.0 / ppi, sourcePixels.height() * 72.0 / ppi);
    // Placement comes before scaling because the rectangle it yields decides how many pixels the
    // thumbnail needs. A picture 1200 pixels wide at 144 ppi enters as 600 points.
    picture.layout = render::placePictureInFrame(render::pictureAreaForCell(cell, m_settings), points, m_settings.frame,
                                                 cell.placement);
    thumbnail =
        thumbnailForPixels(cell.filePath, thumbnail, picture.layout.pictureRect.size(), m_pixelsPerPoint, m_scaled);
    // Still needed after the scaling step, which may hand back the thumbnail in its cached format.
    if (thumbnail.format() != QImage::Format_ARGB32_Premultiplied)
        thumbnail = thumbnail.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // These stay in the real picture's pixels although the surface is smaller: the covered
    // rectangle says that the thumbnail stands for the whole picture.
    picture.sourcePixels = sourcePixels;
    picture.coveredRect = QRectF(QPointF(0, 0), QSizeF(sourcePixels));
    picture.surface = platform::surfaceForImage(thumbnail);
    state = picture.surface ? PreviewPictureState::Drawn : PreviewPictureState::Missing;
    return &picture;
}

PreviewPictureState ThumbnailPictureSource::stateOf(int index) const
{
    // An index that was not asked for, or is negative, reads as Missing, the same as a picture
    // that failed.
    return index >= 0 && size_t(index) < m_states.size() ? m_states[size_t(index)] : PreviewPictureState::Missing;
}

bool ThumbnailPictureSource::anyPending() const
{
    // Covers only the frames requested so far, so the answer is complete once the page has been
    // drawn.
    for (const PreviewPictureState state : m_states)
        if (state == PreviewPictureState::Pending)
            return true;
    return false;
}

} // namespace vellora::workspace
