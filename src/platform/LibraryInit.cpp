#include "platform/LibraryInit.h"

#include "platform/JpegBufferPool.h"
#include "platform/StoppedReads.h"

#include <exiv2/exiv2.hpp>
#include <vips/vips8>

#include <dlfcn.h>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// libvips turns its resampling and convolution operations into vector code with liborc
// as it builds them, and frees that code with the operation. liborc (0.4.33 and earlier)
// keeps the executable memory of every compiled program in one list that it changes
// without holding its lock: freeing a program marks its piece free and merges it with
// free neighbours (freeing their records) with no lock at all, and compiling takes a free
// piece under the lock but splits it and marks it used after letting go. Threads that
// build and free pipelines side by side (the export's decoders, the thumbnail threads)
// thus corrupt that list: a crash in orc_code_free as a pipeline is freed, two programs
// written into one piece, or a record freed twice that later breaks an unrelated
// allocation. libvips reaches that memory only through these two calls, and the
// program's own definitions come first in symbol lookup: every call from libvips passes
// through one lock here before it reaches liborc's own.
namespace {

std::mutex &vectorCodeMutex()
{
    static std::mutex mutex;
    return mutex;
}

template <typename Function>
Function nextDefinition(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// liborc's "unknown compile error": libvips then computes without vector code.
constexpr int kOrcCompileFailed = 0x100;

} // namespace

extern "C" {

// OrcCompileResult orc_program_compile(OrcProgram *)
__attribute__((visibility("default"))) int orc_program_compile(void *program)
{
    using Compile = int (*)(void *);
    static const Compile compile = nextDefinition<Compile>("orc_program_compile");
    if (!compile)
        return kOrcCompileFailed;
    const std::lock_guard lock(vectorCodeMutex());
    return compile(program);
}

// void orc_program_free(OrcProgram *)
__attribute__((visibility("default"))) void orc_program_free(void *program)
{
    using Free = void (*)(void *);
    static const Free release = nextDefinition<Free>("orc_program_free");
    if (!release)
        return;
    const std::lock_guard lock(vectorCodeMutex());
    release(program);
}

} // extern "C"

namespace vellora::platform {

namespace {

// glibc gives each thread that allocates an arena of its own, up to eight a core, and
// an arena keeps what was freed in it. An export decodes on every core, and libvips
// adds a worker thread to each decode, so a long run spread its pictures' buffers over
// dozens of arenas that grew with the pictures seen. One arena a core still held about
// 100 MB more at an export's peak than two; a single arena shared by every thread held
// little less than two, but its lock made the main thread wait on the thumbnail threads
// (a batch over every picture took half as long again). Small blocks come from each
// thread's own cache without an arena's lock, and the JPEG decoder's large buffers from
// a pool of their own (JpegBufferPool.h). What the arenas still hold goes back as a run
// ends (releaseFreedMemory). (A fixed mapping threshold for picture-sized buffers was
// measured too: a higher peak.)
constexpr size_t kFirstFreedBlock = size_t(16) << 20;

void boundAllocator()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, maxAllocatorArenas());
    // glibc raises its mapping and trimming thresholds the first time it frees a large
    // mapped block, as the first picture decoded does. Until then it hands the heap's
    // top back to the system whenever 128 KB lie free there, so a flow that frees and
    // makes again the entries of a whole list faults their memory in every time.
    if (void *block = malloc(kFirstFreedBlock))
        free(block);
#endif
}

} // namespace

void initLibraries(const char *argv0)
{
    static bool done = false;
    if (done)
        return;
    done = true;

    boundAllocator();

    if (VIPS_INIT(argv0 ? argv0 : "vellora") != 0)
        vips_error_clear();
    // A replaced file must never come back as stale pixels from the operation cache.
    vips_cache_set_max(0);
    // A decode stopped on purpose is not reported as a damaged file.
    installStoppedReadLogFilter();

    Exiv2::XmpParser::initialize();
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
}

int maxAllocatorArenas()
{
    return 2;
}

void releaseFreedMemory()
{
    releaseKeptJpegBuffers();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace vellora::platform
