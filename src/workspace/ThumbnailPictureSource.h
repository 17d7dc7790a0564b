#pragma once

#include "render/LruCache.h"
#include "render/PageComposer.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace vellora::model {
class Output;
}
namespace vellora::render {
class ImageCache;
}

namespace vellora::workspace {

// What became of a frame's picture in a preview render; the preview marks read it.
enum class PreviewPictureState {
    Drawn,   // the cached thumbnail was drawn
    Hidden,  // picture previews are off: the frame shows no picture
    Pending, // the thumbnail is being made in the background: the frame shows its placeholder
    Missing, // no file at the path, or it cannot be decoded
};

// The preview's pictures: the thumbnail cache's image of each cell's file, laid out as
// the export lays out the file itself (from the picture's real pixel size and
// resolution), so the preview shows the export's geometry. A thumbnail not yet cached is
// asked of the cache's background pool and the frame is drawn without it; nothing is
// decoded here. Main thread, for one render.
//
// Thumbnails far larger than the frame's pixels are drawn from a copy resampled to those
// pixels, kept in `scaled` between renders, so a refresh does not resample every
// thumbnail again.
class ThumbnailPictureSource final : public render::PictureSource
{
public:
    using ScaledThumbnails = render::LruCache<QString, QImage>;
    // Copies at the frames' pixels are small: a page of 6 × 5 frames fitted in the
    // window needs about 1 MB, zoomed in twice about 4 MB. A copy outlives its thumbnail
    // in no use, so a few pages' worth is enough.
    static constexpr qint64 kScaledThumbnailBudget = qint64(16) << 20;

    // `pixelsPerPoint`: the render's device pixels per page point; `scaled` may be null.
    ThumbnailPictureSource(render::ImageCache &cache, const render::FrameDrawingSettings &settings, bool showPictures,
                           double pixelsPerPoint = 0, ScaledThumbnails *scaled = nullptr);

    const render::FramePicture *pictureFor(const render::FrameCell &cell, int index) override;

    // The state of the picture cell drawn as `index`; Missing for one never asked for.
    PreviewPictureState stateOf(int index) const;
    // Whether any thumbnail was still on its way.
    bool anyPending() const;

private:
    render::ImageCache &m_cache;
    const render::FrameDrawingSettings &m_settings;
    const bool m_showPictures;
    const double m_pixelsPerPoint;
    ScaledThumbnails *m_scaled;
    std::vector<PreviewPictureState> m_states;
    std::deque<render::FramePicture> m_pictures; // kept until the page is drawn
};

// The thumbnail size asked of the cache: the picture list's, so both share one.
QSize previewThumbnailSize();

// The pictures to have ready while page `shownPage` (0-based) is shown: those of the next
// page, then those of the previous one, each in drawing order, without the shown page's
// own and without repeats.
QStringList picturesAroundPage(const model::Output &output, qint64 shownPage);

} // namespace vellora::workspace
