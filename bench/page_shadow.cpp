// The preview page's shadow: painting it around an A4 page fitted into a 600 × 850 view,
// at device pixel ratio 1 and 2, in the light and the dark appearance, and around a page
// a fifteenth as large (smaller than the blur's reach, drawn from an image of its own).
// Prints the first paint (the shadow's pieces made) and the mean of later paints, beside
// filling the same view with the backdrop colour, which every exposed paint does anyway.
//
//   bench_page_shadow [paints]   (default 500)
#include "workspace/PageShadow.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

using namespace vellora;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const int count = std::max(1, app.arguments().value(1, QStringLiteral("500")).toInt());
    const QSize view(600, 850);
    const QColor backdrop = QColor::fromRgbF(0.87f, 0.89f, 0.92f);

    for (const qreal ratio : {1.0, 2.0}) {
        QImage target(view * ratio, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(ratio);
        target.fill(backdrop); // touched once, so that the first paint below is the shadow's own
        QElapsedTimer fillTimer;
        fillTimer.start();
        for (int i = 0; i < count; ++i) {
            QPainter painter(&target);
            painter.fillRect(QRect(QPoint(0, 0), view), backdrop);
        }
        const double fillMs = fillTimer.nsecsElapsed() / 1e6 / count;
        std::printf("ratio %.0f: the backdrop filled: %.3f ms\n", ratio, fillMs);

        for (const double zoom : {1.0, 0.06}) {
            const QSizeF page = QSizeF(600, 850) * zoom;
            const QRectF pageRect(QPointF((view.width() - page.width()) / 2, (view.height() - page.height()) / 2),
                                  page.toSize());
            for (const bool dark : {false, true}) {
                workspace::PageShadow shadow;
                QElapsedTimer first;
                first.start();
                {
                    QPainter painter(&target);
                    shadow.paint(painter, pageRect, dark, ratio);
                }
                const double firstMs = first.nsecsElapsed() / 1e6;
                QElapsedTimer timer;
                timer.start();
                for (int i = 0; i < count; ++i) {
                    QPainter painter(&target);
                    shadow.paint(painter, pageRect, dark, ratio);
                }
                std::printf("ratio %.0f, zoom %.2f, %s: first paint %.3f ms, then %.3f ms a paint\n", ratio, zoom,
                            dark ? "dark " : "light", firstMs, timer.nsecsElapsed() / 1e6 / count);
            }
        }
    }
    return 0;
}
