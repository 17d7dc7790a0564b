#include "platform/DecodeThreads.h"

#include <mutex>
#include <vips/vips.h>

namespace vellora::platform {

namespace {

// libvips' concurrency is one value for the process, so its keeper is too.
struct ConcurrencyKeeper
{
    std::mutex mutex;
    int guards = 0;
    int saved = 0;
};

ConcurrencyKeeper &keeper()
{
    static ConcurrencyKeeper instance;
    return instance;
}

} // namespace

SingleThreadedPictureDecoding::SingleThreadedPictureDecoding()
{
    ConcurrencyKeeper &k = keeper();
    const std::lock_guard lock(k.mutex);
    if (k.guards++ == 0) {
        k.saved = vips_concurrency_get();
        vips_concurrency_set(1);
    }
}

SingleThreadedPictureDecoding::~SingleThreadedPictureDecoding()
{
    ConcurrencyKeeper &k = keeper();
    const std::lock_guard lock(k.mutex);
    if (--k.guards == 0)
        vips_concurrency_set(k.saved);
}

} // namespace vellora::platform
