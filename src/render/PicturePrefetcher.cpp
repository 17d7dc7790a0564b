/*
 * Decodes pictures on a pool of threads ahead of the one thread that takes them by ticket. A slot
 * goes from queued to running to done, and returns to queued when its header shows that the decode
 * must wait for room. One mutex guards the slots and counters, and is released while a header is
 * read or a picture decoded, so a decoding thread looks its slot up again afterwards. Every wait
 * uses the same condition variable, so a change that frees room or finishes a picture has to be
 * followed by a notification.
 */
#include "render/PicturePrefetcher.h"

#include <QThread>
#include <algorithm>

namespace vellora::render {

int PicturePrefetcher::defaultThreadCount()
{
    return std::max(1, QThread::idealThreadCount());
}

PicturePrefetcher::PicturePrefetcher(const FrameDrawingSettings &settings, int threads, int window, qint64 byteBudget,
                                     qint64 workingBudget)
    : m_settings(settings)
    , m_threads(std::max(1, threads))
    , m_window(std::max(1, window))
    , m_byteBudget(std::max<qint64>(0, byteBudget))
    , m_workingBudget(std::max<qint64>(0, workingBudget))
    , m_keepLimit(m_workingBudget)
{
    // Started in the body, when all members are constructed, because a thread may enter
    // decodeLoop() at once.
    for (int i = 0; i < m_threads; ++i)
        m_decoders.emplace_back([this] { decodeLoop(); });
}

PicturePrefetcher::~PicturePrefetcher()
{
    {
        Lock lock(m_mutex);
        // Set under the mutex, so a thread cannot test the flag, miss the notification and then
        // sleep. The lock ends before the joins because the threads need it to finish.
        m_stopping = true;
        for (auto it = m_slots.begin(); it != m_slots.end();)
            it = erase(lock, it);
    }
    m_changed.notify_all();
    for (std::thread &decoder : m_decoders)
        decoder.join();
}

int PicturePrefetcher::enqueue(const FrameCell &cell)
{
    Lock lock(m_mutex);
    // Tickets only grow and are not reused, so the map's order is the order of queueing and a
    // dropped ticket never finds another picture.
    const int ticket = m_nextTicket++;
    Slot &slot = m_slots[ticket];
    slot.cell = cell;
    if (cell.isEmpty())
        slot.state = State::Done; // nothing to decode; never counts against the window
    lock.unlock();
    m_changed.notify_all();
    return ticket;
}

qint64 PicturePrefetcher::workingBytes(const Slot &slot)
{
    // Reading a header holds nothing; the decode is admitted once it is read.
    return slot.info ? std::max<qint64>(0, slot.info->decodeWorkingBytes) : 0;
}

// With a budget of 256 MB, 100 MB under way and an older picture waiting for 100 MB, a later one
// of 50 MB may start (250) but one of 60 MB may not (260). A picture without working bytes, or
// whose header is still unread, passes regardless.
bool PicturePrefetcher::mayStart(const Lock &, Slots::const_iterator slot, bool needed) const
{
    qint64 reserved = 0;
    for (auto it = m_slots.cbegin(); it != slot && !needed; ++it) {
        if (it->second.state == State::Queued && it->second.info) {
            reserved = workingBytes(it->second);
            break;
        }
    }
    const qint64 bytes = workingBytes(slot->second);
    if (bytes == 0 || (reserved == 0 && m_workingBytes == 0))
        return true;
    return m_workingBytes + reserved + bytes <= m_workingBudget;
}

PicturePrefetcher::Slots::iterator PicturePrefetcher::nextToStart(const Lock &lock)
{
    // Tested before a start only, so the decodes already under way can still carry the finished
    // results past the byte budget.
    if (m_ahead >= m_window || m_readyBytes > m_byteBudget)
        return m_slots.end();
    for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
        if (it->second.state == State::Queued && mayStart(lock, it, false))
            return it;
    }
    return m_slots.end();
}

// Expects the lock held and returns with it held, but lets go of it during the decode. Callers
// therefore pass copies of the cell and header, since the slot may be erased meanwhile, and notify
// afterwards about the room given back.
FramePicture PicturePrefetcher::decodeAdmitted(Lock &lock, const FrameCell &cell, const platform::PictureInfo &info,
                                               const std::function<bool()> &stop)
{
    const qint64 bytes = std::max<qint64>(0, info.decodeWorkingBytes);
    m_workingBytes += bytes;
    m_peakWorkingBytes = std::max(m_peakWorkingBytes, m_workingBytes);
    lock.unlock();
    FramePicture picture =
        m_decode ? m_decode(m_settings, cell, stop, &info) : prepareFramePicture(m_settings, cell, stop, &info);
    lock.lock();
    m_workingBytes -= bytes;
    return picture;
}

