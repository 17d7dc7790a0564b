#include "render/ImageCache.h"

#include "platform/LibraryInit.h"
#include "platform/MappedImage.h"
#include "platform/ThreadHandOff.h"

#include <QFile>
#include <QMutexLocker>
#include <QThread>
#include <algorithm>
#include <sys/stat.h>

namespace vellora::render {

ImageCache::ImageCache(QObject *parent)
    : QObject(parent)
    , m_thumbnails(kDefaultThumbnailBudget)
    , m_infos(kDefaultInfoBudget)
    , m_maxThreads(std::clamp(QThread::idealThreadCount(), 1, 4))
    , m_infoReader(&readImageInfo)
    , m_maker(defaultThumbnailMaker())
{
    m_pool.setMaxThreadCount(m_maxThreads);
    // A file put back shows again within about a second, at the cost of one read of what
    // the kernel queued per second while files are watched.
    m_fileCheck.setInterval(1000);
    connect(&m_fileCheck, &QTimer::timeout, this, &ImageCache::checkFilesNow);
}

ImageCache::~ImageCache()
{
    {
        QMutexLocker lock(&m_mutex);
        ++m_generation;
        *m_generationEnded = true;
        m_shownQueue.clear();
        m_aheadQueue.clear();
    }
    m_pool.waitForDone();
}

void ImageCache::setThumbnailByteBudget(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_thumbnails.setBudget(bytes);
}

void ImageCache::setInfoByteBudget(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_infos.setBudget(bytes);
}

qint64 ImageCache::thumbnailBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_thumbnails.totalCost();
}

qint64 ImageCache::infoBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_infos.totalCost();
}

void ImageCache::setInfoReader(InfoReader reader)
{
    QMutexLocker lock(&m_mutex);
    m_infoReader = reader ? std::move(reader) : InfoReader(&readImageInfo);
}

ImageCache::ThumbnailMaker ImageCache::defaultThumbnailMaker()
{
    return [](const QString &path, const QSize &maxSize, const std::function<bool()> &stop) {
        return makeThumbnail(path, maxSize, false, stop);
    };
}

void ImageCache::setThumbnailMaker(ThumbnailMaker maker)
{
    QMutexLocker lock(&m_mutex);
    m_maker = maker ? std::move(maker) : defaultThumbnailMaker();
}

void ImageCache::setMaxThreadCount(int threads)
{
    QMutexLocker lock(&m_mutex);
    m_maxThreads = std::max(1, threads);
    m_pool.setMaxThreadCount(m_maxThreads);
    startWorkersLocked();
}

int ImageCache::maxThreadCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_maxThreads;
}

qint64 ImageCache::infoCost(const QString &path)
{
    // The entry, the key's characters and the bookkeeping around them.
    return qint64(sizeof(ImageInfo)) + qint64(path.size()) * 2 + 64;
}

ImageCache::FileStamp ImageCache::stampOf(const QString &path)
{
    FileStamp stamp;
    struct stat status;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return stamp;
    stamp.device = quint64(status.st_dev);
    stamp.inode = quint64(status.st_ino);
    stamp.size = qint64(status.st_size);
    stamp.modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return stamp;
}

void ImageCache::storeLocked(const QString &path, const QImage &image, const ImageInfo &info, const FileStamp &stamp)
{
    m_infos.insert(path, info, infoCost(path));
    if (image.isNull()) {
        m_thumbnails.remove(path);
        m_stamps.remove(path);
        return;
    }
    m_thumbnails.insert(path, image, image.sizeInBytes());
    m_stamps.insert(path, stamp);
    if (m_stamps.size() > 2 * qsizetype(m_thumbnails.count()) + 64) {
        for (auto it = m_stamps.begin(); it != m_stamps.end();)
            it = m_thumbnails.contains(it.key()) ? std::next(it) : m_stamps.erase(it);
    }
}

void ImageCache::createNewImageCache()
{
    QMutexLocker lock(&m_mutex);
    ++m_generation;
    *m_generationEnded = true;
    m_generationEnded = std::make_shared<std::atomic<bool>>(false);
    m_thumbnails.clear();
    m_infos.clear();
    m_shownQueue.clear();
    m_aheadQueue.clear();
    m_pending.clear();
    m_failed.clear();
    m_stamps.clear();
    m_watch.clear();
    m_watching = false;
    ++m_watchEpoch;
}

void ImageCache::addImageToCache(const QImage &image, const QString &path)
{
    if (path.isEmpty())
        return;
    InfoReader reader;
    {
        QMutexLocker lock(&m_mutex);
        reader = m_infoReader;
    }
    // Outside the lock: they touch the file.
    const FileStamp stamp = stampOf(path);
    const ImageInfo info = reader(path);
    QMutexLocker lock(&m_mutex);
    storeLocked(path, image, info, stamp);
    if (!image.isNull())
        m_failed.remove(path);
}

