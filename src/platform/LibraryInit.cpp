#include "platform/LibraryInit.h"

#include <QThread>
#include <algorithm>
#include <exiv2/exiv2.hpp>
#include <vips/vips8>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vellora::platform {

namespace {

// glibc keeps what a thread frees in that thread's arena (up to eight arenas a core),
// and after each large buffer freed it raises the size from which buffers are mapped
// on their own (up to 32 MB), so decoded pictures end up in arenas that seldom shrink:
// an export on every core grew by the pictures it had seen. A fixed mapping threshold
// sends picture-sized buffers to mmap, which returns them when freed; one arena a core
// bounds what idle free lists hold (decoding threads and libvips' workers share them).
void boundAllocator()
{
#if defined(__GLIBC__)
    constexpr int kMmapThreshold = 512 << 10;
    // Fixing the mapping threshold fixes the trim threshold at 128 KB, which would give
    // the heap top back on nearly every free only to map it again.
    constexpr int kTrimThreshold = 8 << 20;
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_ARENA_MAX, std::max(2, QThread::idealThreadCount()));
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

    Exiv2::XmpParser::initialize();
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
}

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace vellora::platform
