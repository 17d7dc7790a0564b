#include "render/PicturePrefetcher.h"

#include <QThread>
#include <algorithm>

namespace vellora::render {

int PicturePrefetcher::defaultThreadCount()
{
    return std::max(1, QThread::idealThreadCount());
}

PicturePrefetcher::PicturePrefetcher(const FrameDrawingSettings &settings, int threads, int window, qint64 byteBudget)
    : m_settings(settings)
    , m_threads(std::max(1, threads))
    , m_window(std::max(1, window))
    , m_byteBudget(std::max<qint64>(0, byteBudget))
{
    for (int i = 0; i < m_threads; ++i)
        m_decoders.emplace_back([this] { decodeLoop(); });
}

PicturePrefetcher::~PicturePrefetcher()
{
    {
        Lock lock(m_mutex);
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
    const int ticket = m_nextTicket++;
    Slot &slot = m_slots[ticket];
    slot.cell = cell;
    if (cell.isEmpty())
        slot.state = State::Done; // nothing to decode; never counts against the window
    lock.unlock();
    m_changed.notify_all();
    return ticket;
}

PicturePrefetcher::Slots::iterator PicturePrefetcher::nextToStart(const Lock &)
{
    if (m_ahead >= m_window || m_readyBytes > m_byteBudget)
        return m_slots.end();
    return std::find_if(m_slots.begin(), m_slots.end(),
                        [](const auto &entry) { return entry.second.state == State::Queued; });
}

void PicturePrefetcher::decodeLoop()
{
    Lock lock(m_mutex);
    for (;;) {
        Slots::iterator it;
        m_changed.wait(lock, [&] { return m_stopping || (it = nextToStart(lock)) != m_slots.end(); });
        if (m_stopping)
            return;
        it->second.state = State::Running;
        ++m_ahead;
        const int ticket = it->first;
        const FrameCell cell = it->second.cell;
        const auto dropped = std::make_shared<std::atomic<bool>>(false);
        it->second.dropped = dropped;
        const std::atomic<bool> *runStopped = m_runStopped;
        lock.unlock();
        FramePicture picture = prepareFramePicture(
            m_settings, cell, [&dropped, runStopped] { return *dropped || (runStopped && *runStopped); });
        lock.lock();
        const auto done = m_slots.find(ticket);
        if (done != m_slots.end()) {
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
    auto it = m_slots.find(ticket);
    if (it == m_slots.end())
        return {};
    if (it->second.state == State::Queued) {
        // Not started: decode it here rather than wait for a free thread.
        const FrameCell cell = it->second.cell;
        const std::atomic<bool> *runStopped = m_runStopped;
        m_slots.erase(it);
        lock.unlock();
        return prepareFramePicture(m_settings, cell, [runStopped] { return runStopped && *runStopped; });
    }
    m_changed.wait(lock, [&] {
        it = m_slots.find(ticket);
        return it == m_slots.end() || it->second.state != State::Running;
    });
    if (it == m_slots.end())
        return {};
    FramePicture picture = std::move(it->second.picture);
    if (!it->second.cell.isEmpty()) {
        --m_ahead;
        m_readyBytes -= picture.byteCost();
    }
    m_slots.erase(it);
    lock.unlock();
    m_changed.notify_all(); // room in the window
    return picture;
}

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
    m_runStopped = stopped;
}

void PicturePrefetcher::clear()
{
    {
        Lock lock(m_mutex);
        for (auto it = m_slots.begin(); it != m_slots.end();)
            it = erase(lock, it);
    }
    m_changed.notify_all();
}

} // namespace vellora::render