QImage ImageCache::cachedImageForPath(const QString &path, bool *wasFound) const
{
    QMutexLocker lock(&m_mutex);
    const QImage *image = m_thumbnails.find(path);
    if (wasFound)
        *wasFound = image && !image->isNull();
    return image ? *image : QImage();
}

float ImageCache::cachedImageWidthForPath(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    const ImageInfo *info = m_infos.find(path);
    return info ? float(info->width) : 0.0f;
}

float ImageCache::cachedImageHeightForPath(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    const ImageInfo *info = m_infos.find(path);
    return info ? float(info->height) : 0.0f;
}

double ImageCache::cachedImagePPIForPath(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    const ImageInfo *info = m_infos.find(path);
    return info && info->ppi > 0 ? info->ppi : 0.0;
}

ImageInfo ImageCache::imageInfoForPath(const QString &path)
{
    InfoReader reader;
    {
        QMutexLocker lock(&m_mutex);
        if (const ImageInfo *info = m_infos.find(path))
            return *info;
        reader = m_infoReader;
    }
    if (path.isEmpty())
        return {0, 0, 72};
    const ImageInfo info = reader(path);
    QMutexLocker lock(&m_mutex);
    m_infos.insert(path, info, infoCost(path));
    return info;
}

bool ImageCache::hasThumbnailLocked(const QString &path) const
{
    const QImage *cached = m_thumbnails.peek(path);
    return cached && !cached->isNull();
}

bool ImageCache::requestThumbnail(const QString &path, const QSize &maxSize, Priority priority)
{
    if (path.isEmpty() || maxSize.isEmpty())
        return false;
    QMutexLocker lock(&m_mutex);
    if (hasThumbnailLocked(path) || m_failed.contains(path))
        return false;
    if (m_pending.contains(path)) {
        if (priority == Priority::Shown) {
            const auto ahead = std::find_if(m_aheadQueue.cbegin(), m_aheadQueue.cend(),
                                            [&path](const Job &job) { return job.path == path; });
            if (ahead != m_aheadQueue.cend()) {
                m_shownQueue.append(*ahead);
                m_aheadQueue.erase(ahead);
            }
        }
        return false;
    }
    m_pending.insert(path);
    (priority == Priority::Shown ? m_shownQueue : m_aheadQueue).append(Job{path, maxSize});
    startWorkersLocked();
    return true;
}

void ImageCache::prefetchThumbnails(const QStringList &paths, const QSize &maxSize)
{
    if (maxSize.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    const QSet<QString> wished(paths.cbegin(), paths.cend());
    // Queued jobs that stay wished for keep their place in the new order.
    QHash<QString, Job> kept;
    for (const Job &job : std::as_const(m_aheadQueue)) {
        if (wished.contains(job.path))
            kept.insert(job.path, job);
        else
            m_pending.remove(job.path);
    }
    m_aheadQueue.clear();
    QSet<QString> demoted;
    for (auto it = m_shownQueue.begin(); it != m_shownQueue.end();) {
        if (wished.contains(it->path)) {
            kept.insert(it->path, *it);
            demoted.insert(it->path);
            it = m_shownQueue.erase(it);
        } else {
            ++it;
        }
    }
    // The wishes fill half the budget at most (each counted at the largest a thumbnail
    // can be), so that what is shown stays cached beside them.
    const qint64 largest = qint64(maxSize.width()) * maxSize.height() * 4;
    qint64 room = m_thumbnails.budget() / 2;
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        const auto found = kept.constFind(path);
        const bool wanted = found != kept.cend()
                            || (!m_pending.contains(path) && !m_failed.contains(path) && !hasThumbnailLocked(path));
        if (!wanted)
            continue;
        if (room < largest) {
            // No room: a wish is dropped, but what something asked to show still comes.
            if (found != kept.cend()) {
                if (demoted.contains(path))
                    m_shownQueue.append(found.value());
                else
                    m_pending.remove(path);
                kept.erase(found);
            }
            continue;
        }
        room -= largest;
        if (found != kept.cend()) {
            m_aheadQueue.append(found.value());
            kept.erase(found); // a path listed twice is queued once
        } else {
            m_pending.insert(path);
            m_aheadQueue.append(Job{path, maxSize});
        }
    }
    startWorkersLocked();
}

QStringList ImageCache::queuedThumbnails() const
{
    QMutexLocker lock(&m_mutex);
    QStringList paths;
    for (const QList<Job> *queue : {&m_shownQueue, &m_aheadQueue})
        for (const Job &job : *queue)
            paths.append(job.path);
    return paths;
}

void ImageCache::startWorkersLocked()
{
    const qsizetype waiting = m_shownQueue.size() + m_aheadQueue.size();
    while (m_workers < m_maxThreads && m_workers - m_busy < waiting) {
        ++m_workers;
        m_pool.start([this] { work(); });
    }
}

