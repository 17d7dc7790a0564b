#include "platform/JpegBufferPool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace vellora::platform {

namespace {

// Smaller requests (row buffers, tables) go to the allocator as before.
constexpr size_t kLargeBytes = size_t(1) << 20;

// Precedes every block handed to the decoder; 16 bytes keep the allocator's alignment.
struct alignas(16) BlockHeader
{
    size_t mappedBytes; // 0: the block came from malloc
    size_t reserved;
};
static_assert(sizeof(BlockHeader) == 16);

class Pool
{
public:
    void *get(size_t bytes)
    {
        if (bytes < kLargeBytes) {
            auto *header = static_cast<BlockHeader *>(std::malloc(sizeof(BlockHeader) + bytes));
            if (!header)
                return nullptr;
            header->mappedBytes = 0;
            return header + 1;
        }
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        if (bytes > SIZE_MAX / 2)
            return nullptr; // the decoder reports it as out of memory
        const size_t wanted = (sizeof(BlockHeader) + bytes + page - 1) / page * page;
        std::vector<BlockHeader *> evicted;
        BlockHeader *block = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            block = takeKept(wanted);
            if (block) {
                ++m_stats.reuses;
            } else {
                // Kept blocks of other sizes give way first, oldest first.
                while (!m_kept.empty() && mustEvict(qint64(wanted))) {
                    evicted.push_back(m_kept.front());
                    forget(m_kept.begin());
                }
                m_stats.mappedBytes += qint64(wanted);
                m_stats.peakMappedBytes = std::max(m_stats.peakMappedBytes, m_stats.mappedBytes);
                ++m_stats.maps;
            }
        }
        unmap(evicted);
        if (!block) {
            void *memory = mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED) {
                const std::lock_guard lock(m_mutex);
                m_stats.mappedBytes -= qint64(wanted);
                return nullptr;
            }
            block = static_cast<BlockHeader *>(memory);
            block->mappedBytes = wanted;
        }
        return block + 1;
    }

    void put(void *object)
    {
        if (!object)
            return;
        BlockHeader *block = static_cast<BlockHeader *>(object) - 1;
        if (block->mappedBytes == 0) {
            std::free(block);
            return;
        }
        {
            const std::lock_guard lock(m_mutex);
            if (mayKeep(qint64(block->mappedBytes))) {
                m_kept.push_back(block);
                m_stats.keptBytes += qint64(block->mappedBytes);
                return;
            }
            m_stats.mappedBytes -= qint64(block->mappedBytes);
        }
        munmap(block, block->mappedBytes);
    }

    void releaseKept()
    {
        std::vector<BlockHeader *> evicted;
        {
            const std::lock_guard lock(m_mutex);
            while (!m_kept.empty()) {
                evicted.push_back(m_kept.front());
                forget(m_kept.begin());
            }
        }
        unmap(evicted);
    }

    JpegBufferStats stats()
    {
        const std::lock_guard lock(m_mutex);
        return m_stats;
    }

    void addLimit(qint64 bytes)
    {
        const std::lock_guard lock(m_mutex);
        m_limits.insert(bytes);
    }

    void removeLimit(qint64 bytes)
    {
        const std::lock_guard lock(m_mutex);
        m_limits.erase(m_limits.find(bytes));
    }

private:
    // Unlimited, the kept blocks stay within kJpegBufferKeptBytes however many are in
    // use; under a limit, the blocks in use and kept together stay within it.
    bool mayKeep(qint64 freed) const
    {
        if (m_stats.keptBytes + freed > kJpegBufferKeptBytes)
            return false;
        return m_limits.empty() || m_stats.mappedBytes <= *m_limits.begin();
    }

    // Before mapping `wanted` bytes anew: whether the oldest kept block must go.
    bool mustEvict(qint64 wanted) const
    {
        if (m_stats.keptBytes + wanted > kJpegBufferKeptBytes)
            return true;
        return !m_limits.empty() && m_stats.mappedBytes + wanted > *m_limits.begin();
    }

    // The smallest kept block of at least `bytes` and at most a quarter more.
    BlockHeader *takeKept(size_t bytes)
    {
        auto best = m_kept.end();
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            const size_t size = (*it)->mappedBytes;
            if (size >= bytes && size <= bytes + bytes / 4 && (best == m_kept.end() || size < (*best)->mappedBytes))
                best = it;
        }
        if (best == m_kept.end())
            return nullptr;
        BlockHeader *block = *best;
        m_stats.keptBytes -= qint64(block->mappedBytes);
        m_kept.erase(best);
        return block;
    }

    // Takes a kept block out of the pool's count, to be unmapped outside the lock.
    void forget(std::vector<BlockHeader *>::iterator it)
    {
        m_stats.keptBytes -= qint64((*it)->mappedBytes);
        m_stats.mappedBytes -= qint64((*it)->mappedBytes);
        m_kept.erase(it);
    }

    static void unmap(const std::vector<BlockHeader *> &blocks)
    {
        for (BlockHeader *block : blocks)
            munmap(block, block->mappedBytes);
    }

    std::mutex m_mutex;
    std::vector<BlockHeader *> m_kept; // oldest first
    std::multiset<qint64> m_limits;
    JpegBufferStats m_stats;
};

Pool &pool()
{
    static Pool *const instance = new Pool; // never destroyed: decoders may outlive static destruction
    return *instance;
}

} // namespace

JpegBufferStats jpegBufferStats()
{
    return pool().stats();
}

void releaseKeptJpegBuffers()
{
    pool().releaseKept();
}

JpegBufferKeepLimit::JpegBufferKeepLimit(qint64 bytes) : m_bytes(std::max<qint64>(0, bytes))
{
    pool().addLimit(m_bytes);
}

JpegBufferKeepLimit::~JpegBufferKeepLimit()
{
    pool().removeLimit(m_bytes);
}

} // namespace vellora::platform

// libjpeg asks for its large objects through these two functions, which its own library
// defines as plain malloc and free. The program's definitions come first in symbol
// lookup (the link exports them), so every JPEG decode and encode in the process takes
// its large buffers from the pool.
extern "C" {

// void *jpeg_get_large(j_common_ptr, size_t)
__attribute__((visibility("default"))) void *jpeg_get_large(void *, size_t bytes)
{
    return vellora::platform::pool().get(bytes);
}

// void jpeg_free_large(j_common_ptr, void *, size_t)
__attribute__((visibility("default"))) void jpeg_free_large(void *, void *object, size_t)
{
    vellora::platform::pool().put(object);
}

} // extern "C"
