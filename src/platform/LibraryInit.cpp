#include "platform/LibraryInit.h"

#include <exiv2/exiv2.hpp>
#include <vips/vips8>

namespace vellora::platform {

void initLibraries(const char *argv0)
{
    static bool done = false;
    if (done)
        return;
    done = true;

    if (VIPS_INIT(argv0 ? argv0 : "vellora") != 0)
        vips_error_clear();
    // A replaced file must never come back as stale pixels from the operation cache.
    vips_cache_set_max(0);

    Exiv2::XmpParser::initialize();
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
}

} // namespace vellora::platform
