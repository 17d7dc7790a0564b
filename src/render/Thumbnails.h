#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <functional>

namespace vellora::render {

// What the picture list, the inspector and the preview know of a picture file
// without decoding it: its size as shown and its resolution.
struct ImageInfo
{
    double width = 0; // pixels as shown, after orientation; 0 when unknown
    double height = 0;
    double ppi = 72; // pixels per inch; 72 when the file gives no usable value
};

// Reads the header of a picture file. A file that is not a picture gives 0 × 0 at 72;
// a raw camera file gives the size its default crop shows; a resolution counts only
// when both directions lie strictly between 10 and 2400 (their mean), else 72. Any thread.
ImageInfo readImageInfo(const QString &path);

// A thumbnail of the file of at most `maxSize` pixels, decoded with shrink-on-load
// and never enlarged; PDF files show their first page on white paper. `withBorder`
// sets it on a white card with a thin outline, as an icon. Null when the file gives
// no picture, declares too many pixels, or `stop` answered true while it decoded.
// A picture whose data ends early shows what was decoded. A picture with an embedded
// colour profile shows in sRGB through it; one drawn without it (a damaged profile, or
// one of another kind than its pixels) says why in the text kColourWarningKey. Any
// thread; this decodes, so the preview calls it in the background.
inline const QString kColourWarningKey = QStringLiteral("Colour warning");
QImage makeThumbnail(const QString &path, const QSize &maxSize, bool withBorder,
                     const std::function<bool()> &stop = {});

// Drawn stand-ins (thread-safe, no theme or widget involved): the unknown-file
// image, and the placeholder shown while the list scrolls or a thumbnail is on its way.
QImage unknownImage();
QImage placeholderImage();

// The image size fitted into `target`, proportions kept: the longer side of the
// image fills its side of the target (the factor in single precision).
QSizeF fittedThumbnailSize(const QSizeF &imageSize, const QSizeF &target);

// Where a list cell draws a thumbnail: without square thumbnails, the whole image
// fitted and centred in the cell; with them, the whole cell filled from the largest
// centred square of the image. `imageRect` receives the part of the image drawn.
QRectF drawingRectForThumbnail(const QRectF &cellRect, const QSizeF &imageSize, QRectF *imageRect, bool squareThumbs);

} // namespace vellora::render
