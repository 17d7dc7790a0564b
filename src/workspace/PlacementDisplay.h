#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace vellora::workspace {

class EmbedPlacement;

// What the preview draws over the page during a file drag and while files wait to be
// placed: the drop banner near the foot of the visible area, and the heads-up display
// beside the pointer naming the next file. View points, y downward.
namespace placement_display {

inline constexpr double kBannerTextWidth = 360;
inline constexpr QSizeF kHudSize{320, 72};
inline constexpr double kThumbnailSide = 48;

// The banner for a text block of `textSize` (the wider line's width, both lines'
// height): centred, 20 points above the visible area's foot, kept 10 points from its
// right edge and then from its left edge (the left limit wins in a narrow view).
QRectF bannerRect(const QRectF &visible, const QSizeF &textSize);

// The heads-up display: its top 20 points below the pointer and 16 to its right, moved
// left and up to stay inside `border` (the page image inset by 4); its left and top
// edges win when the border is smaller than the display.
QRectF hudRect(const QPointF &pointer, const QRectF &border);

struct BannerTexts
{
    QString title;
    QString hint; // empty: none
};
BannerTexts bannerTexts(bool shiftHeld);

// The counter line of the heads-up display ("… 1 of 2 …").
QString counterText(qsizetype index, qsizetype total);

// Draws the banner (and, with Shift, the tint over `bounds` and the accent outline of
// `pageRect`).
void paintDropBanner(QPainter &painter, const QRectF &bounds, const QRectF &visible, const QRectF &pageRect,
                     bool shiftHeld, const QColor &accent);

// Draws the heads-up display of the next file while files wait to be placed.
void paintPlacementHud(QPainter &painter, EmbedPlacement &placement, const QPointF &pointer, const QRectF &border);

} // namespace placement_display
} // namespace vellora::workspace
