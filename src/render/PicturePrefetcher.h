#pragma once

#include "platform/DecodeThreads.h"
#include "render/FrameDrawing.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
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

    // The number of decoding threads: the cores this process may run on, at least 1.
    static int defaultThreadCount();

    explicit PicturePrefetcher(const FrameDrawingSettings &settings, int threads = defaultThreadCount(),
                               int window = kDefaultWindow, qint64 byteBudget = kDefaultByteBudget);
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

private:
    enum class State { Queued, Running, Done };
    struct Slot
    {
        FrameCell cell;
        State state = State::Queued;
        FramePicture picture;
        // Raised when a running decode's slot is dropped: the decode stops.
        std::shared_ptr<std::atomic<bool>> dropped;
    };

    using Slots = std::map<int, Slot>;
    using Lock = std::unique_lock<std::mutex>;

    // The oldest queued slot a decoding thread may start now (the window and the budget
    // allow it); end() when none.
    Slots::iterator nextToStart(const Lock &);
    // A decoding thread: starts queued decodes in ticket order until the prefetcher goes.
    void decodeLoop();
    // Forgets a slot, releasing what it holds of the window and the budget.
    Slots::iterator erase(const Lock &, Slots::iterator it);

    const FrameDrawingSettings m_settings;
    const int m_threads;
    const int m_window;
    const qint64 m_byteBudget;

    std::mutex m_mutex;
    std::condition_variable m_changed; // a slot was queued, finished, taken or dropped
    Slots m_slots;                     // untaken tickets, in order
    int m_nextTicket = 0;
    int m_ahead = 0;         // started (running or done) and not taken
    qint64 m_readyBytes = 0; // held by done, untaken results
    bool m_stopping = false;
    const std::atomic<bool> *m_runStopped = nullptr;
    platform::SingleThreadedPictureDecoding m_singleThreadedDecoding;
    std::vector<std::thread> m_decoders;
};

} // namespace vellora::render
