// Pictures whose files cost far more than their size: prints the time and peak memory
// of reading, thumbnailing and preparing for export a PNG that declares a huge size in
// a few bytes, and how soon a stop request ends the decode of a large picture.
//   bench_untrusted_pictures [side]   (default 20000: the large picture is side × side)
#include "BenchSupport.h"

#include "platform/LibraryInit.h"
#include "platform/PictureLoader.h"
#include "render/FrameDrawing.h"
#include "render/Thumbnails.h"
#include "support/CraftedPictures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace vellora;

namespace {

// Resets the peak-memory mark before running work, so that a row does not show the peak of an
// earlier one. VmHWM counts the resident memory of the whole process, so what was already held
// when work began is part of the figure. The text work returns ends the row.
template <typename F>
void measure(const char *name, F &&work)
{
    bench::resetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    const QString result = work();
    std::printf("  %-34s %9.1f ms %9.1f MB peak  %s\n", name, double(timer.nsecsElapsed()) / 1e6,
                bench::statusMegabytes("VmHWM:"), qPrintable(result));
}

} // namespace

int main(int argc, char **argv)
{
    platform::initLibraries(argv[0]);
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 100, like any smaller side. The
    // default of 20000 gives a picture of 400 megapixels.
    const quint32 side = argc > 1 ? quint32(std::max(100, atoi(argv[1]))) : 20000;

    QTemporaryDir dir;
    struct Declared
    {
        const char *label;
        quint32 width, height;
    };
    // The last is as large as a picture may be: read, and found to hold no data.
    const Declared declared[] = {{"declares 1,000,000 × 1,000,000", 1000000, 1000000},
                                 {"declares 100,000 × 100,000", 100000, 100000},
                                 {"declares 25,000 × 20,000", 25000, 20000}};
    render::FrameDrawingSettings frames;
    frames.dpi = 300;
    for (const Declared &d : declared) {
        const QString path = dir.filePath(QStringLiteral("declared-%1x%2.png").arg(d.width).arg(d.height));
        const QByteArray bytes = testing::pngDeclaringSize(d.width, d.height);
        if (!testing::writeBytes(path, bytes))
            return 1;
        std::printf("PNG of %lld bytes that %s pixels\n", qlonglong(bytes.size()), d.label);
        measure("picture facts", [&] {
            const render::ImageInfo info = render::readImageInfo(path);
            return QStringLiteral("%1 × %2").arg(info.width).arg(info.height);
        });
        measure("thumbnail 800", [&] {
            return render::makeThumbnail(path, QSize(800, 800), false).isNull() ? QStringLiteral("none")
                                                                                : QStringLiteral("made");
        });
        measure("export frame at 300 dpi", [&] {
            render::FrameCell cell;
            cell.filePath = path;
            cell.frame = QRectF(0, 0, 200, 200);
            const render::FramePicture picture = render::prepareFramePicture(frames, cell);
            if (picture.result == render::FrameDrawResult::Drawn)
                return QStringLiteral("drawn");
            // Any result but Drawn prints only the first line of its error text, which keeps the
            // measurement on one row.
            return (picture.result == render::FrameDrawResult::Damaged ? QStringLiteral("drawn as read, warning: ")
                                                                       : QStringLiteral("warning: "))
                   + picture.errorText.section(QLatin1Char('\n'), 0, 0);
        });
    }

    const QString large = dir.filePath(QStringLiteral("large.png"));
    if (!testing::writeBytes(large, testing::blackPng(side, side)))
        return 1;
    std::printf("Whole black PNG of %u × %u pixels (%.0f megapixels)\n", side, side, double(side) * side / 1e6);
    // One request serves all the decodes below. Its stop is still unset in the first, which
    // therefore runs to its end and gives the time to compare the others with.
    platform::DecodeRequest request;
    request.box = QSize(800, 800);
    measure("thumbnail 800, to its end", [&] {
        return platform::PictureLoader::decode(large, request).ok() ? QStringLiteral("made") : QStringLiteral("failed");
    });
    for (const int afterMs : {100, 1000}) {
        // Each round has its own flag, and request.stop is replaced before the next decode, so the
        // callback holding a reference to the previous flag is not called again.
        std::atomic<bool> stop{false};
        request.stop = [&stop] { return stop.load(); };
        std::chrono::steady_clock::time_point asked;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            // The time is taken before the flag is set, so the latency covers the whole way from
            // request to return. The main thread reads asked only after join, so this plain
            // variable needs no lock.
            asked = std::chrono::steady_clock::now();
            stop = true;
        });
        const platform::Picture picture = platform::PictureLoader::decode(large, request);
        // Taken before join, which could add the rest of the stopper's sleep. A decode that ends
        // by itself first gives a negative figure: an end at 600 ms against a request at 1000 ms
        // prints about -400 ms.
        const auto returned = std::chrono::steady_clock::now();
        stopper.join();
        const double latency = std::chrono::duration<double, std::milli>(returned - asked).count();
        std::printf("  stop asked after %4d ms: %-8s %7.1f ms from the request to the return\n", afterMs,
                    picture.status() == platform::PictureStatus::Stopped ? "stopped" : "ran out", latency);
    }
    return 0;
}
