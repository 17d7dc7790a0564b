/*
 * Serves picture metadata from memory while a file's stat identity is unchanged and goes to the
 * reader otherwise. properties() looks the path up in m_index, which points into m_order, a list
 * running from the most to the least recently used entry; these two and m_cost change together
 * under m_mutex. The reader runs with the mutex free, so after it the file's identity and the
 * index are checked again before anything is kept. Entries beyond the byte budget leave from the
 * back of the list.
 */
#include "platform/ImagePropertiesCache.h"

#include <QFile>
#include <sys/stat.h>

namespace vellora::platform {

namespace {

// Capacity, not size: spare room that a string has allocated counts against the budget too.
qint64 textCost(const QString &text)
{
    return text.capacity() * qint64(sizeof(QChar));
}

qint64 listCost(const QStringList &list)
{
    qint64 cost = list.capacity() * qint64(sizeof(QString));
    for (const QString &text : list)
        cost += textCost(text);
    return cost;
}

} // namespace

// A negative budget becomes 0, under which nothing is kept, as an entry costs more than that; an
// empty reader falls back to readImageProperties.
ImagePropertiesCache::ImagePropertiesCache(qint64 byteBudget, Reader reader)
    : m_budget(std::max<qint64>(0, byteBudget)), m_reader(reader ? std::move(reader) : Reader(readImageProperties))
{
}

ImagePropertiesCache &ImagePropertiesCache::shared()
{
    static ImagePropertiesCache instance;
    return instance;
}

qint64 ImagePropertiesCache::costOf(const QString &path, const ImageProperties &p)
{
    // The entry and its bookkeeping (list node, index slot) beside the texts.
    qint64 cost = qint64(sizeof(Entry)) + 64 + textCost(path) * 2;
    // A text added to ImageProperties has to be listed here too, or it goes uncharged.
    for (const QString *text :
         {&p.colorModel, &p.profileName, &p.exif.dateTimeOriginal, &p.exif.lensMake, &p.exif.lensModel, &p.tiff.make,
          &p.tiff.model, &p.tiff.software, &p.iptc.captionAbstract, &p.iptc.city, &p.iptc.copyrightNotice,
          &p.iptc.countryPrimaryLocationName, &p.iptc.headline, &p.iptc.objectName, &p.iptc.provinceState,
          &p.iptc.specialInstructions, &p.gps.latitudeRef, &p.gps.longitudeRef})
        cost += textCost(*text);
    cost += listCost(p.iptc.byline) + listCost(p.iptc.keywords);
    cost += p.exif.isoSpeedRatings.capacity() * qint64(sizeof(qint64));
    return cost;
}

bool ImagePropertiesCache::identify(const QString &path, Identity *identity)
{
    struct stat info
    {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    identity->device = quint64(info.st_dev);
    identity->inode = quint64(info.st_ino);
    identity->size = qint64(info.st_size);
    // Both times to the nanosecond: a file rewritten in place keeps its size but not
    // both times, and a change of rights (which can make it unreadable) moves the second.
    identity->modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    identity->changed = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return true;
}

ImageProperties ImagePropertiesCache::properties(const QString &path)
{
    Identity identity;
    if (!identify(path, &identity)) {
        {
            const std::lock_guard lock(m_mutex);
            if (const auto found = m_index.find(path); found != m_index.end())
                removeLocked(found->second); // the file is gone
        }
        return m_reader(path);
    }
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_index.find(path);
        if (found != m_index.end()) {
            if (found->second->identity == identity) {
                // Moves the node to the front without invalidating the iterator m_index holds.
                m_order.splice(m_order.begin(), m_order, found->second);
                return found->second->properties;
            }
            removeLocked(found->second); // the file changed
        }
    }

    ImageProperties properties = m_reader(path);
    Identity after;
    // Kept only when the file stayed the same while it was read.
    if (!identify(path, &after) || !(after == identity))
        return properties;
    const qint64 cost = costOf(path, properties);
    if (cost > m_budget)
        return properties;
    const std::lock_guard lock(m_mutex);
    if (const auto found = m_index.find(path); found != m_index.end())
        removeLocked(found->second); // another thread read it meanwhile
    m_order.push_front(Entry{path, identity, properties, cost});
    // emplace would leave an old entry for the path in place, hence the removal above.
    m_index.emplace(path, m_order.begin());
    m_cost += cost;
    // The new entry fits the budget alone, so it survives: with a budget of 100, kept costs 60 and
    // 30 (the oldest) and a new 40, dropping the 30 gives exactly 100 and stops.
    while (m_cost > m_budget && !m_order.empty())
        removeLocked(std::prev(m_order.end()));
    return properties;
}

// The caller holds m_mutex. The index goes first, since its key is read from the node that the
// last line frees.
void ImagePropertiesCache::removeLocked(Order::iterator it)
{
    m_cost -= it->cost;
    m_index.erase(it->path);
    m_order.erase(it);
}

void ImagePropertiesCache::clear()
{
    const std::lock_guard lock(m_mutex);
    m_index.clear();
    m_order.clear();
    m_cost = 0;
}

int ImagePropertiesCache::count() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_order.size());
}

qint64 ImagePropertiesCache::cost() const
{
    const std::lock_guard lock(m_mutex);
    return m_cost;
}

} // namespace vellora::platform