void ImageCache::work()
{
    for (;;) {
        Job job;
        quint64 generation;
        std::shared_ptr<const std::atomic<bool>> ended;
        ThumbnailMaker maker;
        InfoReader reader;
        quint64 epoch;
        {
            QMutexLocker lock(&m_mutex);
            QList<Job> &queue = m_shownQueue.isEmpty() ? m_aheadQueue : m_shownQueue;
            if (queue.isEmpty()) {
                if (--m_workers == 0) {
                    lock.unlock();
                    // Decoding leaves freed buffers in the allocator's arenas of every
                    // thread that took part; hand them back once the queues are empty.
                    platform::releaseFreedMemory();
                }
                return;
            }
            job = queue.takeFirst();
            // Watched before it is read, so that a change made while it is read is told.
            watchLocked(job.path);
            epoch = m_watchEpoch;
            ++m_busy;
            generation = m_generation;
            ended = m_generationEnded;
            maker = m_maker;
            reader = m_infoReader;
        }
        // Taken before the file is read: a version written meanwhile is told apart later.
        const FileStamp stamp = stampOf(job.path);
        // Kept in pages of its own: evicted, it goes back to the system at once instead of
        // leaving a hole in a decoding thread's heap.
        const QImage image =
            platform::imageInOwnPages(maker(job.path, job.maxSize, [&ended] { return ended->load(); }));
        const ImageInfo info = reader(job.path);
        QMutexLocker lock(&m_mutex);
        --m_busy;
        // A renewal while this ran means the result belongs to contents now gone.
        if (generation != m_generation)
            continue;
        m_pending.remove(job.path);
        // A failure is kept only while the file stays as it was read: one that changed
        // meanwhile (put back while it was looked for) is tried again when next shown.
        if (!image.isNull())
            storeLocked(job.path, image, info, stamp);
        else if (epoch == m_watchEpoch) {
            m_failed.insert(job.path);
            storeLocked(job.path, image, info, stamp);
        }
        lock.unlock();
        platform::postToThread(this, [this, path = job.path, generation] {
            {
                QMutexLocker lock(&m_mutex);
                if (generation != m_generation)
                    return; // renewed after the result was stored: nothing to show
            }
            Q_EMIT thumbnailReady(path);
        });
    }
}

QImage ImageCache::displayThumbnail(const QString &path, bool scrollWheelPaused)
{
    bool found = false;
    const QImage cached = cachedImageForPath(path, &found);
    if (found)
        return cached;
    if (scrollWheelPaused)
        return placeholderImage();
    {
        QMutexLocker lock(&m_mutex);
        if (m_failed.contains(path))
            return unknownImage();
    }
    requestThumbnail(path);
    return placeholderImage();
}

bool ImageCache::thumbnailFailed(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    return m_failed.contains(path);
}

QString ImageCache::thumbnailColourWarning(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    const QImage *thumbnail = m_thumbnails.peek(path);
    return thumbnail ? thumbnail->text(kColourWarningKey) : QString();
}

bool ImageCache::isThumbnailPending(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    return m_pending.contains(path);
}

void ImageCache::waitForBackgroundWork()
{
    m_pool.waitForDone();
}

void ImageCache::watchLocked(const QString &path)
{
    if (!m_watch.watch(path) || m_watching)
        return;
    m_watching = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_fileCheck.isActive())
                m_fileCheck.start();
        },
        Qt::QueuedConnection);
}

void ImageCache::watchPath(const QString &path)
{
    if (path.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    watchLocked(path);
}

void ImageCache::setFileCheckInterval(int milliseconds)
{
    m_fileCheck.setInterval(std::max(1, milliseconds));
}

void ImageCache::checkFilesNow()
{
    QHash<QString, FileStamp> kept;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_watching) {
            lock.unlock();
            m_fileCheck.stop();
            return;
        }
        if (!m_watch.takeChanged())
            return;
        // Every path was forgotten with the change.
        m_watching = false;
        ++m_watchEpoch;
        m_failed.clear();
        // What was read of a file that was missing or could not be read says nothing now.
        for (const QString &path : m_infos.keys()) {
            const ImageInfo *info = m_infos.peek(path);
            if (info && (info->width <= 0 || info->height <= 0))
                m_infos.remove(path);
        }
        // The files of the thumbnails kept stay watched, so that one going away is told.
        for (const QString &path : m_thumbnails.keys()) {
            watchLocked(path);
            kept.insert(path, m_stamps.value(path));
        }
    }
    // Looked at outside the lock, so that the threads making thumbnails go on meanwhile.
    QStringList rewritten;
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        const FileStamp now = stampOf(it.key());
        // A file that went away keeps its thumbnail: put back, it is the same picture.
        if (now.size >= 0 && !(now == it.value()))
            rewritten.append(it.key());
    }
    if (!rewritten.isEmpty()) {
        QMutexLocker lock(&m_mutex);
        for (const QString &path : std::as_const(rewritten)) {
            m_thumbnails.remove(path);
            m_stamps.remove(path);
            m_infos.remove(path);
        }
    }
    Q_EMIT filesChanged();
}

} // namespace vellora::render
