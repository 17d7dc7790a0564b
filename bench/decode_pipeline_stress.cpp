// Many threads building, computing and freeing the kind of libvips pipeline the export's
// prefetcher builds for every picture (JPEG or PNG shrink-on-load, resampling, a cut,
// colour conversion, the pixels in memory and the JPEG re-encode), under load: more
// decoding threads than cores and a few threads that only spin. Each run is a process
// of its own; the program counts the runs that crash (with the crashing thread's stack)
// and the runs in which a resampling computed other pixels than it did alone.
//
//   bench_decode_pipeline_stress [runs] [seconds] [threads] [spinners] [corpus folder]
//       runs      processes started one after another (default 100)
//       seconds   how long each process decodes (default 5)
//       threads   decoding threads (default three a core)
//       spinners  threads that only spin (default one a core)
//       corpus    where the pictures are made once and reused
//                 (default <temp>/vellora-bench/pipeline-corpus)
//
// bench_decode_pipeline_stress runs the pipelines in this program as it starts its
// libraries; bench_decode_pipeline_stress_plain is the same program built on libvips
// alone, started as libvips' own documentation starts it. The exit status is 0 only
// when every run ended with the right pixels.
#ifndef VELLORA_PLAIN_LIBVIPS
#include "platform/LibraryInit.h"
#endif

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <vips/vips8>

namespace {

using Clock = std::chrono::steady_clock;

std::string corpusFolder(int argc, char **argv)
{
    if (argc > 5)
        return argv[5];
    const char *tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/vellora-bench/pipeline-corpus";
}

// Pictures of camera proportions in the kinds that take different paths through libvips.
std::vector<std::string> makeCorpus(const std::string &folder)
{
    std::filesystem::create_directories(folder);
    struct Kind
    {
        const char *name;
        int width, height;
    };
    // Small, so that each process builds and frees many pipelines a second.
    const Kind kinds[] = {{"420.jpg", 960, 640},      {"444.jpg", 800, 600},  {"progressive.jpg", 960, 640},
                          {"portrait.jpg", 600, 800}, {"grey.jpg", 720, 480}, {"cmyk.jpg", 640, 480},
                          {"alpha.png", 480, 360},    {"deep.png", 480, 360}};
    std::vector<std::string> paths;
    for (const Kind &kind : kinds) {
        const std::string path = folder + "/" + kind.name;
        paths.push_back(path);
        if (std::filesystem::exists(path))
            continue;
        using vips::VImage;
        VImage x = VImage::xyz(kind.width, kind.height);
        VImage base = (x[0] * (255.0 / kind.width))
                          .bandjoin(x[1] * (255.0 / kind.height))
                          .bandjoin((x[0] + x[1]) * (127.0 / (kind.width + kind.height)));
        base = (base + VImage::gaussnoise(kind.width, kind.height, VImage::option()->set("sigma", 30.0)))
                   .cast(VIPS_FORMAT_UCHAR)
                   .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        const std::string name = kind.name;
        if (name == "420.jpg" || name == "portrait.jpg")
            base.jpegsave(path.c_str(), VImage::option()->set("Q", 90));
        else if (name == "444.jpg")
            base.jpegsave(path.c_str(),
                          VImage::option()->set("Q", 95)->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF));
        else if (name == "progressive.jpg")
            base.jpegsave(path.c_str(), VImage::option()->set("Q", 90)->set("interlace", true));
        else if (name == "grey.jpg")
            base.colourspace(VIPS_INTERPRETATION_B_W).jpegsave(path.c_str());
        else if (name == "cmyk.jpg")
            base.icc_transform("cmyk").jpegsave(path.c_str());
        else if (name == "alpha.png")
            base.bandjoin(x[0].cast(VIPS_FORMAT_UCHAR)).pngsave(path.c_str());
        else
            (base.cast(VIPS_FORMAT_USHORT) * 256)
                .cast(VIPS_FORMAT_USHORT)
                .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16))
                .pngsave(path.c_str());
    }
    return paths;
}

// The resampling alone, on a small picture in memory, at a few fixed scales: what the
// prefetcher's pipelines do most often, many times faster. Each result is compared with
// the one computed before any other thread started: a vector program that another
// thread's code overwrote computes other pixels.
struct Resampling
{
    vips::VImage small;
    std::vector<std::pair<double, double>> scales;
    std::vector<std::vector<unsigned char>> expected;

