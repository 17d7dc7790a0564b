#pragma once

namespace vellora::platform {

// While one of these lives, libvips runs each picture's pipeline on one thread of its
// own: our pools already decode several pictures side by side, and libvips' workers on
// top of them only contend (measured by bench_frame_drawing: slower and larger). The
// setting is process-wide; the last guard to go restores what was there before.
// Any thread.
class SingleThreadedPictureDecoding
{
public:
    SingleThreadedPictureDecoding();
    ~SingleThreadedPictureDecoding();
    SingleThreadedPictureDecoding(const SingleThreadedPictureDecoding &) = delete;
    SingleThreadedPictureDecoding &operator=(const SingleThreadedPictureDecoding &) = delete;
};

} // namespace vellora::platform
