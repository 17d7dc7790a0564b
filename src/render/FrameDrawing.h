#pragma once

#include "platform/CairoHandles.h"
#include "render/FrameDecorations.h"
#include "render/FrameGeometry.h"
#include "render/RenderContext.h"

#include <QRectF>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace vellora::platform {
struct PictureInfo;
}

// Drawing the picture frames of an exported or printed page: each frame's shadow and
// fill, its picture resampled to the pixels it needs at the output resolution, fitted
// or placed by hand, turned, mirrored, confined to the frame shape and painted at the
// document's picture opacity, then the outline or polaroid border.
//
// The picture work is split in two so that it can run ahead of the drawing:
// prepareFramePicture() reads and decodes (any thread, e.g. a PicturePrefetcher), and
// drawPictureBox() draws (the render's thread). An opaque picture reaches the PDF as
// the JPEG bytes made once at the export quality; one with transparency losslessly.

namespace vellora::render {

// Results of drawing one frame; the export run records any other than Drawn as a
// warning of its file, but for Stopped.
enum class FrameDrawResult : int {
    Drawn = 0,         // the frame was drawn, or the cell is empty
    PictureFailed = 3, // the picture could not be read or decoded: frame drawn without it
    ZeroSize = 4,      // the picture has no width or height: frame drawn without it
    Damaged = 5,       // the picture's file is damaged: drawn with what could be read
    Stopped = 6,       // the render was stopped while the picture decoded: a page that
                       // needs it cannot be finished, and is not to be drawn
};

// Resolution of the pictures of a render in dots per inch: `pdfResolution` for the PDF
// exports, `imagesResolution` for images, by `printQuality` for printing (0 → 100,
// 1 → 150, 2 → 200, else 150). A stored value that is not positive counts as 72.
double pictureResolutionForOutput(OutputType type, const QVariantMap &output, const QVariantMap &preferences);
// Compression factor of the pictures (0 smallest … 1 best) by `pdfExportImageQualityType`:
// 0 → 0, 1 → 0.5, 2 → 0.75, 3 → 1, else 0.5; printing always 0.9.
double pictureCompressionFactorForOutput(OutputType type, const QVariantMap &output);

// Everything the frame drawing reads from the settings, taken once per render (from the
// run's snapshot in an export).
struct FrameDrawingSettings
{
    FrameSettings frame;                 // shape, corner, fitting, scaling, positioning
    FrameDecorationSettings decorations; // shadow, fill, stroke, polaroid
    float imageOpacity = 100;            // `imageOpacity`, percent
    bool exportEmptyCells = false;       // `exportEmptyCells` (preferences)
    float verticalGutter = 0;            // for the polaroid strip of spanning frames
    double dpi = 72;                     // pictureResolutionForOutput()
    double compressionFactor = 0.5;      // pictureCompressionFactorForOutput()

    static FrameDrawingSettings fromSettings(OutputType type, const QVariantMap &document, const QVariantMap &captions,
                                             const QVariantMap &output, const QVariantMap &preferences);
};

// One cell of a page as the frame drawing sees it.
struct FrameCell
{
    QString filePath; // empty: a cell without picture
    QRectF frame;     // `pageItemKey_pictureBoxRect`, the whole frame
    int angle = 0;    // `pageItemKey_pictureBoxAngle`
    int verticalSpan = 0;
    FramePlacement placement;
    bool liveDrag = false; // `pageItemKey_isLiveImageDrag`: the picture is being dragged in the preview

    static FrameCell fromPageItem(const QVariantMap &pageItem);
    bool isEmpty() const { return filePath.isEmpty(); }
};
// The placement values of a page item (or of a picture list entry, which carries the
// same keys).
FramePlacement framePlacementFromPageItem(const QVariantMap &pageItem);

// Where the picture goes: the frame, or for the polaroid shape the part above its strip.
QRectF pictureAreaForCell(const FrameCell &cell, const FrameDrawingSettings &settings);

// A cell's picture, read and decoded for drawing.
struct FramePicture
{
    FrameDrawResult result = FrameDrawResult::Drawn;
    QString errorText;
    // Drawn, but without the colour profile the file embeds (damaged, of another kind
    // than the pixels, or refused): why. The result stays Drawn.
    QString colourWarning;
    PictureLayout layout;           // where the picture lies in its frame
    QSize sourcePixels;             // the picture's coordinate space the layout was made for
    QRectF coveredRect;             // the part of that space the surface covers
    platform::CairoSurface surface; // null: nothing to draw (empty cell, failure, nothing shows)

    bool hasPicture() const { return bool(surface); }
    qint64 byteCost() const;
};

// Draws a decoded picture into its frame: turned with the frame about the centre of
// `area`, confined to the frame's shape, placed by `layout` (made for a picture of
// `sourcePixels`), the surface covering `coveredRect` of it, at `opacity` (0-1). The
// surface is kept until the page ends. The preview draws its thumbnails through it
// too (a whole thumbnail covers its own size). Unconfined, the whole picture is drawn
// (the faint picture under a live drag, whose parts beyond the frame show).
void drawFramePicture(const RenderContext &context, const FrameSettings &frame, const QRectF &area, int angle,
                      const PictureLayout &layout, const QSize &sourcePixels, const QRectF &coveredRect,
                      const platform::CairoSurface &surface, double opacity, bool confined = true);

// Reads the cell's picture and decodes only the part that shows, at the pixels it needs
// at `settings.dpi`, with JPEG bytes at `settings.compressionFactor` when it is opaque.
// A picture whose data is damaged or ends early keeps what can be read, as the preview
// shows it, and answers Damaged; one that declares too many pixels fails; one whose
// decode `stop` ended (asked on the decoding thread while it runs) answers Stopped.
// `info`, when given, is the picture file's header already read. Any thread; failures
// are results.
FramePicture prepareFramePicture(const FrameDrawingSettings &settings, const FrameCell &cell,
                                 const std::function<bool()> &stop = {}, const platform::PictureInfo *info = nullptr);
// prepareFramePicture(), or what a test decodes in its place.
using FramePictureDecode = std::function<FramePicture(
    const FrameDrawingSettings &, const FrameCell &, const std::function<bool()> &stop, const platform::PictureInfo *)>;

// Draws one frame of an export or print page. `prepared`, when given, is the cell's
// picture from prepareFramePicture(); otherwise it is prepared here.
// An empty cell draws its decorations only with `exportEmptyCells` and answers Drawn; a
// picture that fails draws the frame's decorations without it and answers the failure;
// a damaged one is drawn as it was read and answers Damaged.
// The picture is always confined to the frame's shape and painted at `imageOpacity`
// alone, whether or not the frame is filled. With the FastPreview flag nothing is
// loaded or drawn.
FrameDrawResult drawPictureBox(const RenderContext &context, const FrameDrawingSettings &settings,
                               const FrameCell &cell, const FramePicture *prepared = nullptr);
// The same from a page item.
FrameDrawResult drawPictureBox(const RenderContext &context, const FrameDrawingSettings &settings,
                               const QString &filePath, int angle, const QVariantMap &pageItem);

} // namespace vellora::render
