#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace vellora::workspace {

// How the page casts its shadow on the preview's backdrop in one appearance. Lengths are
// in view points, y growing downward.
struct PageShadowStyle
{
    QColor color;    // the shadow's colour, fully opaque
    double opacity;  // how strong the shadow is right under the page
    double blur;     // the Gaussian's standard deviation
    QPointF offset;  // where the shadow sits relative to the page
    QColor rimColor; // the thin line around the page; fully clear for none
};

// Dark: a faint light glow and a light rim; light: a grey drop shadow, falling down.
PageShadowStyle pageShadowStyle(bool dark);

// Draws a page's shadow (and rim) around a page rectangle. The shadow is a rectangle
// blurred with a Gaussian, whose alpha is the product of two error-function edges: its
// corners and one slice of each side are made once per appearance and pixel ratio and
// stretched along the sides, so a paint costs a few image draws whatever the page's
// size or zoom. Pages too small for the stretched pieces get an image of their own,
// kept until the next size. Main thread only.
class PageShadow
{
public:
    // Paints under the page: the page itself is drawn over the inside afterwards.
    void paint(QPainter &painter, const QRectF &page, bool dark, qreal devicePixelRatio);
    // How far beyond the page the shadow and rim may reach, in view points.
    static double reach(bool dark);

private:
    struct Cache
    {
        QImage image;   // the blurred rectangle with its margin, in device pixels
        QSize rectSize; // the rectangle inside the image, in device pixels
        int margin = 0; // the image's margin around it, in device pixels
        bool dark = false;
        qreal ratio = 0;
    };
    const Cache &stretchable(bool dark, qreal ratio);
    const Cache &exact(const QSize &rectSize, bool dark, qreal ratio);

    Cache m_stretchable;
    Cache m_exact;
};

} // namespace vellora::workspace
