#pragma once

#include "platform/ImageEncoder.h"
#include "platform/RenderTarget.h"
#include "render/RenderContext.h"

#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace vellora::render {

// Result of making one page's image file. The numbers are what the export run reads:
// it records Failed as its code 15, and Stopped and Skipped (answers of the
// existing-file question, asked before the page is drawn) as they are.
enum class PageImageResult : int {
    Written = 0,
    Failed = -1,
    Stopped = 13,
    Skipped = 14,
};

// The image options of the "Output" area, as stored.
struct PageImageSettings
{
    model::ImagesFormat format = model::ImagesFormat::Jpeg;                    // imagesFormat
    float resolution = 72.f;                                                   // imagesResolution, dots per inch
    model::ImagesColorModel colorModelType = model::ImagesColorModel::Rgb;     // imagesColorModelType
    model::ImageQuality qualityType = model::ImageQuality::Medium;             // imagesQualityType (JPEG)
    model::ImagesCompression compressionType = model::ImagesCompression::None; // imagesCompressionType (TIFF)

    // From the "Output" area (on the export thread: the run's snapshot of it).
    static PageImageSettings fromOutputSettings(const QVariantMap &output);

    // JPEG, TIFF or PNG; anything else encodes nothing.
    bool hasKnownFormat() const
    {
        return format == model::ImagesFormat::Jpeg || format == model::ImagesFormat::Tiff
               || format == model::ImagesFormat::Png;
    }
    // The encoder's options by the tables of the export settings. Only meaningful
    // with a known format.
    platform::ImageEncoding encoding() const;
};

// The extension of an image file by `imagesFormat`: ".jpg", ".tiff", ".png"; empty
// for any other value (the name gets none).
QString imageFileExtension(model::ImagesFormat imagesFormat);

// JPEG compression factor by `imagesQualityType`: low 0.0, medium 0.5, high 0.8, else 1.0.
double jpegCompressionFactor(model::ImageQuality qualityType);

// Pixel size of a page of `pagePoints` at `dotsPerInch`: each side is the page
// length in inches times the resolution, rounded up. A side that lands within a
// thousandth of a pixel above a whole number is that number, so 8.5 inches at 96 dpi
// give 816 pixels although 96/72 has no exact binary form. Empty when either side
// is not positive or exceeds kMaxPageImageSide.
QSize pageImagePixelSize(const QSizeF &pagePoints, float dotsPerInch);

// The longest side of a page image. Pages are drawn a band at a time, so memory does not
// limit them; cairo's coordinates do (24.8 fixed point): this leaves room for drawing that
// reaches a page's length beyond the band being drawn.
constexpr int kMaxPageImageSide = 4000000;

// Draws the whole page into `context`, in page points (origin top-left, y down,
// transparent at first); false when the page cannot be drawn. A large page is drawn
// in bands, each through a target that shows only its part, so the drawer is called
// once per band and must draw the same page every time; it may also be called twice
// for a band.
using PageDrawer = std::function<bool(const RenderContext &context)>;

// How a page image is cut for drawing: bands of `rows` pixel rows, each drawn in parts
// at most `columns` pixels wide. Zero leaves the choice to what the memory and the
// drawing surface suit.
struct PageBands
{
    int rows = 0;
    int columns = 0;
};

// Draws the page at its pixel size and writes it as the image file at `path`, whole or
// not at all: the page's bands are drawn as the encoder writes them, so memory stays
// bounded at any height (a page too wide to write within it is refused); pictures and text
// land exactly where drawing the page whole puts them. The page's points are mapped onto
// pageImagePixelSize pixels by the larger of the two axis scales, so the page covers every
// pixel (rounding up leaves the image up to one pixel wider than the page at the exact
// scale; the page's far edge loses under a pixel instead). Failed, with the reason, for an
// unknown format, a page without pixels or too large for the format or the memory, a page
// that cannot be drawn, and any encoding or write failure. When `stopRequested` answers
// true (asked on the calling thread while the file is written) the writing ends within a
// fraction of a second, as a failure, and nothing is written.
PageImageResult renderPageImage(const QString &path, const QSizeF &pagePoints, const PageImageSettings &settings,
                                const PageDrawer &drawPage, QString *errorText = nullptr, const PageBands &bands = {},
                                const platform::WriteStopQuery &stopRequested = {});

// The page drawn whole into one image target of pageImagePixelSize pixels (at most
// cairo's largest surface), mapped as renderPageImage maps it. Null when the page has no
// pixels at the resolution or the surface cannot be made. Begin its page, draw, end
// the page, then writePageImage.
std::unique_ptr<platform::RenderTarget>
createPageImageTarget(const QSizeF &pagePoints, const PageImageSettings &settings, QString *errorText = nullptr);

// Writes the pixels as the image file at `path`, whole or not at all, with the
// resolution of the settings stored in it. Failed for a format outside JPEG, TIFF
// and PNG, pixels that cannot be read, and any encoding or write failure.
PageImageResult writePageImage(const QString &path, const platform::ArgbPixels &page, const PageImageSettings &settings,
                               QString *errorText = nullptr);
// The same with the drawn page of an image target.
PageImageResult writePageImage(const QString &path, const platform::RenderTarget &target,
                               const PageImageSettings &settings, QString *errorText = nullptr);

} // namespace vellora::render
