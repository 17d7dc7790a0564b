#include "workspace/PageShadow.h"

#include <QPainter>
#include <cmath>
#include <vector>

namespace vellora::workspace {

namespace {

// The share of a Gaussian of deviation `sigma` centred on each pixel of a row of `count`
// pixels that falls on the span [margin, margin + length).
std::vector<float> edgeProfile(int count, int margin, int length, double sigma)
{
    std::vector<float> profile(std::size_t(std::max(count, 0)));
    const double scale = 1.0 / (sigma * std::sqrt(2.0));
    for (int i = 0; i < count; ++i) {
        const double x = i + 0.5 - margin;
        profile[std::size_t(i)] = float(0.5 * (std::erf((length - x) * scale) - std::erf(-x * scale)));
    }
    return profile;
}

// A rectangle of `rectSize` device pixels blurred by `sigma`, in an image with `margin`
// pixels around it, in the style's colour and opacity, with the style's rim around the
// page that casts it (`ratio` device pixels a point).
QImage blurredRect(const QSize &rectSize, int margin, double sigma, const PageShadowStyle &style, qreal ratio)
{
    const QSize size = rectSize + QSize(2 * margin, 2 * margin);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    const std::vector<float> across = edgeProfile(size.width(), margin, rectSize.width(), sigma);
    const std::vector<float> down = edgeProfile(size.height(), margin, rectSize.height(), sigma);
    const float red = float(style.color.redF()), green = float(style.color.greenF()), blue = float(style.color.blueF());
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const float rowShare = float(style.opacity) * down[std::size_t(y)];
        for (int x = 0; x < size.width(); ++x) {
            const float a = rowShare * across[std::size_t(x)];
            line[x] = qRgba(qRound(red * a * 255), qRound(green * a * 255), qRound(blue * a * 255), qRound(a * 255));
        }
    }
    if (style.rimColor.alpha() > 0) {
        // The rim lies one point outside the page, which sits against the shadow's offset.
        // Drawn into the pieces, it costs nothing more a paint; thin strips filled on
        // every paint cost a blend call a line.
        const int w = std::max(1, qRound(ratio));
        const QRect page(QPoint(margin - qRound(style.offset.x() * ratio), margin - qRound(style.offset.y() * ratio)),
                         rectSize);
        QPainter painter(&image);
        const QRect ring = page.adjusted(-w, -w, w, w);
        painter.fillRect(QRect(ring.left(), ring.top(), ring.width(), w), style.rimColor);
        painter.fillRect(QRect(ring.left(), page.bottom() + 1, ring.width(), w), style.rimColor);
        painter.fillRect(QRect(ring.left(), page.top(), w, page.height()), style.rimColor);
        painter.fillRect(QRect(page.right() + 1, page.top(), w, page.height()), style.rimColor);
    }
    return image;
}

// The blur's reach in device pixels, even so that it halves into whole points at 2×.
int marginFor(double sigma)
{
    const int margin = int(std::ceil(3.0 * sigma));
    return margin + (margin % 2);
}

} // namespace

PageShadowStyle pageShadowStyle(bool dark)
{
    // Both shadows fall below the page: one point in the dark appearance, two in the light.
    if (dark)
        return {QColor(Qt::white), 0.45, 10.0, QPointF(0, 1), QColor(255, 255, 255, qRound(0.1 * 255))};
    return {QColor(Qt::black), 0.28, 8.0, QPointF(0, 2), QColor(Qt::transparent)};
}

double PageShadow::reach(bool dark)
{
    const PageShadowStyle style = pageShadowStyle(dark);
    return std::ceil(3.0 * style.blur) + 2.0 + std::max(std::abs(style.offset.x()), std::abs(style.offset.y()));
}

const PageShadow::Cache &PageShadow::stretchable(bool dark, qreal ratio)
{
    if (m_stretchable.image.isNull() || m_stretchable.dark != dark || m_stretchable.ratio != ratio) {
        const PageShadowStyle style = pageShadowStyle(dark);
        const double sigma = style.blur * ratio;
        const int margin = marginFor(sigma);
        // A rectangle twice the margin wide: its middle is as far from both edges as the
        // blur reaches, so a slice through it is the profile of any longer side.
        m_stretchable = {blurredRect(QSize(2 * margin, 2 * margin), margin, sigma, style, ratio),
                         QSize(2 * margin, 2 * margin), margin, dark, ratio};
    }
    return m_stretchable;
}

const PageShadow::Cache &PageShadow::exact(const QSize &rectSize, bool dark, qreal ratio)
{
    if (m_exact.image.isNull() || m_exact.rectSize != rectSize || m_exact.dark != dark || m_exact.ratio != ratio) {
        const PageShadowStyle style = pageShadowStyle(dark);
        const double sigma = style.blur * ratio;
        const int margin = marginFor(sigma);
        m_exact = {blurredRect(rectSize, margin, sigma, style, ratio), rectSize, margin, dark, ratio};
    }
    return m_exact;
}

void PageShadow::paint(QPainter &painter, const QRectF &page, bool dark, qreal devicePixelRatio)
{
    if (page.isEmpty() || !(devicePixelRatio > 0))
        return;
    const PageShadowStyle style = pageShadowStyle(dark);
    const QRectF shadow = page.translated(style.offset);
    const qreal ratio = devicePixelRatio;

    const Cache &pieces = stretchable(dark, ratio);
    const double m = pieces.margin / ratio; // the margin in view points
    if (shadow.width() >= 2 * m && shadow.height() >= 2 * m) {
        const int d = pieces.margin;
        const int mid = 2 * d - 1; // a slice through the middle of the stretchable image
        const QRectF &s = shadow;
        const auto draw = [&](const QRectF &target, const QRect &source) {
            if (!target.isEmpty())
                painter.drawImage(target, pieces.image, source);
        };
        // Corners, each half outside and half under the page.
        draw(QRectF(s.left() - m, s.top() - m, 2 * m, 2 * m), QRect(0, 0, 2 * d, 2 * d));
        draw(QRectF(s.right() - m, s.top() - m, 2 * m, 2 * m), QRect(2 * d, 0, 2 * d, 2 * d));
        draw(QRectF(s.left() - m, s.bottom() - m, 2 * m, 2 * m), QRect(0, 2 * d, 2 * d, 2 * d));
        draw(QRectF(s.right() - m, s.bottom() - m, 2 * m, 2 * m), QRect(2 * d, 2 * d, 2 * d, 2 * d));
        // Sides, one slice stretched along each.
        const double along = s.width() - 2 * m, down = s.height() - 2 * m;
        draw(QRectF(s.left() + m, s.top() - m, along, 2 * m), QRect(mid, 0, 1, 2 * d));
        draw(QRectF(s.left() + m, s.bottom() - m, along, 2 * m), QRect(mid, 2 * d, 1, 2 * d));
        draw(QRectF(s.left() - m, s.top() + m, 2 * m, down), QRect(0, mid, 2 * d, 1));
        draw(QRectF(s.right() - m, s.top() + m, 2 * m, down), QRect(2 * d, mid, 2 * d, 1));
    } else {
        const QSize size(std::max(1, qRound(shadow.width() * ratio)), std::max(1, qRound(shadow.height() * ratio)));
        const Cache &whole = exact(size, dark, ratio);
        const double wm = whole.margin / ratio;
        painter.drawImage(shadow.adjusted(-wm, -wm, wm, wm), whole.image);
    }
}

} // namespace vellora::workspace
