#pragma once

#include "render/RenderContext.h"
#include "workspace/PreviewMarks.h"
#include "workspace/ThumbnailPictureSource.h"

#include <QImage>
#include <QRect>
#include <QSizeF>

namespace vellora::model {
class Globals;
class Output;
} // namespace vellora::model
namespace vellora::render {
class ImageCache;
}

namespace vellora::workspace {

// What to draw of the shown page: the page is `pageViewSize` view points large on the
// screen, and `visible` (in those points, from the page's top-left corner) is the part
// to draw, at `devicePixelRatio` pixels per view point.
struct PreviewRenderRequest
{
    QSizeF pageViewSize;
    QRect visible;
    qreal devicePixelRatio = 1.0;
    render::RenderFlags flags;
};

// The drawn part of a page.
struct PreviewImage
{
    QImage image;                 // device pixels of `visible`; its device pixel ratio set
    QRect visible;                // where it lies on the page widget
    QSizeF pageViewSize;          // the page size it was drawn for
    bool picturesPending = false; // a thumbnail was still on its way: another render follows its arrival

    bool isNull() const { return image.isNull(); }
};

// Draws one page of the live model for the screen, through the same page composer as
// the export with the thumbnail cache as its picture source, straight into an image of
// the pixels shown, then the preview's own marks. Nothing is decoded here. Main thread.
class PreviewRenderer
{
public:
    // Null when the page does not exist, the request has no area or the image cannot be made.
    PreviewImage render(const model::Globals &globals, const model::Output &output, render::ImageCache &cache,
                        qint64 pageIndex, const PreviewRenderRequest &request);

private:
    PreviewMarks m_marks;
    ThumbnailPictureSource::ScaledThumbnails m_scaled{ThumbnailPictureSource::kScaledThumbnailBudget};
};

} // namespace vellora::workspace
