#pragma once

#include "platform/PathChangeWatch.h"
#include "render/LruCache.h"
#include "render/Thumbnails.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

namespace vellora::render {

// The image information cache of the picture list: per file path, a thumbnail and
// the picture's shown pixel size and resolution. Thumbnails and information are kept
// in two caches, each bounded in bytes and evicting the least recently used entries;
// a path whose entry was evicted reads as not yet known.
//
// Thumbnails are made on the cache's own threads, in two queues: those something shows
// now first, in the order asked, then those wished for ahead (the preview's next and
// previous pages), in the order of the last wish list. A thumbnail shown now never waits
// behind one wished for ahead, except for one already being made. The thumbnails
// wished for ahead fill half the budget at most, so they never push out what is shown.
// A made thumbnail keeps its pixels in pages of its own, and the threads hand what their
// decoding freed back to the system whenever the queues run empty, so the memory stays
// flat in the number of pictures seen.
//
// The files behind what is kept are watched: when one of them changes on disk (a file
// put back after it was moved away, one moved away, one rewritten), the memo of failed
// thumbnails and the information read as unknown are forgotten, thumbnails made of
// another version of their file are dropped with their information, and filesChanged()
// tells the views to look again: a picture that comes back shows without reopening, and
// one rewritten shows as it is now.
//
// Thread contract: every function may be called from any thread (one lock guards
// the caches and the queues). thumbnailReady() and filesChanged() are emitted on the
// thread the cache lives in (the main thread), so the preview never decodes a picture
// itself.
class ImageCache : public QObject
{
    Q_OBJECT

public:
    // About 85 thumbnails of 800 × 600: a page of 6 × 5 pictures shown, the next one
    // and most of the previous one, within the program's memory goal.
    static constexpr qint64 kDefaultThumbnailBudget = qint64(160) << 20;
    static constexpr qint64 kDefaultInfoBudget = qint64(4) << 20;
    static constexpr int kListThumbnailSize = 800;

    using InfoReader = std::function<ImageInfo(const QString &path)>;
    // Makes one thumbnail (makeThumbnail by default); `stop` answers true once the
    // result is no longer wanted.
    using ThumbnailMaker =
        std::function<QImage(const QString &path, const QSize &maxSize, const std::function<bool()> &stop)>;

    enum class Priority {
        Ahead, // wished for ahead of need: made when nothing shown waits
        Shown, // shown now (or about to be): made first
    };

    explicit ImageCache(QObject *parent = nullptr);
    // Stops the thumbnails under way and waits for them to end; their results are dropped.
    ~ImageCache() override;

    void setThumbnailByteBudget(qint64 bytes);
    void setInfoByteBudget(qint64 bytes);
    qint64 thumbnailBytes() const;
    qint64 infoBytes() const;
    // Replaces the header reader (for kinds it cannot read, such as raw camera files).
    void setInfoReader(InfoReader reader);
    // Replaces the thumbnail maker (tests); empty: makeThumbnail again. Jobs started
    // before keep the maker they started with.
    void setThumbnailMaker(ThumbnailMaker maker);
    // How many thumbnails are made side by side (at least 1).
    void setMaxThreadCount(int threads);
    int maxThreadCount() const;

    // Empties both caches. Thumbnails still under way for the old contents are stopped
    // and dropped.
    void createNewImageCache();
    // Reads the file's information (header only) and stores it with the image, which
    // may be null, replacing what the path had. Nothing for an empty path.
    void addImageToCache(const QImage &image, const QString &path);
    // The cached image; `wasFound` is true only when the path has one.
    QImage cachedImageForPath(const QString &path, bool *wasFound = nullptr) const;
    // Cached shown size; 0 when unknown.
    float cachedImageWidthForPath(const QString &path) const;
    float cachedImageHeightForPath(const QString &path) const;
    // Cached resolution when above 0, else 0.
    double cachedImagePPIForPath(const QString &path) const;
    // The cached information, or the header read now (no decoding) and cached.
    ImageInfo imageInfoForPath(const QString &path);

