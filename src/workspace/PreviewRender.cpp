/*
 * Draws the visible part of one page into an image at device resolution, using pictures from the
 * thumbnail cache only. Control runs from the request checks through the composer setup and the
 * scale to a cairo target over the image's own memory, then to the page composer and the marks. A
 * picture not yet cached is requested and left out, and the result says that something is pending.
 * Thumbnails scaled for one render are kept in the renderer for the next.
 */
#include "workspace/PreviewRender.h"

#include "model/Globals.h"
#include "model/Output.h"
#include "platform/PictureLoader.h"
#include "render/ImageCache.h"
#include "render/PageComposer.h"
#include "render/PageComposerSetup.h"
#include "workspace/ThumbnailPictureSource.h"

#include <cairo.h>
#include <cmath>

namespace vellora::workspace {

namespace {

// The background picture from the thumbnail cache, asked for in the background when it
// is not there yet. `pending` tells that it is on its way.
render::BackgroundImage cachedBackgroundImage(render::ImageCache &cache, const render::PageBackgroundSettings &settings,
                                              bool *pending)
{
    render::BackgroundImage result;
    const QString &path = settings.imagePath;
    bool found = false;
    QImage image = cache.cachedImageForPath(path, &found);
    if (!found) {
        // A request that is not accepted still counts as on its way when the cache already has
        // this path pending. If neither holds, the page is drawn without the picture and no later
        // render is announced.
        if (cache.requestThumbnail(path, previewThumbnailSize()) || cache.isThumbnailPending(path))
            *pending = true;
        return result;
    }
    // Cairo's ARGB32 surfaces hold premultiplied colour, so the pixels have to be in that format
    // before a surface is made from them.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    result.surface = platform::surfaceForImage(image);
    const render::ImageInfo info = cache.imageInfoForPath(path);
    const double ppi = info.ppi > 0 ? info.ppi : 72.0;
    // The size comes from the file's own pixels, not from the thumbnail: 3000 × 2000 pixels at 300
    // ppi give 720 × 480 points. Without known dimensions each thumbnail pixel counts as one
    // point.
    result.pointSize = info.width > 0 && info.height > 0 ? QSizeF(info.width * 72.0 / ppi, info.height * 72.0 / ppi)
                                                         : QSizeF(image.size());
    return result;
}

} // namespace

PreviewImage PreviewRenderer::render(const model::Globals &globals, const model::Output &output,
                                     render::ImageCache &cache, qint64 pageIndex, const PreviewRenderRequest &request)
{
    const QVariantList &pages = output.inMemoryPageArray();
    // The negated comparisons also turn away NaN, which a plain "<= 0" would let through to the
    // divisions and the image size.
    if (pageIndex < 0 || pageIndex >= pages.size() || request.visible.isEmpty() || !(request.pageViewSize.width() > 0)
        || !(request.devicePixelRatio > 0))
        return {};
    render::PageComposerSetup setup(render::OutputType::Preview, globals.getDocumentValue(), globals.getCaptionsValue(),
                                    globals.getOutputValue(), globals.getPreferencesValue(), pages,
                                    model::PageTextEnvironment::system(), output.rowCount(), output.columnCount());
    const QSizeF pageSize = setup.background.pageSize;
    if (!(pageSize.width() > 0) || !(pageSize.height() > 0))
        return {};
    // Empty frames show their decorations in the preview, whatever the export does.
    setup.frames.exportEmptyCells = true;

    // Only the width sets the scale, so the request must keep the page's proportions. A page 600
    // points wide shown at 900 view points gives 1.5, and with a device pixel ratio of 2 that
    // makes 3 pixels per point.
    const double viewPerPoint = request.pageViewSize.width() / pageSize.width();
    const double pixelsPerPoint = viewPerPoint * request.devicePixelRatio;
    const QRect pixels(QPoint(int(std::floor(request.visible.x() * request.devicePixelRatio)),
                              int(std::floor(request.visible.y() * request.devicePixelRatio))),
                       QSize(int(std::ceil(request.visible.width() * request.devicePixelRatio)),
                             int(std::ceil(request.visible.height() * request.devicePixelRatio))));
    PreviewImage result;
    result.image = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.image.isNull())
        return {};
    render::RenderContext context;
    // The target draws through a raw pointer into result.image, so the image must not be replaced
    // or detached until the target is reset below.
    context.target = platform::RenderTarget::createImagePart(
        result.image.bits(), pixels.size(), result.image.bytesPerLine(), pixels.topLeft(), pixelsPerPoint);
    if (!context.target || !context.target->beginPage())
        return {};
    // The paper: a page without a background shows white.
    cairo_set_source_rgb(context.cr(), 1, 1, 1);
    cairo_paint(context.cr());
    context.outputType = render::OutputType::Preview;
    context.zoom = viewPerPoint; // guides one view pixel wide
    context.flags = request.flags & ~render::RenderFlags(render::RenderFlag::FastPreview);

    const bool showPictures = context.flags.testFlag(render::RenderFlag::PreviewImages);
    // Has to happen before the composer is built from the setup, or the page would be drawn
    // without its background picture.
    if (showPictures && setup.background.on && setup.background.wantsImage())
        setup.backgroundImage = cachedBackgroundImage(cache, setup.background, &result.picturesPending);

    const QVariantMap page = pages.at(pageIndex).toMap();
    const int pageNumber = int(pageIndex + 1);
    // The source lives for this render only, while m_scaled outlasts it. The composer and the
    // marks share the one source, and the marks come second because they lie on top.
    ThumbnailPictureSource pictures(cache, setup.frames, showPictures, pixelsPerPoint, &m_scaled);
    const render::PageComposer composer(setup.inputs());
    composer.drawPage(context, page, pageNumber, pictures);
    m_marks.draw(context, setup, page, pageNumber, pictures, pixelsPerPoint);
    context.target->endPage();
    context.target.reset();

    // Can only be asked after drawing, because the source learns of a pending picture when that
    // picture is requested.
    result.picturesPending = result.picturesPending || pictures.anyPending();
    result.image.setDevicePixelRatio(request.devicePixelRatio);
    result.visible = request.visible;
    result.pageViewSize = request.pageViewSize;
    return result;
}

} // namespace vellora::workspace
