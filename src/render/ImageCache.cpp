#include "render/ImageCache.h"

#include "platform/ThreadHandOff.h"

#include <QMutexLocker>
#include <QThread>
#include <algorithm>

namespace vellora::render {

ImageCache::ImageCache(QObject *parent)
    : QObject(parent), m_thumbnails(kDefaultThumbnailBudget), m_infos(kDefaultInfoBudget), m_infoReader(&readImageInfo)
{
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
}

ImageCache::~ImageCache()
{
    {
        QMutexLocker lock(&m_mutex);
        ++m_generation;
        *m_generationEnded = true;
    }
    m_pool.clear();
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

qint64 ImageCache::infoCost(const QString &path)
{
    // The entry, the key's characters and the bookkeeping around them.
    return qint64(sizeof(ImageInfo)) + qint64(path.size()) * 2 + 64;
}

void ImageCache::storeLocked(const QString &path, const QImage &image, const ImageInfo &info)
{
    m_infos.insert(path, info, infoCost(path));
    if (image.isNull())
        m_thumbnails.remove(path);
    else
        m_thumbnails.insert(path, image, image.sizeInBytes());
}

void ImageCache::createNewImageCache()
{
    QMutexLocker lock(&m_mutex);
    ++m_generation;
    *m_generationEnded = true;
    m_generationEnded = std::make_shared<std::atomic<bool>>(false);
    m_thumbnails.clear();
    m_infos.clear();
    m_pending.clear();
    m_failed.clear();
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
    const ImageInfo info = reader(path); // outside the lock: it touches the file
    QMutexLocker lock(&m_mutex);
    storeLocked(path, image, info);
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

bool ImageCache::requestThumbnail(const QString &path, const QSize &maxSize)
{
    if (path.isEmpty() || maxSize.isEmpty())
        return false;
    quint64 generation;
    std::shared_ptr<const std::atomic<bool>> ended;
    InfoReader reader;
    {
        QMutexLocker lock(&m_mutex);
        const QImage *cached = m_thumbnails.peek(path);
        if ((cached && !cached->isNull()) || m_pending.contains(path) || m_failed.contains(path))
            return false;
        m_pending.insert(path);
        generation = m_generation;
        ended = m_generationEnded;
        reader = m_infoReader;
    }
    m_pool.start([this, path, maxSize, generation, ended, reader] {
        const QImage image = makeThumbnail(path, maxSize, false, [&ended] { return ended->load(); });
        const ImageInfo info = reader(path);
        {
            QMutexLocker lock(&m_mutex);
            // A renewal while this ran means the result belongs to contents now gone.
            if (generation != m_generation)
                return;
            m_pending.remove(path);
            if (image.isNull())
                m_failed.insert(path);
            storeLocked(path, image, info);
        }
        platform::postToThread(this, [this, path, generation] {
            {
                QMutexLocker lock(&m_mutex);
                if (generation != m_generation)
                    return; // renewed after the result was stored: nothing to show
            }
            Q_EMIT thumbnailReady(path);
        });
    });
    return true;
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

bool ImageCache::isThumbnailPending(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    return m_pending.contains(path);
}

void ImageCache::waitForBackgroundWork()
{
    m_pool.waitForDone();
}

} // namespace vellora::render
