#pragma once

#include <QtGlobal>

namespace vellora::platform {

// The JPEG decoder's large buffers (the coefficients of a picture stored in several
// scans, kept whole while it decodes: tens of MB for a camera picture) come from here
// instead of the allocator: each is mapped on its own and, once freed, kept for the
// next decode that asks for about the same size, up to kJpegBufferKeptBytes (in use and
// kept together, as long as what is in use leaves room). The allocator's
// arenas would keep them too, but scattered over one arena a decoding thread, where
// they stayed for good and the next pictures' buffers grew new ones beside them.
// Handing each back to the system as it is freed costs far more: every decode then
// faults its buffers in again, and unmapping stalls every core the process runs on.
//
// Thread contract: the allocation calls come from any decoding thread;
// releaseKeptJpegBuffers() from any thread.
constexpr qint64 kJpegBufferKeptBytes = qint64(256) << 20;

struct JpegBufferStats
{
    qint64 mappedBytes = 0;     // in use and kept
    qint64 keptBytes = 0;       // freed, kept for reuse
    qint64 peakMappedBytes = 0; // since the program started
    qint64 maps = 0;            // buffers mapped anew
    qint64 reuses = 0;          // buffers served from the kept ones
};

JpegBufferStats jpegBufferStats();

// While one lives, the pool keeps no more than `bytes` (the smallest of those alive):
// callers that bound the working memory of their decodes (the export's prefetcher) keep
// the pool within the same bound. Any thread.
class JpegBufferKeepLimit
{
public:
    explicit JpegBufferKeepLimit(qint64 bytes);
    ~JpegBufferKeepLimit();
    JpegBufferKeepLimit(const JpegBufferKeepLimit &) = delete;
    JpegBufferKeepLimit &operator=(const JpegBufferKeepLimit &) = delete;

private:
    qint64 m_bytes;
};

// Hands the kept buffers back to the system (the export calls it as a run ends).
void releaseKeptJpegBuffers();

} // namespace vellora::platform
