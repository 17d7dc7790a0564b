#pragma once

#include "platform/ImageProperties.h"

#include <functional>
#include <list>
#include <mutex>
#include <unordered_map>

namespace vellora::platform {

// A picture's metadata read once: the properties of each file are kept under its path
// with the file's identity when read (device, inode, size, modification and change
// times), and read again only when that identity has changed, so a re-flow of captions
// or the image information never opens the file again. Bounded by a byte budget; the
// least recently used entries go first. A file that cannot be looked at (missing, no
// access to its folder) is read each time and not kept.
//
// Any thread: lookups lock briefly; the file is read outside the lock, so two threads
// asking for the same new file may both read it.
class ImagePropertiesCache
{
public:
    using Reader = std::function<ImageProperties(const QString &path)>;
    static constexpr qint64 kDefaultByteBudget = qint64(16) << 20;

    explicit ImagePropertiesCache(qint64 byteBudget = kDefaultByteBudget, Reader reader = readImageProperties);
    ImagePropertiesCache(const ImagePropertiesCache &) = delete;
    ImagePropertiesCache &operator=(const ImagePropertiesCache &) = delete;

    // The one the program's captions and image information share.
    static ImagePropertiesCache &shared();

    // The properties of the file as it is now.
    ImageProperties properties(const QString &path);

    void clear();
    int count() const;
    qint64 cost() const;

    // What an entry is charged: the properties with their texts, and the path.
    static qint64 costOf(const QString &path, const ImageProperties &properties);

private:
    struct Identity
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modified = 0; // nanoseconds
        qint64 changed = 0;
        bool operator==(const Identity &) const = default;
    };
    struct Entry
    {
        QString path;
        Identity identity;
        ImageProperties properties;
        qint64 cost = 0;
    };
    using Order = std::list<Entry>; // most recently used first

    static bool identify(const QString &path, Identity *identity);
    void removeLocked(Order::iterator it);

    const qint64 m_budget;
    const Reader m_reader;
    mutable std::mutex m_mutex;
    Order m_order;
    std::unordered_map<QString, Order::iterator> m_index;
    qint64 m_cost = 0;
};

} // namespace vellora::platform
