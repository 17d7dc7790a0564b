#include "render/Thumbnails.h"

#include "platform/ImageProperties.h"
#include "platform/PictureLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace vellora::render {

namespace {

constexpr double kMinPpi = 10.0;
constexpr double kMaxPpi = 2400.0;
constexpr double kDefaultPpi = 72.0;

bool usablePpi(double ppi)
{
    // Both bounds are excluded, so exactly 10 or 2400 is refused. The 0 used for a missing
    // resolution fails as well, and so does NaN.
    return ppi > kMinPpi && ppi < kMaxPpi;
}

// A raw camera file: TIFF inside under a name of its own (a plain TIFF has no crop to
// look for, and its metadata need not be read a second time).
bool isRawCameraFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    // These are the little-endian and big-endian TIFF signatures. The explicit length of 4 is
    // needed because each holds a zero byte; a file shorter than that cannot match.
    return head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4);
}

// A sheet with a folded corner, the shape both stand-ins share.
QImage drawSheet(const QColor &paper, const QColor &ink, bool questionMark)
{
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the area around the sheet must be cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.moveTo(24, 8);
    sheet.lineTo(80, 8);
    sheet.lineTo(104, 32);
    sheet.lineTo(104, 120);
    sheet.lineTo(24, 120);
    sheet.closeSubpath();
    painter.setPen(QPen(ink, 3));
    painter.setBrush(paper);
    painter.drawPath(sheet);
    // The crease of the fold, drawn over the sheet's cut corner from (80, 8) to (104, 32).
    painter.drawPolyline(QPolygonF({QPointF(80, 8), QPointF(80, 32), QPointF(104, 32)}));
    if (questionMark) {
        QPainterPath mark;
        mark.moveTo(52, 54);
        mark.cubicTo(52, 36, 80, 36, 80, 54);
        mark.cubicTo(80, 66, 64, 66, 64, 80);
        painter.setPen(QPen(ink, 7, Qt::SolidLine, Qt::RoundCap));
        // Without this the open curve would be filled as if it were closed.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(mark);
        // With a round cap, a single point becomes a dot as wide as the pen: the foot of the
        // question mark.
        painter.drawPoint(QPointF(64, 98));
    } else {
        // A small landscape: the sign of a picture still to come.
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(QPointF(50, 56), 8, 8);
        painter.drawPolygon(
            QPolygonF({QPointF(34, 104), QPointF(58, 74), QPointF(72, 90), QPointF(82, 80), QPointF(96, 104)}));
    }
    return image;
}

} // namespace

ImageInfo readImageInfo(const QString &path)
{
    const platform::PictureInfo header = platform::PictureLoader::readInfo(path);
    ImageInfo info;
    // A PDF answers with its page size and returns before the steps for orientation and
    // resolution.
    if (header.ok() && header.isPdf) {
        info.width = header.pdfPageSize.width();
        info.height = header.pdfPageSize.height();
        return info;
    }
    double width = 0, height = 0, ppiX = 0, ppiY = 0;
    int orientation = 1;
    if (header.ok()) {
        width = header.pixelWidth;
        height = header.pixelHeight;
        orientation = header.orientation;
        ppiX = header.ppiX;
        ppiY = header.ppiY;
    }
    // A picture refused for its size stays unknown: its metadata is not read either.
    if (header.status == platform::PictureStatus::TooLarge)
        return info;
    // Raw camera files are TIFF inside, or kinds the pixel reader cannot open at all:
    // their metadata knows the size a raw converter shows by default.
    if (header.status != platform::PictureStatus::Missing && (!header.ok() || isRawCameraFile(path))) {
        const platform::ImageProperties props = platform::readImageProperties(path);
        // When the header was readable, only the raw crop below may replace its values;
        // orientation and resolution stay those of the header. When it was not, the metadata
        // supplies them all, with 0 for a missing size or resolution.
        if (!header.ok()) {
            if (!props.readable || props.isPdf)
                return info;
            width = double(props.pixelWidth.value_or(0));
            height = double(props.pixelHeight.value_or(0));
            orientation = props.orientation.value_or(1);
            ppiX = props.dpiWidth.value_or(0);
            ppiY = props.dpiHeight.value_or(0);
        }
        // The crop counts only when both sides are present, positive and finite, so a size never
        // mixes one crop side with one full side.
        const double cropWidth = props.raw.defaultCropWidth.value_or(0);
        const double cropHeight = props.raw.defaultCropHeight.value_or(0);
        if (props.readable && cropWidth > 0 && cropHeight > 0 && std::isfinite(cropWidth)
            && std::isfinite(cropHeight)) {
            width = cropWidth;
            height = cropHeight;
        }
    } else if (!header.ok()) {
        return info;
    }
    // Orientations 5 to 8 show the picture turned a quarter.
    const bool swapsSides = orientation >= 5 && orientation <= 8;
    // The swap comes after the crop has been chosen, so it applies to either source: 6000 by 4000
    // with orientation 6 is reported as 4000 by 6000.
    info.width = swapsSides ? height : width;
    info.height = swapsSides ? width : height;
    // Both axes must be usable: 300 and 302 give 301, but 300 and 0 give 72.
    if (usablePpi(ppiX) && usablePpi(ppiY))
        info.ppi = (ppiX + ppiY) / 2.0;
    else
        info.ppi = kDefaultPpi;
    return info;
}

