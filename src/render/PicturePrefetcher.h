#pragma once

#include "platform/DecodeThreads.h"
#include "platform/JpegBufferPool.h"
#include "platform/PictureLoader.h"
#include "render/FrameDrawing.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vellora::render {

// Decodes the pictures of the next frames on a pool as large as the machine's cores
// while the current page draws: drawing is quick beside decoding, so every core decodes
// (the interface thread never does). The export run queues the cells in drawing order
// (the next page's while the present one is drawn) and takes each picture when it draws
// its frame; it waits only for the one it needs. Results come back by ticket, so the
// order of pages and frames never depends on which decode finishes first.
//
// At most `window` pictures are decoded ahead of the ones taken, and decoding pauses
// while the untaken results hold more than `byteBudget` bytes, so memory stays bounded
// however long the run.
//
// The decodes under way hold at most `workingBudget` bytes together beyond the strips
// each streams through, by the estimate each picture's header gives
// (platform::PictureInfo::decodeWorkingBytes): a picture that needs more room than is
// left waits, and the threads decode the next ordinary pictures meanwhile. The oldest
// waiting picture goes first: later ones that hold memory start only beside its room,
// so it is never overtaken for good; one larger than the whole budget decodes alone.
//
// While it lives, libvips gives each decode a single thread of its own
// (platform::SingleThreadedPictureDecoding): the pool is the parallelism.
//
// Thread contract: enqueue(), take(), discard() and clear() are called from one thread
// (the render thread); prepareFramePicture() runs on the prefetcher's own decoding
// threads. Destroying the prefetcher drops what was not started and stops what runs,
// so it may be dropped while a run is stopped without waiting for a long decode.
class PicturePrefetcher
{
public:
    static constexpr int kDefaultWindow = 32;
    static constexpr qint64 kDefaultByteBudget = qint64(256) << 20;
    // Three 12-megapixel camera pictures stored in several scans in full colour (69 MB of
    // coefficients each), or seven with quartered colour: about what eight decoding
    // threads keep under way on a camera's folder, where such pictures take half the
    // decoding time. Less holds less memory but makes those pictures wait, and the
    // export takes longer (bench_export_run measures both).
    static constexpr qint64 kDefaultWorkingBudget = qint64(256) << 20;

    // The number of decoding threads: the cores this process may run on, at least 1.
    static int defaultThreadCount();

    explicit PicturePrefetcher(const FrameDrawingSettings &settings, int threads = defaultThreadCount(),
                               int window = kDefaultWindow, qint64 byteBudget = kDefaultByteBudget,
                               qint64 workingBudget = kDefaultWorkingBudget);
    ~PicturePrefetcher();
    PicturePrefetcher(const PicturePrefetcher &) = delete;
    PicturePrefetcher &operator=(const PicturePrefetcher &) = delete;

    int threadCount() const { return m_threads; }

    // Queues the picture of a cell; answers the ticket to take it with. A cell without
    // picture gets a ticket too (its result is ready at once).
    int enqueue(const FrameCell &cell);
    // The cell's picture: waits for it if it is being decoded, decodes it here if it was
    // not started yet. Each ticket is taken once; an unknown ticket gives an empty result.
    FramePicture take(int ticket);
    // Drops the ticket's picture, decoded or not (a page that is not drawn after all).
    void discard(int ticket);
    // Drops every queued and decoded picture not taken yet (a stopped run); decodes under
    // way are stopped.
    void clear();
    // The run's stop flag (from any thread): once raised, decodes under way stop and
    // later ones start no work, each answering a failed picture. Set before enqueueing.
    void setRunStopFlag(const std::atomic<bool> *stopped);
    // Decodes the pictures by `decode` in place of prepareFramePicture() (a test holds one
    // back). Set before enqueueing.
    void setDecode(FramePictureDecode decode);
    // The most working bytes the decodes under way held together, by their estimates.
    qint64 peakWorkingBytes() const;

private:
    // Running also covers the reading of a header, before the decode is admitted.
    enum class State { Queued, Running, Done };
    struct Slot
    {
        FrameCell cell;
        State state = State::Queued;
        FramePicture picture;
        // Raised when a running decode's slot is dropped: the decode stops.
        std::shared_ptr<std::atomic<bool>> dropped;
        // The header, once read; a picture read and found too large for the room left
        // waits queued with it.
        std::optional<platform::PictureInfo> info;
    };

    using Slots = std::map<int, Slot>;
    using Lock = std::unique_lock<std::mutex>;

    static qint64 workingBytes(const Slot &slot);
    // Whether the slot's decode may start now: its working bytes fit beside those under
    // way and beside those of the oldest queued picture whose header was read, which
    // goes first; alone, when nothing runs, whatever its size. A `needed` slot (the
    // render thread waits for it) goes before any other.
    bool mayStart(const Lock &, Slots::const_iterator slot, bool needed) const;
    // The oldest queued slot a decoding thread may start now (the window, the budget and
    // the working budget allow it); end() when none.
    Slots::iterator nextToStart(const Lock &);
    // Decodes a slot whose header was read, counting its working bytes while it runs.
    FramePicture decodeAdmitted(Lock &lock, const FrameCell &cell, const platform::PictureInfo &info,
                                const std::function<bool()> &stop);
    // A decoding thread: starts queued decodes in ticket order until the prefetcher goes.
    void decodeLoop();
    // Forgets a slot, releasing what it holds of the window and the budget.
    Slots::iterator erase(const Lock &, Slots::iterator it);

    const FrameDrawingSettings m_settings;
    const int m_threads;
    const int m_window;
    const qint64 m_byteBudget;
    const qint64 m_workingBudget;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed; // a slot was queued, finished, taken or dropped
    Slots m_slots;                     // untaken tickets, in order
    int m_nextTicket = 0;
    int m_ahead = 0;           // started (running or done) and not taken
    qint64 m_readyBytes = 0;   // held by done, untaken results
    qint64 m_workingBytes = 0; // estimated for the decodes under way
    qint64 m_peakWorkingBytes = 0;
    bool m_stopping = false;
    const std::atomic<bool> *m_runStopped = nullptr;
    FramePictureDecode m_decode;
    platform::SingleThreadedPictureDecoding m_singleThreadedDecoding;
    // The JPEG decoder's buffers kept between decodes stay within the working budget.
    platform::JpegBufferKeepLimit m_keepLimit;
    std::vector<std::thread> m_decoders;
};

} // namespace vellora::render