    // Queues a thumbnail of at most `maxSize` to be made in the background unless the
    // path has one, one is queued or under way, or making one failed since the last
    // renewal. True when it was queued. A thumbnail queued ahead and now asked for as
    // shown moves to the shown queue's end.
    bool requestThumbnail(const QString &path, const QSize &maxSize = QSize(kListThumbnailSize, kListThumbnailSize),
                          Priority priority = Priority::Shown);
    // The thumbnails wished for ahead, most wanted first; replaces the last wish list.
    // Those of the last list no longer wished for are dropped unless under way; those
    // queued as shown that are wished for now wait behind everything shown (a page
    // turned away from); the others are queued ahead in this order.
    void prefetchThumbnails(const QStringList &paths,
                            const QSize &maxSize = QSize(kListThumbnailSize, kListThumbnailSize));
    // The paths queued and not yet started, in the order they will be started.
    QStringList queuedThumbnails() const;
    // The image a list cell shows now: the cached thumbnail; while the list scrolls,
    // the placeholder; after a failed attempt, the unknown-file image; otherwise the
    // placeholder while a thumbnail is requested (thumbnailReady() follows).
    QImage displayThumbnail(const QString &path, bool scrollWheelPaused);
    bool isThumbnailPending(const QString &path) const;
    // True when making the path's thumbnail failed: the file is not a picture this
    // program can read (the stand-in with the question mark shows instead).
    bool thumbnailFailed(const QString &path) const;
    // Why the path's cached thumbnail is drawn without the colour profile its file
    // embeds (see makeThumbnail); empty when it is drawn in its own colours or not made.
    QString thumbnailColourWarning(const QString &path) const;
    // Blocks until no thumbnail is being made (shutdown and tests).
    void waitForBackgroundWork();

    // Watches a path that something shows as missing, so that filesChanged() tells when
    // a file appears there. Paths whose thumbnails are made or fail are watched anyway.
    void watchPath(const QString &path);
    // How often the watched files are looked at; the first look follows the first watch.
    void setFileCheckInterval(int milliseconds);
    // Looks at once whether a watched file changed (emitting filesChanged() when one did).
    void checkFilesNow();

    // The stand-ins and cell geometry, for callers that hold only the cache.
    static QImage quickLookImageForPath(const QString &path, const QSize &size, bool withBorder)
    {
        return makeThumbnail(path, size, withBorder);
    }

Q_SIGNALS:
    // A background thumbnail finished for `path`, made or failed.
    void thumbnailReady(const QString &path);
    // A watched file changed on disk: what shows files of the list looks at them again
    // (their state, thumbnails and information).
    void filesChanged();

private:
    struct Job
    {
        QString path;
        QSize maxSize;
    };

    // What tells one version of a file from another: a thumbnail made of one version is
    // dropped when the file is found to be another.
    struct FileStamp
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;    // -1: no file
        qint64 modified = 0; // nanoseconds; the change time is left out, as a move sets it
        bool operator==(const FileStamp &) const = default;
    };
    static FileStamp stampOf(const QString &path);

    static ThumbnailMaker defaultThumbnailMaker();
    static qint64 infoCost(const QString &path);
    void storeLocked(const QString &path, const QImage &image, const ImageInfo &info, const FileStamp &stamp);
    bool hasThumbnailLocked(const QString &path) const;
    // Starts workers while jobs wait and threads are free. Under the lock.
    void startWorkersLocked();
    // One worker: makes queued thumbnails, shown first, until none is left.
    void work();
    // Under the lock; starts the checks on the cache's thread when none run.
    void watchLocked(const QString &path);

    mutable QMutex m_mutex;
    mutable LruCache<QString, QImage> m_thumbnails;
    mutable LruCache<QString, ImageInfo> m_infos;
    QList<Job> m_shownQueue;
    QList<Job> m_aheadQueue;
    QSet<QString> m_pending; // queued or under way
    QSet<QString> m_failed;
    // The version of the file each thumbnail was made of (those of evicted thumbnails
    // are let go of as more are stored).
    QHash<QString, FileStamp> m_stamps;
    int m_workers = 0; // workers started and not yet ended
    int m_busy = 0;    // workers making a thumbnail
    int m_maxThreads = 1;
    quint64 m_generation = 0;
    // Raised when the generation ends: its thumbnails under way stop decoding.
    std::shared_ptr<std::atomic<bool>> m_generationEnded = std::make_shared<std::atomic<bool>>(false);
    InfoReader m_infoReader;
    ThumbnailMaker m_maker;
    platform::PathChangeWatch m_watch; // under the lock
    bool m_watching = false;           // under the lock: paths are watched, checks run
    quint64 m_watchEpoch = 0;          // under the lock: changes seen since the start
    QTimer m_fileCheck;                // the cache's thread only
    QThreadPool m_pool;
};

} // namespace vellora::render
