#include "platform/DecodeThreads.h"

#include <atomic>
#include <vips/vips8>

namespace vellora::platform {

namespace {

std::atomic<int> g_singleThreadedGuards{0};

} // namespace

SingleThreadedPictureDecoding::SingleThreadedPictureDecoding()
{
    ++g_singleThreadedGuards;
}

SingleThreadedPictureDecoding::~SingleThreadedPictureDecoding()
{
    --g_singleThreadedGuards;
}

vips::VImage withPictureDecodeThreads(const vips::VImage &image, bool oneThread)
{
    if (!oneThread && g_singleThreadedGuards.load() == 0)
        return image;
    // A copy: the image may be shared with libvips' own caches.
    vips::VImage marked = image.copy();
    marked.set(VIPS_META_CONCURRENCY, 1);
    return marked;
}

} // namespace vellora::platform
