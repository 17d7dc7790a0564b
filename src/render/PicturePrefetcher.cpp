#include "render/PicturePrefetcher.h"

#include "platform/ThreadHandOff.h"

#include <QMutexLocker>
#include <QThread>
#include <algorithm>

namespace vellora::render {

int PicturePrefetcher::defaultThreadCount()
{
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

PicturePrefetcher::PicturePrefetcher(const FrameDrawingSettings &settings, int threads, int window,
                                     qint64 byteBudget)
    : m_settings(settings),
      m_threads(std::clamp(threads, 1, 4)),
      m_window(std::max(1, window)),
      m_byteBudget(std::max<qint64>(0, byteBudget))
{
    m_pool.setMaxThreadCount(m_threads);
}

PicturePrefetcher::~PicturePrefetcher()
{
    clear();
    platform::waitForPool(m_pool);
}

int PicturePrefetcher::enqueue(const FrameCell &cell)
{
    QMutexLocker lock(&m_mutex);
    const int ticket = m_nextTicket++;
    Slot &slot = m_slots[ticket];
    slot.cell = cell;
    if (cell.isEmpty())
        slot.state = State::Done; // nothing to decode; never counts against the window
    scheduleLocked();
    return ticket;
}

void PicturePrefetcher::scheduleLocked()
{
    for (auto &[ticket, slot] : m_slots) {
        if (m_running >= m_threads || m_ahead >= m_window || m_readyBytes > m_byteBudget)
            return;
        if (slot.state != State::Queued)
            continue;
        slot.state = State::Running;
        ++m_running;
        ++m_ahead;
        const int id = ticket;
        const FrameCell cell = slot.cell;
        platform::startOnPool(m_pool, [this, id, cell] {
            FramePicture picture = prepareFramePicture(m_settings, cell);
            QMutexLocker done(&m_mutex);
            --m_running;
            const auto it = m_slots.find(id);
            if (it != m_slots.end()) {
                m_readyBytes += picture.byteCost();
                it->second.picture = std::move(picture);
                it->second.state = State::Done;
            } else {
                --m_ahead; // dropped by clear() while it ran
            }
            m_done.notify_all();
            scheduleLocked();
        });
    }
}

FramePicture PicturePrefetcher::take(int ticket)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_slots.find(ticket);
    if (it == m_slots.end())
        return {};
    if (it->second.state == State::Queued) {
        // Not started: decode it here rather than wait for a free thread.
        const FrameCell cell = it->second.cell;
        m_slots.erase(it);
        scheduleLocked();
        lock.unlock();
        return prepareFramePicture(m_settings, cell);
    }
    while (it->second.state == State::Running) {
        m_done.wait(m_mutex);
        it = m_slots.find(ticket);
        if (it == m_slots.end())
            return {};
    }
    FramePicture picture = std::move(it->second.picture);
    if (!it->second.cell.isEmpty()) {
        --m_ahead;
        m_readyBytes -= picture.byteCost();
    }
    m_slots.erase(it);
    scheduleLocked();
    return picture;
}

PicturePrefetcher::Slots::iterator PicturePrefetcher::eraseLocked(Slots::iterator it)
{
    Slot &slot = it->second;
    if (slot.state == State::Done && !slot.cell.isEmpty()) {
        --m_ahead;
        m_readyBytes -= slot.picture.byteCost();
    }
    // A running decode finds its slot gone and releases its place itself.
    return m_slots.erase(it);
}

void PicturePrefetcher::discard(int ticket)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_slots.find(ticket);
    if (it == m_slots.end())
        return;
    eraseLocked(it);
    scheduleLocked();
}

void PicturePrefetcher::clear()
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_slots.begin(); it != m_slots.end();)
        it = eraseLocked(it);
}

} // namespace vellora::render