void PicturePrefetcher::decodeLoop()
{
    Lock lock(m_mutex);
    for (;;) {
        Slots::iterator it;
        // The predicate also stores the slot found. It stays valid because the lock is held from
        // there until the slot is marked running; when stopping, it may be unset, hence the test
        // that follows.
        m_changed.wait(lock, [&] { return m_stopping || (it = nextToStart(lock)) != m_slots.end(); });
        if (m_stopping)
            return;
        it->second.state = State::Running;
        // The place in the window is taken before the header is read. It is given back when the
        // picture is put back, taken or dropped.
        ++m_ahead;
        const int ticket = it->first;
        const FrameCell cell = it->second.cell;
        const auto dropped = std::make_shared<std::atomic<bool>>(false);
        it->second.dropped = dropped;
        const std::atomic<bool> *runStopped = m_runStopped;
        if (!it->second.info) {
            lock.unlock();
            platform::PictureInfo info = platform::PictureLoader::readInfo(cell.filePath);
            lock.lock();
            it = m_slots.find(ticket);
            if (it == m_slots.end()) {
                --m_ahead; // dropped while its header was read
                m_changed.notify_all();
                continue;
            }
            it->second.info = std::move(info);
            // Asked again now that the size is known, as other decodes may have started during the
            // reading. The header stays in the slot, so it is not read twice.
            if (!mayStart(lock, it, false)) {
                // Waits for room; the threads go on with the next pictures.
                it->second.state = State::Queued;
                it->second.dropped.reset();
                --m_ahead;
                m_changed.notify_all();
                continue;
            }
        }
        const platform::PictureInfo info = *it->second.info;
        // Each copy of the stop holds the flag: libvips' reads of the file hold one.
        FramePicture picture =
            decodeAdmitted(lock, cell, info, [dropped, runStopped] { return *dropped || (runStopped && *runStopped); });
        const auto done = m_slots.find(ticket);
        if (done != m_slots.end()) {
            // Counted before the move empties the picture; the same cost is subtracted when the
            // result is taken or dropped. The place in the window stays occupied until then.
            m_readyBytes += picture.byteCost();
            done->second.picture = std::move(picture);
            done->second.state = State::Done;
        } else {
            --m_ahead; // dropped while it ran
        }
        m_changed.notify_all();
    }
}

FramePicture PicturePrefetcher::take(int ticket)
{
    Lock lock(m_mutex);
    for (;;) {
        // Looked up afresh on each pass, since waiting releases the lock.
        auto it = m_slots.find(ticket);
        if (it == m_slots.end())
            return {};
        Slot &slot = it->second;
        if (slot.state == State::Done) {
            FramePicture picture = std::move(slot.picture);
            if (!slot.cell.isEmpty()) {
                --m_ahead;
                m_readyBytes -= picture.byteCost();
            }
            m_slots.erase(it);
            lock.unlock();
            m_changed.notify_all(); // room in the window
            return picture;
        }
        // Not started: decode it here rather than wait for a free thread, once there is
        // room for it (only this thread drops slots, so it stays put meanwhile).
        if (slot.state == State::Queued && !slot.info) {
            slot.state = State::Running; // no decoding thread starts it meanwhile
            const QString path = slot.cell.filePath;
            lock.unlock();
            platform::PictureInfo info = platform::PictureLoader::readInfo(path);
            lock.lock();
            it = m_slots.find(ticket);
            it->second.info = std::move(info);
            it->second.state = State::Queued;
            continue;
        }
        // Passes over the window, the byte budget and the room reserved for older pictures.
        // Otherwise a window full of later, finished pictures could block the very one being
        // waited for.
        if (slot.state == State::Queued && mayStart(lock, it, true)) {
            const FrameCell cell = slot.cell;
            const platform::PictureInfo info = *slot.info;
            const std::atomic<bool> *runStopped = m_runStopped;
            // A queued slot holds no place in the window, so nothing is subtracted. With the slot
            // gone no drop flag is needed, and only the run's stop flag can end this decode.
            m_slots.erase(it);
            FramePicture picture = decodeAdmitted(lock, cell, info, [runStopped] { return runStopped && *runStopped; });
            lock.unlock();
            m_changed.notify_all(); // its room is free again
            return picture;
        }
        // A queued picture gets here only while other decodes hold working bytes, so one of them
        // will end and wake this thread.
        m_changed.wait(lock); // a decode ended, or the slot was started or put back
    }
}

// Answers the next slot, so loops can erase as they go. A queued slot holds nothing to release.
// Callers notify afterwards, because a place may have become free.
PicturePrefetcher::Slots::iterator PicturePrefetcher::erase(const Lock &, Slots::iterator it)
{
    Slot &slot = it->second;
    if (slot.state == State::Done && !slot.cell.isEmpty()) {
        --m_ahead;
        m_readyBytes -= slot.picture.byteCost();
    }
    // A running decode is stopped, finds its slot gone and releases its place itself.
    if (slot.state == State::Running && slot.dropped)
        *slot.dropped = true;
    return m_slots.erase(it);
}

void PicturePrefetcher::discard(int ticket)
{
    {
        Lock lock(m_mutex);
        const auto it = m_slots.find(ticket);
        if (it == m_slots.end())
            return;
        erase(lock, it);
    }
    m_changed.notify_all();
}

void PicturePrefetcher::setRunStopFlag(const std::atomic<bool> *stopped)
{
    Lock lock(m_mutex);
    // Each decode copies this pointer when it starts, so the flag must outlive the decodes that
    // began with it; a new flag reaches only later ones.
    m_runStopped = stopped;
}

void PicturePrefetcher::setDecode(FramePictureDecode decode)
{
    Lock lock(m_mutex);
    m_decode = std::move(decode);
}

qint64 PicturePrefetcher::peakWorkingBytes() const
{
    Lock lock(m_mutex);
    // A high mark over the prefetcher's whole life; clear() does not reset it.
    return m_peakWorkingBytes;
}

void PicturePrefetcher::clear()
{
    {
        Lock lock(m_mutex);
        // Decodes under way keep their place and working bytes until they notice the stop.
        // Numbering continues, so taking a cleared ticket gives an empty picture.
        for (auto it = m_slots.begin(); it != m_slots.end();)
            it = erase(lock, it);
    }
    m_changed.notify_all();
}

} // namespace vellora::render
