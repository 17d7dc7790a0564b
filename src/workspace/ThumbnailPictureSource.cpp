#include "workspace/ThumbnailPictureSource.h"

#include "platform/PictureLoader.h"
#include "render/ImageCache.h"

#include <QFileInfo>
#include <cmath>

namespace vellora::workspace {

QSize previewThumbnailSize()
{
    return QSize(render::ImageCache::kListThumbnailSize, render::ImageCache::kListThumbnailSize);
}

ThumbnailPictureSource::ThumbnailPictureSource(render::ImageCache &cache,
                                               const render::FrameDrawingSettings &settings, bool showPictures)
    : m_cache(cache), m_settings(settings), m_showPictures(showPictures)
{
}

const render::FramePicture *ThumbnailPictureSource::pictureFor(const render::FrameCell &cell, int index)
{
    if (index < 0)
        return nullptr;
    if (size_t(index) >= m_states.size())
        m_states.resize(size_t(index) + 1, PreviewPictureState::Missing);
    PreviewPictureState &state = m_states[size_t(index)];
    render::FramePicture &picture = m_pictures.emplace_back();

    if (!m_showPictures) {
        state = PreviewPictureState::Hidden;
        return &picture;
    }
    if (cell.isEmpty() || !QFileInfo(cell.filePath).isFile()) {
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
    if (sourcePixels.isEmpty()) {
        sourcePixels = thumbnail.size();
        ppi = 72.0;
    }
    const QSizeF points(sourcePixels.width() * 72.0 / ppi, sourcePixels.height() * 72.0 / ppi);
    picture.layout = render::placePictureInFrame(render::pictureAreaForCell(cell, m_settings), points,
                                                 m_settings.frame, cell.placement);
    if (thumbnail.format() != QImage::Format_ARGB32_Premultiplied)
        thumbnail = thumbnail.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    picture.sourcePixels = sourcePixels;
    picture.coveredRect = QRectF(QPointF(0, 0), QSizeF(sourcePixels));
    picture.surface = platform::surfaceForImage(thumbnail);
    state = picture.surface ? PreviewPictureState::Drawn : PreviewPictureState::Missing;
    return &picture;
}

PreviewPictureState ThumbnailPictureSource::stateOf(int index) const
{
    return index >= 0 && size_t(index) < m_states.size() ? m_states[size_t(index)] : PreviewPictureState::Missing;
}

bool ThumbnailPictureSource::anyPending() const
{
    for (const PreviewPictureState state : m_states)
        if (state == PreviewPictureState::Pending)
            return true;
    return false;
}

} // namespace vellora::workspace