// Returns a null image for an empty path or size, a box with no room left, or a failed decode, so
// callers must check the result.
QImage makeThumbnail(const QString &path, const QSize &maxSize, bool withBorder, const std::function<bool()> &stop)
{
    if (path.isEmpty() || maxSize.isEmpty())
        return {};
    // The card keeps the thumbnail's proportions inside the same maximum size.
    const int margin = withBorder ? std::max(2, std::min(maxSize.width(), maxSize.height()) / 24) : 0;
    platform::DecodeRequest request;
    // The border is taken off before decoding. For 240 by 160 the margin is 160 / 24 = 6 and the
    // picture gets 228 by 148; a 4 by 4 maximum leaves nothing and is refused below.
    request.box = maxSize - QSize(2 * margin, 2 * margin);
    request.fit = platform::PictureFit::Inside;
    request.allowUpscale = false;
    request.pdfPaper = true;
    // Thumbnails are made side by side on a pool; more libvips threads under each only
    // contend, and spread their buffers over more allocator arenas.
    request.oneThread = true;
    request.stop = stop;
    if (request.box.isEmpty())
        return {};
    const platform::Picture picture = platform::PictureLoader::decode(path, request);
    if (!picture.ok())
        return {};
    QImage image = picture.image();
    // The warning travels inside the image as a text entry, so it reaches the caller without a
    // separate return value.
    if (const QString warning = picture.colourWarning(); !warning.isEmpty())
        image.setText(kColourWarningKey, warning);
    if (!withBorder)
        return image;

    // Sized from the decoded picture, not from maxSize, so the border is equally wide on all
    // sides.
    QImage card(image.width() + 2 * margin, image.height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::white);
    QPainter painter(&card);
    painter.drawImage(margin, margin, image);
    painter.setPen(QColor(150, 150, 150));
    // A one-pixel outline covers one pixel more than the rectangle's width and height, so without
    // the adjustment its right and bottom edges would fall outside the card.
    painter.drawRect(card.rect().adjusted(0, 0, -1, -1));
    painter.end();
    // The card is a new image without text entries, so the warning has to be copied over.
    if (const QString warning = image.text(kColourWarningKey); !warning.isEmpty())
        card.setText(kColourWarningKey, warning);
    return card;
}

QImage unknownImage()
{
    return drawSheet(QColor(245, 245, 245), QColor(120, 120, 120), true);
}

QImage placeholderImage()
{
    return drawSheet(QColor(250, 250, 250), QColor(190, 190, 190), false);
}

// Scales the longer side to the matching side of the target: 400 by 200 in 100 by 100 has a factor
// of 0.25 and gives 100 by 50. Squares follow the width, and an empty size gives an invalid
// QSizeF.
QSizeF fittedThumbnailSize(const QSizeF &imageSize, const QSizeF &target)
{
    const double w = imageSize.width(), h = imageSize.height();
    if (w <= 0 || h <= 0)
        return {};
    if (h > w) {
        const float factor = float(target.height() / h);
        return QSizeF(w * factor, target.height());
    }
    const float factor = float(target.width() / w);
    return QSizeF(target.width(), h * factor);
}

// Returns where to draw in the cell and, when imageRect is given, which part of the picture to
// draw there.
QRectF drawingRectForThumbnail(const QRectF &cellRect, const QSizeF &imageSize, QRectF *imageRect, bool squareThumbs)
{
    const double w = imageSize.width(), h = imageSize.height();
    if (squareThumbs) {
        // The largest centred square of the picture: 300 by 200 gives a 200 square starting at x =
        // 50. It fills the whole cell.
        if (imageRect)
            *imageRect = h <= w ? QRectF((w - h) / 2.0, 0, h, h) : QRectF(0, (h - w) / 2.0, w, w);
        return cellRect;
    }
    if (imageRect)
        *imageRect = QRectF(0, 0, w, h);
    // Comes before the divisions below; an empty picture gets a zero-sized rectangle at the cell's
    // centre.
    if (w <= 0 || h <= 0)
        return QRectF(cellRect.center(), QSizeF(0, 0));
    QSizeF size;
    if (h <= w) {
        const float factor = float(cellRect.width() / w);
        size = QSizeF(cellRect.width(), h * factor);
    } else {
        const float factor = float(cellRect.height() / h);
        size = QSizeF(w * factor, cellRect.height());
    }
    // Centres the result: 400 by 200 in a 100 by 100 cell becomes 100 by 50, placed 25 below the
    // cell's top.
    return QRectF(cellRect.x() + (cellRect.width() - size.width()) / 2.0,
                  cellRect.y() + (cellRect.height() - size.height()) / 2.0, size.width(), size.height());
}

} // namespace vellora::render
