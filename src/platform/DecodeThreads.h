#pragma once

namespace vips {
class VImage;
}

namespace vellora::platform {

// While one of these lives, libvips computes each picture the picture loader decodes on
// one thread of its own: our pools already decode several pictures side by side, and
// libvips' workers on top of them only contend (measured by bench_frame_drawing: slower
// and larger). libvips' own thread count is one setting for the whole process, which
// every pipeline reads as it starts; changing it while other threads compute pictures
// races with them. So a guard only counts, and each picture's pipeline carries its
// thread count itself (withPictureDecodeThreads). Any thread.
class SingleThreadedPictureDecoding
{
public:
    SingleThreadedPictureDecoding();
    ~SingleThreadedPictureDecoding();
    SingleThreadedPictureDecoding(const SingleThreadedPictureDecoding &) = delete;
    SingleThreadedPictureDecoding &operator=(const SingleThreadedPictureDecoding &) = delete;
};

// `image` as it is, or, while a SingleThreadedPictureDecoding lives (or when `oneThread`),
// a copy marked to be computed on one libvips thread; images made from it keep the mark.
// Call it on a pipeline before computing it. Any thread.
vips::VImage withPictureDecodeThreads(const vips::VImage &image, bool oneThread = false);

} // namespace vellora::platform
