// Making one US Letter page image: drawing, pixel conversion, encoding and the atomic
// write, in JPEG, TIFF and PNG at 300, 1200 and 2400 dpi (RGB), and in each colour model
// at 300 dpi. Each case runs in a process of its own, since a process's peak memory only
// grows; prints seconds, file size and the case's peak resident memory, then whether
// each format's peak at the higher resolutions stays within twice its 300 dpi peak.
//
//   bench_page_image_encode                          every case
//   bench_page_image_encode FORMAT DPI MODEL         one case (0-2 each for format and model)
//   bench_page_image_encode FORMAT DPI MODEL SECONDS one case, stopped after SECONDS if it
//                                                    still runs; prints its peak memory too
#include "platform/LibraryInit.h"
#include "render/PageImage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vellora;

namespace {

const char *const kFormats[] = {"JPEG", "TIFF", "PNG"};
const char *const kModels[] = {"gray", "RGB", "CMYK"};

// A page with a grid of coloured frames on a transparent ground, like a contact sheet.
bool drawSheet(const render::RenderContext &context)
{
    cairo_t *cr = context.cr();
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 4; ++column) {
            cairo_set_source_rgb(cr, 0.2 + 0.15 * column, 0.3 + 0.1 * row, 0.6);
            cairo_rectangle(cr, 36 + column * 138, 36 + row * 144, 126, 120);
            cairo_fill(cr);
        }
    }
    return true;
}

// This process's peak resident memory in MB.
long peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
    return -1;
}

// One case, in this process: prints seconds and file size. With a limit, a case still
// drawing after that many seconds is stopped as Stop would, and its peak memory printed.
int runCase(int format, int dpi, int colorModel, double limitSeconds = 0)
{
    QTemporaryDir dir;
    render::PageImageSettings settings;
    settings.format = model::fromInt<model::ImagesFormat>(format);
    settings.resolution = float(dpi);
    settings.colorModelType = model::fromInt<model::ImagesColorModel>(colorModel);
    settings.qualityType = model::ImageQuality::High;
    settings.compressionType = model::ImagesCompression::Lzw;
    const QString path = dir.filePath(QStringLiteral("page") + render::imageFileExtension(settings.format));
    QElapsedTimer timer;
    timer.start();
    bool stopped = false;
    const auto draw = [&](const render::RenderContext &context) {
        stopped = limitSeconds > 0 && timer.nsecsElapsed() / 1e9 > limitSeconds;
        return !stopped && drawSheet(context);
    };
    QString error;
    const auto result = render::renderPageImage(path, QSizeF(612, 792), settings, draw, &error);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (stopped) {
        std::printf(" stopped after %.3f s, peak %ld MB\n", seconds, peakMegabytes());
        return 0;
    }
    if (result != render::PageImageResult::Written) {
        std::printf(" failed after %.3f s: %s%s", seconds, qPrintable(error), limitSeconds > 0 ? "\n" : "");
        return 1;
    }
    std::printf(" %9.3f %14lld", seconds, static_cast<long long>(QFileInfo(path).size()));
    if (limitSeconds > 0)
        std::printf(", peak %ld MB\n", peakMegabytes());
    return 0;
}

// Runs one case in a child process; its peak resident memory in MB, or -1.
long runChild(const char *self, int format, int dpi, int model)
{
    const std::string f = std::to_string(format), d = std::to_string(dpi), m = std::to_string(model);
    char *args[] = {const_cast<char *>(self), const_cast<char *>(f.c_str()), const_cast<char *>(d.c_str()),
                    const_cast<char *>(m.c_str()), nullptr};
    std::fflush(stdout);
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, args, environ) != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 || argc == 5) {
        platform::initLibraries(argv[0]);
        return runCase(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), argc == 5 ? std::atof(argv[4]) : 0);
    }

    std::printf("%u cores\n", std::thread::hardware_concurrency());
    std::printf("%-6s %-5s %5s %9s %14s %8s\n", "format", "model", "dpi", "seconds", "bytes", "peak MB");
    std::map<std::pair<int, int>, long> peaks; // (format, dpi) → MB, RGB
    auto row = [&](int format, int dpi, int model) {
        std::printf("%-6s %-5s %5d", kFormats[format], kModels[model], dpi);
        const long peak = runChild("/proc/self/exe", format, dpi, model);
        std::printf(" %8ld\n", peak);
        if (model == 1)
            peaks[{format, dpi}] = peak;
    };
    for (int format = 0; format < 3; ++format)
        for (const int dpi : {300, 1200, 2400})
            row(format, dpi, 1);
    for (int format = 0; format < 3; ++format)
        for (const int model : {0, 2})
            row(format, 300, model);

    bool bounded = true;
    for (int format = 0; format < 3; ++format) {
        const long base = peaks[{format, 300}];
        for (const int dpi : {1200, 2400}) {
            const long peak = peaks[{format, dpi}];
            const bool within = base > 0 && peak > 0 && peak <= 2 * base;
            bounded = bounded && within;
            std::printf("%s %d dpi: %ld MB, %s twice the 300 dpi %ld MB\n", kFormats[format], dpi, peak,
                        within ? "within" : "NOT within", base);
        }
    }
    return bounded ? 0 : 1;
}