    Resampling()
    {
        using vips::VImage;
        const VImage x = VImage::xyz(97, 61);
        small = VImage::bandjoin({x[0] * 2, x[1] * 4, (x[0] + x[1]) * 1.5})
                    .cast(VIPS_FORMAT_UCHAR)
                    .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                    .copy_memory();
        for (double h : {0.93, 0.71, 0.52, 0.37, 0.26, 0.17})
            for (double v : {0.88, 0.61, 0.33, 0.21})
                scales.emplace_back(h, v);
        for (size_t i = 0; i < scales.size(); ++i)
            expected.push_back(pixels(i));
    }
    std::vector<unsigned char> pixels(size_t which) const
    {
        const vips::VImage out =
            small.resize(scales[which].first, vips::VImage::option()->set("vscale", scales[which].second))
                .copy_memory();
        const auto *data = static_cast<const unsigned char *>(out.data());
        return {data, data + size_t(out.width()) * size_t(out.height()) * size_t(out.bands())};
    }
};

// One picture as the prefetcher decodes it: the whole picture at the drawn scale
// (shrink-on-load, then resampling), a cut, 8-bit sRGB, computed on one libvips thread,
// and the JPEG bytes the PDF carries.
// One picture as the prefetcher decodes it: the whole picture at the drawn scale
// (shrink-on-load, then resampling), a cut, 8-bit sRGB, computed on one libvips thread,
// and the JPEG bytes the PDF carries. False when a resampling gave other pixels.
bool decodeOnce(const std::string &path, const Resampling &resampling, std::mt19937 &random)
{
    using vips::VImage;
    if (random() % 8 != 0) {
        const size_t which = random() % resampling.scales.size();
        if (random() % 4 != 0) {
            // Built and freed without computing, as the prefetcher drops the pictures of
            // a stopped run.
            const VImage dropped = resampling.small.resize(
                resampling.scales[which].first, VImage::option()->set("vscale", resampling.scales[which].second));
            return dropped.width() > 0;
        }
        return resampling.pixels(which) == resampling.expected[which];
    }
    std::uniform_int_distribution<int> side(40, 700);
    const int width = side(random);
    VImage image = VImage::thumbnail(path.c_str(), width,
                                     VImage::option()->set("height", width * 3 / 4)->set("size", VIPS_SIZE_FORCE));
    if (random() % 2)
        image = image.extract_area(0, 0, std::max(1, image.width() - 7), std::max(1, image.height() - 5));
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.cast(VIPS_FORMAT_UCHAR);
    if (image.bands() == 4)
        image = image.flatten(VImage::option()->set("background", std::vector<double>{255, 255, 255}));
    // Most pipelines are dropped once built, as the prefetcher drops the pictures of a
    // stopped run: building and freeing is where libvips makes and frees its compiled
    // vector code, the computing in between only spaces them out.
    if (random() % 4 != 0)
        return true;
    image = image.copy();
    image.set(VIPS_META_CONCURRENCY, 1);
    image = image.copy_memory();
    VipsBlob *blob = image.jpegsave_buffer(VImage::option()->set("Q", 100)->set("strip", true));
    vips_area_unref(VIPS_AREA(blob));
    return true;
}

