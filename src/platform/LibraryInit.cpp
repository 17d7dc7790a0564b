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

// glibc gives each thread that allocates an arena of its own, up to eight a core, and
// an arena keeps what was freed in it. An export decodes on every core, and libvips
// adds a worker thread to each decode, so a long run spread its pictures' buffers over
// dozens of arenas that grew with the pictures seen. One arena a core bounds that; what
// the arenas still hold goes back after each page (releaseFreedMemory). (A fixed
// mapping threshold for picture-sized buffers was measured too: a higher peak.)
void boundAllocator()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, maxAllocatorArenas());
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

int maxAllocatorArenas()
{
    return std::max(2, QThread::idealThreadCount());
}

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace vellora::platform
