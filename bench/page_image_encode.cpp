// Making one US Letter page image: drawing, pixel conversion, encoding and the atomic
// write. Each case runs in a process of its own, since a process's peak memory only
// grows; prints seconds, file size and the case's peak resident memory.
//
//   bench_page_image_encode             JPEG, TIFF and PNG at 300, 1200, 2400 and 4800 dpi
//                                       (RGB), and each colour model at 300 and 2400 dpi;
//                                       then whether each format's peak at the higher
//                                       resolutions stays within twice its 300 dpi peak
//   bench_page_image_encode limits      the highest resolution written in each format and
//                                       colour model (found by the refusals alone), then
//                                       each at that resolution for at most 20 s: its peak
//   bench_page_image_encode stops FORMAT DPI MODEL
//                                       Stop at several points of one case: how long each
//                                       takes to end
//   bench_page_image_encode FORMAT DPI MODEL [SECONDS]
//                                       one case (format 0-2 as stored, 3 uncompressed TIFF;
//                                       model 0-2 gray, RGB, CMYK), stopped
//                                       after SECONDS if it still runs; prints its peak
//
// Run with VIPS_CONCURRENCY set to see a machine of that many threads.
#include "platform/LibraryInit.h"
#include "render/PageImage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vips/vips.h>

using namespace vellora;

namespace {

// Bench format 3 is TIFF without compression, which holds the most memory.
const char *const kFormats[] = {"JPEG", "TIFF", "PNG", "TIFF-u"};
const char *const kModels[] = {"gray", "RGB", "CMYK"};
const QSizeF kLetter(612, 792);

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

render::PageImageSettings settingsFor(int format, double dpi, int colorModel)
{
    render::PageImageSettings settings;
    settings.format = model::fromInt<model::ImagesFormat>(format == 3 ? 1 : format);
    settings.resolution = float(dpi);
    settings.colorModelType = model::fromInt<model::ImagesColorModel>(colorModel);
    settings.qualityType = model::ImageQuality::High;
    settings.compressionType = format == 3 ? model::ImagesCompression::None : model::ImagesCompression::Lzw;
    return settings;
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
// running after that many seconds is stopped as the export's Stop would, and the time
// it took to end after the stop is printed with its peak memory.
int runCase(int format, int dpi, int colorModel, double limitSeconds = 0)
{
    QTemporaryDir dir;
    const render::PageImageSettings settings = settingsFor(format, dpi, colorModel);
    const QString path = dir.filePath(QStringLiteral("page") + render::imageFileExtension(settings.format));
    QElapsedTimer timer;
    timer.start();
    const auto stopped = [&] { return limitSeconds > 0 && timer.nsecsElapsed() / 1e9 > limitSeconds; };
    const auto draw = [&](const render::RenderContext &context) { return !stopped() && drawSheet(context); };
    QString error;
    const auto result = render::renderPageImage(path, kLetter, settings, draw, &error, {}, stopped);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (result != render::PageImageResult::Written && stopped()) {
        std::printf(" stopped at %.3f s, ended %.3f s later, peak %ld MB\n", limitSeconds, seconds - limitSeconds,
                    peakMegabytes());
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
long runChild(const std::vector<std::string> &arguments)
{
    std::vector<char *> args{const_cast<char *>("/proc/self/exe")};
    for (const std::string &argument : arguments)
        args.push_back(const_cast<char *>(argument.c_str()));
    args.push_back(nullptr);
    std::fflush(stdout);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss / 1024;
}

// Whether a page at `dpi` is refused before it is drawn.
bool refused(int format, int dpi, int colorModel)
{
    QTemporaryDir dir;
    const render::PageImageSettings settings = settingsFor(format, dpi, colorModel);
    bool drawn = false;
    const auto draw = [&drawn](const render::RenderContext &) {
        drawn = true;
        return false;
    };
    render::renderPageImage(dir.filePath(QStringLiteral("probe")), kLetter, settings, draw);
    return !drawn;
}

int limits()
{
    std::printf("%d libvips threads\n", vips_concurrency_get());
    std::printf("%-6s %-5s %9s  first 20 s\n", "format", "model", "max dpi");
    for (int format = 0; format < 4; ++format) {
        for (int model = 0; model < 3; ++model) {
            if (format == 2 && model == 2)
                continue;                // PNG holds no CMYK: written as RGB
            int low = 72, high = 100000; // low is written, high refused
            while (high - low > 1) {
                const int middle = low + (high - low) / 2;
                (refused(format, middle, model) ? high : low) = middle;
            }
            std::printf("%-6s %-5s %9d ", kFormats[format], kModels[model], low);
            const long peak =
                runChild({std::to_string(format), std::to_string(low), std::to_string(model), std::string("20")});
            if (peak < 0)
                std::printf(" (failed)\n");
        }
    }
    return 0;
}

int stops(int format, int dpi, int model)
{
    std::printf("%s %s %d dpi, %d libvips threads\n", kFormats[format], kModels[model], dpi, vips_concurrency_get());
    for (const char *at : {"0.5", "2", "5", "10", "20", "40"}) {
        std::printf("stop at %5s s:", at);
        runChild({std::to_string(format), std::to_string(dpi), std::to_string(model), std::string(at)});
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && std::isdigit(static_cast<unsigned char>(argv[1][0]))) {
        platform::initLibraries(argv[0]);
        return runCase(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), argc >= 5 ? std::atof(argv[4]) : 0);
    }
    if (argc == 2 && std::strcmp(argv[1], "limits") == 0) {
        platform::initLibraries(argv[0]);
        return limits();
    }
    if (argc == 5 && std::strcmp(argv[1], "stops") == 0) {
        platform::initLibraries(argv[0]);
        return stops(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    }

    std::printf("%u cores\n", std::thread::hardware_concurrency());
    std::printf("%-6s %-5s %5s %9s %14s %8s\n", "format", "model", "dpi", "seconds", "bytes", "peak MB");
    std::map<std::pair<int, int>, long> peaks; // (format, dpi) → MB, RGB
    auto row = [&](int format, int dpi, int model) {
        std::printf("%-6s %-5s %5d", kFormats[format], kModels[model], dpi);
        const long peak = runChild({std::to_string(format), std::to_string(dpi), std::to_string(model)});
        std::printf(" %8ld\n", peak);
        if (model == 1)
            peaks[{format, dpi}] = peak;
    };
    for (int format = 0; format < 3; ++format)
        for (const int dpi : {300, 1200, 2400, 4800})
            row(format, dpi, 1);
    for (int format = 0; format < 3; ++format)
        for (const int model : {0, 2})
            for (const int dpi : {300, 2400})
                row(format, dpi, model);

    bool bounded = true;
    for (int format = 0; format < 3; ++format) {
        const long base = peaks[{format, 300}];
        for (const int dpi : {1200, 2400, 4800}) {
            const long peak = peaks[{format, dpi}];
            const bool within = base > 0 && peak > 0 && peak <= 2 * base;
            bounded = bounded && within;
            std::printf("%s %d dpi: %ld MB, %s twice the 300 dpi %ld MB\n", kFormats[format], dpi, peak,
                        within ? "within" : "NOT within", base);
        }
    }
    return bounded ? 0 : 1;
}
