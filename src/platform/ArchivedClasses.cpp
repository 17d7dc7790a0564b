#include "platform/ArchivedClasses.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace vellora::platform::archivedClasses {

namespace {

// Remembered values by the address of their characters; each entry holds the value,
// so the address stays its own while it is remembered.
class Memory
{
public:
    template <typename T>
    T remember(const T &value)
    {
        // Characters of its own: the reader may share them with an equal immutable value.
        T kept(value.constData(), value.size());
        if (kept.isEmpty())
            kept.reserve(1);
        std::lock_guard lock(m_mutex);
        table<T>().insert(kept.constData(), kept);
        m_count.store(m_strings.size() + m_data.size());
        if (m_count.load() > m_pruneAt) {
            forgetUnused(m_strings);
            forgetUnused(m_data);
            m_count.store(m_strings.size() + m_data.size());
            m_pruneAt = std::max<qsizetype>(kFirstPrune, 2 * m_count.load());
        }
        return kept;
    }

    template <typename T>
    bool contains(const T &value)
    {
        if (m_count.load(std::memory_order_relaxed) == 0 || !value.constData())
            return false;
        std::lock_guard lock(m_mutex);
        const QHash<const void *, T> &entries = table<T>();
        const auto found = entries.constFind(value.constData());
        return found != entries.cend() && found->size() == value.size();
    }

    qsizetype count() const { return m_count.load(); }

private:
    static constexpr qsizetype kFirstPrune = 1024;

    template <typename T>
    QHash<const void *, T> &table()
    {
        if constexpr (std::is_same_v<T, QString>)
            return m_strings;
        else
            return m_data;
    }

    // A value only this memory holds can never be written again.
    template <typename T>
    static void forgetUnused(QHash<const void *, T> &entries)
    {
        entries.removeIf([](const auto &entry) { return entry.value().isDetached(); });
    }

    std::mutex m_mutex;
    QHash<const void *, QString> m_strings;
    QHash<const void *, QByteArray> m_data;
    std::atomic<qsizetype> m_count{0};
    qsizetype m_pruneAt = kFirstPrune;
};

Memory &memory()
{
    static Memory instance;
    return instance;
}

} // namespace

QString rememberMutable(const QString &value)
{
    return memory().remember(value);
}

QByteArray rememberMutable(const QByteArray &value)
{
    return memory().remember(value);
}

bool isMutable(const QString &value)
{
    return memory().contains(value);
}

bool isMutable(const QByteArray &value)
{
    return memory().contains(value);
}

qsizetype rememberedCount()
{
    return memory().count();
}

} // namespace vellora::platform::archivedClasses
