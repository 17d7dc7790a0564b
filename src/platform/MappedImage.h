#pragma once

#include <QImage>

namespace vellora::platform {

// A copy of `image` whose pixels live in pages mapped for it alone rather than in the
// allocator's heaps, which go back to the system as soon as the last copy of it is
// gone. For large images kept long among many short-lived buffers (cached thumbnails):
// in a heap, each one freed leaves a hole that the allocator keeps. Images below
// `minimumBytes`, and any that cannot be mapped, come back as they are. Any thread.
QImage imageInOwnPages(const QImage &image, qsizetype minimumBytes = qsizetype(256) << 10);

} // namespace vellora::platform
