/*
 * Lays out and paints two translucent overlays: a text banner during a file drag and a small panel
 * beside the pointer naming the next file to place. The rect functions are pure geometry; the
 * painters call them and draw inside the result. The banner grows with its measured text, so it is
 * measured with the very fonts it is drawn with, while the panel has a fixed size and shortens its
 * text instead. Nothing is kept between calls, and each painter function leaves the painter's
 * state as it found it.
 */
#include "workspace/PlacementDisplay.h"

#include "workspace/EmbedPlacement.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vellora::workspace::placement_display {
namespace {

// Gives the free functions below a translation context, which they lack without a class of their
// own.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(PlacementDisplay)
};

constexpr double kBannerPadX = 14;
constexpr double kBannerPadY = 10;
constexpr double kBannerFoot = 20;
constexpr double kEdgeMargin = 10;
constexpr double kHudPad = 12;

// Sized in view points, as the banner and the display are laid out.
QFont systemFont(int size, QFont::Weight weight)
{
    QFont font = QApplication::font();
    // A pixel size replaces the point size of the application font, so the text does not grow with
    // the screen's logical resolution.
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

QRectF wrappedTextRect(const QFont &font, const QString &text)
{
    if (text.isEmpty())
        return {};
    // The height of 1e6 is practically unlimited, so that only the width makes the text wrap.
    // Callers use the size of the result, not its position.
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, kBannerTextWidth, 1e6), Qt::AlignHCenter | Qt::TextWordWrap,
                                            text);
}

} // namespace

QRectF bannerRect(const QRectF &visible, const QSizeF &textSize)
{
    const double width = textSize.width() + 2 * kBannerPadX;
    const double height = textSize.height() + 2 * kBannerPadY;
    // The same as centring the padded box. For a view from 0 to 600 and text 300 wide, the box is
    // 328 wide and runs from 136 to 464.
    double x = visible.center().x() - textSize.width() / 2 - kBannerPadX;
    if (x + width > visible.right() - kEdgeMargin)
        x = visible.right() - kEdgeMargin - width;
    // Must follow the right-hand limit. In a view 300 wide with text 360 wide, that limit gives
    // -98 and this line brings the box back to 10, so the start of the text stays in view.
    x = std::max(x, visible.left() + kEdgeMargin);
    return {x, visible.bottom() - kBannerFoot - height, width, height};
}

QRectF hudRect(const QPointF &pointer, const QRectF &border)
{
    double x = pointer.x() + 16;
    double y = pointer.y() + 20;
    // With the pointer at x 500 and the border ending at 600, 516 + 320 is too far right, so the
    // panel moves to 280.
    if (x + kHudSize.width() > border.right())
        x = border.right() - kHudSize.width();
    x = std::max(x, border.left());
    if (y + kHudSize.height() > border.bottom())
        y = border.bottom() - kHudSize.height();
    y = std::max(y, border.top());
    return {QPointF(x, y), kHudSize};
}

BannerTexts bannerTexts(bool shiftHeld)
{
    if (shiftHeld)
        return {Tr::tr("Adding images to Auto-Flow list"), {}};
    return {Tr::tr("Placing and embedding images into frames."),
            Tr::tr("Hold \u21e7 Shift to add images to Auto-Flow list instead")};
}

QString counterText(qsizetype index, qsizetype total)
{
    // The index counts from 0 and the text from 1: index 0 of 2 reads "1 of 2".
    return Tr::tr("Next file to place, %1 of %2 (ESC to end):").arg(index + 1).arg(total);
}

