#pragma once

#include "model/SettingEnums.h"
#include "platform/CairoHandles.h"
#include "render/RenderContext.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace vellora::platform {
class PdfPicture;
}

namespace vellora::render {

class ImageCache;

using model::BackgroundFittingType;
using model::BackgroundType;

// The background settings of the "Document" area, read once per render.
struct PageBackgroundSettings
{
    QSizeF pageSize;                              // `width` × `height`, points
    bool on = false;                              // `backgroundOn`
    BackgroundType type = BackgroundType::Colour; // `backgroundType`
    QColor color = Qt::black;                     // `backgroundColor`; black when it cannot be read
    bool imageSpecified = false;                  // `backgroundImageSpecified`
    QString imagePath;                            // `backgroundImagePath`
    BackgroundFittingType fittingType = BackgroundFittingType::ScaleToFill; // `backgroundFittingType`

    static PageBackgroundSettings fromDocument(const QVariantMap &document);
    // Whether a picture is to be drawn (so the caller should get one).
    bool wantsImage() const { return on && type == BackgroundType::Picture && imageSpecified && !imagePath.isEmpty(); }
};

// A background picture ready to draw, with its natural size in points.
struct BackgroundImage
{
    platform::CairoSurface surface;            // pixels (any picture)
    std::shared_ptr<platform::PdfPicture> pdf; // a PDF file's first page, drawn as vectors
    QSizeF pointSize;
    bool coversPage = false; // already cut to the page (fill): drawn onto the whole page

    bool isNull() const { return (!surface && !pdf) || !(pointSize.width() > 0) || !(pointSize.height() > 0); }
};

// Where a picture of `imageSize` points lands on the page for a fitting type; `tiled`
// tells that the rectangle is the first tile. Empty for unknown types.
QRectF backgroundImageRect(BackgroundFittingType fittingType, const QSizeF &imageSize, const QSizeF &pageSize,
                           bool *tiled = nullptr);

// For an export or a print: the picture file decoded at the size it is drawn at `dpi`
// (never above its own pixels, within the picture bounds), an opaque one carrying JPEG
// bytes of `jpegQuality` so the PDF embeds them as they are; PDF files as vectors.
// Null when the file cannot be read or has no size. The thread that draws loads it.
BackgroundImage loadBackgroundImage(const PageBackgroundSettings &settings, double dpi, int jpegQuality = 90);

// For the preview: the picture list's cached image of the file; without one, a
// thumbnail of at most the page width (or else the unknown-file image), which is added
// to the cache. Its size from the cached pixel size and resolution when known. Main thread.
BackgroundImage previewBackgroundImage(ImageCache &cache, const PageBackgroundSettings &settings);

// Draws the page background of the render.
// Preview: white unless a background applies (also white for a picture background while
// the preview shows no pictures). Colour: the page filled with its red, green and blue,
// opaque. Picture: drawn by the fitting; nothing when `image` is null. Nothing when the
// background is off outside the preview, nor without an open page.
void addPDFPageBackground(const RenderContext &context, const PageBackgroundSettings &settings,
                          const BackgroundImage &image);

} // namespace vellora::render