// The crashing thread's stack on standard error, then the default end of the signal.
void printStack(int signal)
{
    void *frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Child: decodes for `seconds` on `threads` threads beside `spinners` spinning ones.
int decodeFor(const std::vector<std::string> &paths, double seconds, int threads, int spinners)
{
    std::atomic<bool> done{false};
    std::atomic<long> pictures{0};
    std::atomic<long> wrong{0};
    const Resampling resampling;
    std::vector<std::thread> workers;
    for (int i = 0; i < spinners; ++i)
        workers.emplace_back([&done] {
            volatile unsigned long n = 0;
            while (!done.load(std::memory_order_relaxed))
                n = n + 1;
        });
    // Half the decoding threads build and free resamplings in step with one another, so
    // that many threads make and free vector code at the same moment; the others decode
    // pictures as the prefetcher does, each at its own pace.
    const int inStep = threads / 2;
    bool lastRound = false;
    std::barrier rounds(std::max(1, inStep), [&]() noexcept { lastRound = done.load(); });
    for (int i = 0; i < inStep; ++i)
        workers.emplace_back([&, i] {
            std::mt19937 random(unsigned(i) * 7919u + unsigned(getpid()));
            for (;;) {
                try {
                    const size_t which = random() % resampling.scales.size();
                    std::optional<vips::VImage> built =
                        resampling.small.resize(resampling.scales[which].first,
                                                vips::VImage::option()->set("vscale", resampling.scales[which].second));
                    rounds.arrive_and_wait();
                    built.reset();
                } catch (const vips::VError &e) {
                    std::fprintf(stderr, "resampling failed: %s\n", e.what());
                    vips_error_clear();
                    rounds.arrive_and_wait();
                }
                ++pictures;
                rounds.arrive_and_wait();
                if (lastRound)
                    return;
            }
        });
    for (int i = inStep; i < threads; ++i)
        workers.emplace_back([&, i] {
            std::mt19937 random(unsigned(i) * 7919u + unsigned(getpid()));
            while (!done.load()) {
                try {
                    if (!decodeOnce(paths[random() % paths.size()], resampling, random))
                        ++wrong;
                } catch (const vips::VError &e) {
                    std::fprintf(stderr, "decode failed: %s\n", e.what());
                    vips_error_clear();
                }
                ++pictures;
            }
        });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    done = true;
    for (std::thread &worker : workers)
        worker.join();
    std::printf("%ld %ld\n", pictures.load(), wrong.load());
    std::fflush(stdout);
    return 0;
}

void startLibraries(const char *argv0)
{
#ifdef VELLORA_PLAIN_LIBVIPS
    if (VIPS_INIT(argv0) != 0)
        std::exit(2);
    vips_cache_set_max(0);
#else
    vellora::platform::initLibraries(argv0);
#endif
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const double seconds = argc > 2 ? std::max(0.1, std::atof(argv[2])) : 5.0;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const int threads = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3 * cores;
    const int spinners = argc > 4 ? std::max(0, std::atoi(argv[4])) : cores;
    const std::string folder = corpusFolder(argc, argv);

    std::vector<std::string> paths;
    {
        // The corpus is made in a process of its own: the runs fork from one that has
        // started no thread.
        const pid_t maker = fork();
        if (maker == 0) {
            startLibraries(argv[0]);
            makeCorpus(folder);
            std::_Exit(0);
        }
        int status = 0;
        waitpid(maker, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "the pictures could not be made in %s\n", folder.c_str());
            return 2;
        }
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            paths.push_back(entry.path().string());
        std::sort(paths.begin(), paths.end());
    }

    std::printf("%d runs of %.1f s, %d decoding threads, %d spinning, %d cores, %zu pictures in %s\n", runs, seconds,
                threads, spinners, cores, paths.size(), folder.c_str());
    std::fflush(stdout);
    int crashed = 0, wrongRuns = 0;
    long pictures = 0;
    double crashedAfter = 0;
    const Clock::time_point start = Clock::now();
    for (int run = 0; run < runs; ++run) {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return 2;
        const Clock::time_point runStart = Clock::now();
        const pid_t child = fork();
        if (child == 0) {
            close(pipe[0]);
            dup2(pipe[1], STDOUT_FILENO);
            // A crash ends the run; its core file would only fill the disk.
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            std::signal(SIGSEGV, printStack);
            std::signal(SIGBUS, printStack);
            std::signal(SIGABRT, printStack);
            startLibraries(argv[0]);
            std::_Exit(decodeFor(paths, seconds, threads, spinners));
        }
        close(pipe[1]);
        char buffer[64] = {};
        const ssize_t got = read(pipe[0], buffer, sizeof buffer - 1);
        close(pipe[0]);
        int status = 0;
        waitpid(child, &status, 0);
        const double runSeconds = std::chrono::duration<double>(Clock::now() - runStart).count();
        long decoded = 0, wrong = 0;
        if (got > 0 && std::sscanf(buffer, "%ld %ld", &decoded, &wrong) == 2) {
            pictures += decoded;
            if (wrong > 0) {
                ++wrongRuns;
                std::printf("run %d: %ld of %ld resamplings gave other pixels\n", run + 1, wrong, decoded);
            }
        }
        if (WIFSIGNALED(status)) {
            ++crashed;
            crashedAfter += runSeconds;
            std::printf("run %d: signal %d (%s) after %.1f s\n", run + 1, WTERMSIG(status), strsignal(WTERMSIG(status)),
                        runSeconds);
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++crashed;
            std::printf("run %d: exit status %d\n", run + 1, WEXITSTATUS(status));
        }
        std::fflush(stdout);
    }
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("crashed: %d of %d runs; wrong pixels: %d of %d runs; %ld pipelines in the runs that ended "
                "(%.0f a second)\n",
                crashed, runs, wrongRuns, runs, pictures, pictures / total);
    if (crashed > 0)
        std::printf("a crashed run lasted %.1f s on average\n", crashedAfter / crashed);
    return crashed == 0 && wrongRuns == 0 ? 0 : 1;
}