void paintDropBanner(QPainter &painter, const QRectF &bounds, const QRectF &visible, const QRectF &pageRect,
                     bool shiftHeld, const QColor &accent)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (shiftHeld) {
        painter.fillRect(bounds, QColor::fromRgbF(0, 0, 0, 0.06f));
        painter.setPen(QPen(accent, 4));
        painter.setBrush(Qt::NoBrush);
        // The pen is 4 wide and centred on its path, so the outline covers the band from 2 to 6
        // points inside the page edge.
        painter.drawRect(pageRect.adjusted(4, 4, -4, -4));
    }
    const BannerTexts texts = bannerTexts(shiftHeld);
    const QFont titleFont = systemFont(13, QFont::Medium);
    const QFont hintFont = systemFont(11, QFont::Normal);
    const QRectF title = wrappedTextRect(titleFont, texts.title);
    const QRectF hint = wrappedTextRect(hintFont, texts.hint);
    const double gap = texts.hint.isEmpty() ? 0 : 4;
    // Sizes are rounded up so that the text, drawn into a box of the measured size, does not wrap
    // once more or lose its last line.
    const double titleHeight = std::ceil(title.height());
    const double hintHeight = texts.hint.isEmpty() ? 0 : std::ceil(hint.height());
    const QSizeF block(std::ceil(std::max(title.width(), hint.width())), titleHeight + hintHeight + gap);
    const QRectF banner = bannerRect(visible, block);

    QPainterPath shape;
    shape.addRoundedRect(banner, 8, 8);
    painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.75f));
    // Takes off the padding bannerRect() added, which leaves exactly the measured block.
    const QRectF inner = banner.adjusted(kBannerPadX, kBannerPadY, -kBannerPadX, -kBannerPadY);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), titleHeight), flags, texts.title);
    if (!texts.hint.isEmpty()) {
        painter.setFont(hintFont);
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.85f));
        painter.drawText(QRectF(inner.left(), inner.top() + titleHeight + gap, inner.width(), hintHeight), flags,
                         texts.hint);
    }
    painter.restore();
}

void paintPlacementHud(QPainter &painter, EmbedPlacement &placement, const QPointF &pointer, const QRectF &border)
{
    if (!placement.isInEmbedPlacementMode() || placement.nextPlacementFilePath().isEmpty())
        return;
    const QRectF panel = hudRect(pointer, border);
    const QImage thumbnail = placement.nextPlacementThumbnail(QSize(64, 64));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(panel, 10, 10);
    // A soft shadow below the panel.
    QPainterPath shadow;
    // Ends up 2 points wider on each side, 1 below the panel's top and 5 below its foot. The
    // panel's shape is cut out of it, or the shadow would darken the translucent panel from
    // behind.
    shadow.addRoundedRect(panel.translated(0, 2).adjusted(-2, -1, 2, 3), 11, 11);
    painter.fillPath(shadow.subtracted(shape), QColor::fromRgbF(0, 0, 0, 0.2f));
    painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.75f));

    double textX = panel.left() + kHudPad;
    if (!thumbnail.isNull()) {
        // Fitted into its square, proportions kept.
        const QRectF box(panel.left() + kHudPad, panel.top() + kHudPad, kThumbnailSide, kThumbnailSide);
        QSizeF size = QSizeF(thumbnail.size()).scaled(box.size(), Qt::KeepAspectRatio);
        // A small picture is centred at its own size rather than enlarged: 32 x 20 stays so, while
        // 64 x 32 is fitted to 48 x 24.
        if (thumbnail.width() <= kThumbnailSide && thumbnail.height() <= kThumbnailSide)
            size = thumbnail.size();
        const QRectF target(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
        painter.drawImage(target, thumbnail);
        // The padding of 12, the square of 48 and a gap of 10.
        textX = panel.left() + 70;
    }
    // What is left of the panel's 320 up to the right padding: 320 - 12 - 12 = 296 without a
    // thumbnail, 320 - 70 - 12 = 238 with one.
    const double textWidth = thumbnail.isNull() ? 296 : 238;
    const QFont counterFont = systemFont(10, QFont::Normal);
    const QFont nameFont = systemFont(12, QFont::Medium);
    const QString counter = counterText(placement.placementCurrentIndex(), placement.placementTotalCount());
    painter.setFont(counterFont);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.75f));
    painter.drawText(QRectF(textX, panel.top() + 20, textWidth, 14), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(counterFont).elidedText(counter, Qt::ElideMiddle, textWidth));
    painter.setFont(nameFont);
    painter.setPen(Qt::white);
    // Cut in the middle, so that a long name keeps both its beginning and its extension.
    painter.drawText(QRectF(textX, panel.top() + 36, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(nameFont).elidedText(placement.nextPlacementFilename(), Qt::ElideMiddle, textWidth));
    painter.restore();
}

} // namespace vellora::workspace::placement_display
