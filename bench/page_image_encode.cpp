// Times making one US Letter page image at 300 dpi in each format and colour model:
// drawing, pixel conversion, encoding and the atomic write. Prints seconds, file
// size and the peak resident memory after each.
#include "platform/LibraryInit.h"
#include "render/PageImage.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

using namespace vellora;

namespace {

long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// A page with a grid of coloured frames on a transparent ground, like a contact sheet.
bool drawSheet(cairo_t *cr)
{
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 4; ++column) {
            cairo_set_source_rgb(cr, 0.2 + 0.15 * column, 0.3 + 0.1 * row, 0.6);
            cairo_rectangle(cr, 36 + column * 138, 36 + row * 144, 126, 120);
            cairo_fill(cr);
        }
    }
    return true;
}

} // namespace

int main(int, char **argv)
{
    platform::initLibraries(argv[0]);
    QTemporaryDir dir;
    const char *formats[] = {"JPEG", "TIFF", "PNG"};
    const char *models[] = {"gray", "RGB", "CMYK"};
    std::printf("%-6s %-5s %10s %12s %10s\n", "format", "model", "seconds", "bytes", "peak MB");
    for (int format = 0; format < 3; ++format) {
        for (int model = 0; model < 3; ++model) {
            render::PageImageSettings settings;
            settings.format = format;
            settings.resolution = 300;
            settings.colorModelType = model;
            settings.qualityType = 2;
            settings.compressionType = 1;
            const QString path = dir.filePath(QStringLiteral("page%1%2").arg(format).arg(model)
                                              + render::imageFileExtension(format));
            QElapsedTimer timer;
            timer.start();
            const auto result = render::renderPageImage(path, QSizeF(612, 792), settings, drawSheet);
            const double seconds = timer.nsecsElapsed() / 1e9;
            if (result != render::PageImageResult::Written) {
                std::printf("%-6s %-5s failed\n", formats[format], models[model]);
                continue;
            }
            std::printf("%-6s %-5s %10.3f %12lld %10ld\n", formats[format], models[model], seconds,
                        static_cast<long long>(QFileInfo(path).size()), peakRssMb());
        }
    }
    return 0;
}
