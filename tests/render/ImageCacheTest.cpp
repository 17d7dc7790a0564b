#include "render/ImageCache.h"
#include "support/RenderFixtures.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using namespace vellora::render;
using namespace vellora::testing;

namespace {

QImage imageOfBytes(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::green);
    return image;
}

bool waitUntil(const std::function<bool()> &done, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class ImageCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_photo = m_dir.filePath(QStringLiteral("photo.jpg"));
        ASSERT_TRUE(writeQuadrantJpeg(m_photo, {1600, 1200, 6, 300, 300}));
        m_garbage = m_dir.filePath(QStringLiteral("broken.jpg"));
        QFile file(m_garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2000, 'z'));
    }
    QTemporaryDir m_dir;
    QString m_photo;
    QString m_garbage;
};

} // namespace

TEST_F(ImageCacheTest, ThumbnailsEvictLeastRecentlyUsedByBytes)
{
    // Each 50 × 50 image costs 10,000 bytes.
    struct Case
    {
        const char *name;
        qint64 budget;
        QStringList inserts; // "?x" looks x up instead
        QStringList remaining;
    };
    const Case cases[] = {
        {"all fit",
         30000,
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"oldest goes",
         25000,
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
         {QStringLiteral("b"), QStringLiteral("c")}},
        {"looked-up survives",
         25000,
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("?a"), QStringLiteral("c")},
         {QStringLiteral("a"), QStringLiteral("c")}},
        {"too small for one", 5000, {QStringLiteral("a")}, {}},
    };
    for (const Case &c : cases) {
        ImageCache cache;
        cache.setThumbnailByteBudget(c.budget);
        for (const QString &step : c.inserts) {
            if (step.startsWith(u'?'))
                cache.cachedImageForPath(m_dir.filePath(step.mid(1)));
            else
                cache.addImageToCache(imageOfBytes(50), m_dir.filePath(step));
        }
        QStringList remaining;
        for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            bool found = false;
            cache.cachedImageForPath(m_dir.filePath(name), &found);
            if (found)
                remaining << name;
        }
        EXPECT_EQ(remaining, c.remaining) << c.name;
        EXPECT_EQ(cache.thumbnailBytes(), 10000 * c.remaining.size()) << c.name;
    }
}

TEST_F(ImageCacheTest, InformationOutlivesEvictedThumbnailsAndHasItsOwnBudget)
{
    ImageCache cache;
    cache.setThumbnailByteBudget(0);
    cache.addImageToCache(imageOfBytes(50), m_photo);
    bool found = true;
    EXPECT_TRUE(cache.cachedImageForPath(m_photo, &found).isNull());
    EXPECT_FALSE(found);
    EXPECT_EQ(cache.cachedImageWidthForPath(m_photo), 1200.0f) << "orientation 6 turns it";
    EXPECT_EQ(cache.cachedImageHeightForPath(m_photo), 1600.0f);
    EXPECT_NEAR(cache.cachedImagePPIForPath(m_photo), 300, 0.5);

    // The information budget holds about one entry: the older path is forgotten.
    const QString other = m_dir.filePath(QStringLiteral("other.jpg"));
    ASSERT_TRUE(writeQuadrantJpeg(other, {40, 30}));
    cache.setInfoByteBudget(cache.infoBytes() + 10);
    cache.addImageToCache(QImage(), other);
    EXPECT_EQ(cache.cachedImageWidthForPath(other), 40.0f);
    EXPECT_EQ(cache.cachedImageWidthForPath(m_photo), 0.0f);
    EXPECT_EQ(cache.cachedImagePPIForPath(m_photo), 0.0);
}

TEST_F(ImageCacheTest, EntriesFollowTheCacheRules)
{
    ImageCache cache;
    bool found = true;
    EXPECT_TRUE(cache.cachedImageForPath(m_photo, &found).isNull());
    EXPECT_FALSE(found);
    EXPECT_EQ(cache.cachedImagePPIForPath(QStringLiteral("/never/cached.jpg")), 0.0);

    cache.addImageToCache(imageOfBytes(10), m_photo);
    cache.cachedImageForPath(m_photo, &found);
    EXPECT_TRUE(found);
    // A null image replaces the entry: the information stays, the image is gone.
    cache.addImageToCache(QImage(), m_photo);
    cache.cachedImageForPath(m_photo, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(cache.cachedImageWidthForPath(m_photo), 1200.0f);

    cache.addImageToCache(imageOfBytes(10), QString()); // ignored
    cache.addImageToCache(QImage(), m_garbage);
    EXPECT_EQ(cache.cachedImageWidthForPath(m_garbage), 0.0f);
    EXPECT_EQ(cache.cachedImagePPIForPath(m_garbage), 72.0);

    cache.createNewImageCache();
    EXPECT_EQ(cache.cachedImageWidthForPath(m_photo), 0.0f);
    EXPECT_EQ(cache.thumbnailBytes() + cache.infoBytes(), 0);

    // imageInfoForPath reads the header once and keeps it.
    const ImageInfo info = cache.imageInfoForPath(m_photo);
    EXPECT_EQ(info.width, 1200);
    EXPECT_EQ(cache.cachedImageHeightForPath(m_photo), 1600.0f);
}

TEST_F(ImageCacheTest, PluggedReaderAnswersForKindsTheLoaderCannotRead)
{
    ImageCache cache;
    cache.setInfoReader([](const QString &) { return ImageInfo{6000, 4000, 240}; });
    cache.addImageToCache(QImage(), m_garbage);
    EXPECT_EQ(cache.cachedImageWidthForPath(m_garbage), 6000.0f);
    EXPECT_EQ(cache.cachedImagePPIForPath(m_garbage), 240.0);
}

TEST_F(ImageCacheTest, ThumbnailsArriveInTheBackground)
{
    ImageCache cache;
    QStringList ready;
    QObject::connect(&cache, &ImageCache::thumbnailReady, [&](const QString &path) { ready << path; });

    // Nothing cached yet: the placeholder now, the thumbnail later.
    EXPECT_EQ(cache.displayThumbnail(m_photo, false), placeholderImage());
    EXPECT_FALSE(cache.requestThumbnail(m_photo)) << "already under way";
    EXPECT_EQ(cache.displayThumbnail(m_garbage, true), placeholderImage()) << "scrolling asks nothing";
    EXPECT_FALSE(cache.isThumbnailPending(m_garbage));
    EXPECT_TRUE(cache.requestThumbnail(m_garbage));

    ASSERT_TRUE(waitUntil([&] { return ready.size() == 2; }));
    EXPECT_TRUE(ready.contains(m_photo));
    bool found = false;
    const QImage thumbnail = cache.cachedImageForPath(m_photo, &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(thumbnail.size(), QSize(600, 800));
    EXPECT_EQ(cache.displayThumbnail(m_photo, false), thumbnail);
    EXPECT_EQ(cache.cachedImageWidthForPath(m_photo), 1200.0f);
    EXPECT_FALSE(cache.requestThumbnail(m_photo)) << "already cached";

    // A failed file shows the unknown image and is not asked for again.
    EXPECT_EQ(cache.displayThumbnail(m_garbage, false), unknownImage());
    EXPECT_FALSE(cache.requestThumbnail(m_garbage));
    EXPECT_EQ(cache.cachedImageWidthForPath(m_garbage), 0.0f);

    // A renewal forgets failures too.
    cache.createNewImageCache();
    EXPECT_TRUE(cache.requestThumbnail(m_garbage));
    cache.waitForBackgroundWork();
}

TEST_F(ImageCacheTest, RenewalDropsThumbnailsStillUnderWay)
{
    std::vector<QString> paths;
    for (int i = 0; i < 6; ++i) {
        paths.push_back(m_dir.filePath(QStringLiteral("p%1.jpg").arg(i)));
        ASSERT_TRUE(writeQuadrantJpeg(paths.back(), {1200, 900}));
    }
    ImageCache cache;
    int signals = 0;
    QObject::connect(&cache, &ImageCache::thumbnailReady, [&] { ++signals; });
    for (const QString &path : paths)
        cache.requestThumbnail(path);
    cache.createNewImageCache(); // a document switch while thumbnails are made
    cache.waitForBackgroundWork();
    QCoreApplication::processEvents();

    for (const QString &path : paths) {
        bool found = true;
        cache.cachedImageForPath(path, &found);
        EXPECT_FALSE(found);
        EXPECT_FALSE(cache.isThumbnailPending(path));
    }
    EXPECT_EQ(cache.thumbnailBytes(), 0);
    EXPECT_EQ(signals, 0);

    // Requests after the renewal work as usual.
    EXPECT_TRUE(cache.requestThumbnail(paths[0]));
    ASSERT_TRUE(waitUntil([&] { return signals == 1; }));
}

// A failed thumbnail is not the last word: once its file changes (put back, rewritten)
// the failure and the unknown size are forgotten and the watchers told, also when the
// change comes while the failing thumbnail is still being made.
TEST_F(ImageCacheTest, AFileThatComesBackIsTriedAgain)
{
    const QString away = m_dir.filePath(QStringLiteral("away.jpg"));
    ASSERT_TRUE(QFile::rename(m_photo, away));
    ImageCache cache;
    int changes = 0;
    QObject::connect(&cache, &ImageCache::filesChanged, [&] { ++changes; });

    // Failed before the file came back.
    ASSERT_TRUE(cache.requestThumbnail(m_photo));
    cache.waitForBackgroundWork();
    ASSERT_TRUE(cache.thumbnailFailed(m_photo));
    EXPECT_EQ(cache.imageInfoForPath(m_photo).width, 0);
    cache.checkFilesNow();
    EXPECT_EQ(changes, 0); // nothing changed yet
    ASSERT_TRUE(QFile::rename(away, m_photo));
    cache.checkFilesNow();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(cache.thumbnailFailed(m_photo));
    EXPECT_EQ(cache.imageInfoForPath(m_photo).width, readImageInfo(m_photo).width);
    EXPECT_GT(readImageInfo(m_photo).width, 0);
    ASSERT_TRUE(cache.requestThumbnail(m_photo));
    cache.waitForBackgroundWork();
    bool found = false;
    cache.cachedImageForPath(m_photo, &found);
    EXPECT_TRUE(found);

    // Failing while the file comes back: the maker reads nothing, then the file is put back
    // and seen before the failure is stored.
    cache.createNewImageCache();
    ASSERT_TRUE(QFile::rename(m_photo, away));
    std::mutex mutex;
    std::condition_variable wake;
    bool started = false, release = false;
    cache.setThumbnailMaker([&](const QString &, const QSize &, const std::function<bool()> &) {
        std::unique_lock lock(mutex);
        started = true;
        wake.notify_all();
        wake.wait(lock, [&] { return release; });
        return QImage();
    });
    ASSERT_TRUE(cache.requestThumbnail(m_photo));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(wake.wait_for(lock, std::chrono::seconds(20), [&] { return started; }));
    }
    ASSERT_TRUE(QFile::rename(away, m_photo));
    cache.checkFilesNow();
    EXPECT_EQ(changes, 2);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    wake.notify_all();
    cache.waitForBackgroundWork();
    EXPECT_FALSE(cache.thumbnailFailed(m_photo));
    cache.setThumbnailMaker({});
    EXPECT_TRUE(cache.requestThumbnail(m_photo));
    cache.waitForBackgroundWork();
    cache.cachedImageForPath(m_photo, &found);
    EXPECT_TRUE(found);
}

// A file rewritten with another picture: its thumbnail and size go once the change is
// seen, while a file only moved away and back keeps them.
TEST_F(ImageCacheTest, ARewrittenFileLosesItsThumbnailAndAMovedOneKeepsIt)
{
    ImageCache cache;
    int changes = 0;
    QObject::connect(&cache, &ImageCache::filesChanged, [&] { ++changes; });
    ASSERT_TRUE(cache.requestThumbnail(m_photo));
    cache.waitForBackgroundWork();
    bool found = false;
    const QImage before = cache.cachedImageForPath(m_photo, &found);
    ASSERT_TRUE(found);
    const double widthBefore = cache.imageInfoForPath(m_photo).width;

    const QString away = m_dir.filePath(QStringLiteral("away.jpg"));
    ASSERT_TRUE(QFile::rename(m_photo, away));
    ASSERT_TRUE(QFile::rename(away, m_photo));
    cache.checkFilesNow();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cache.cachedImageForPath(m_photo, &found).cacheKey(), before.cacheKey());
    EXPECT_TRUE(found);

    ASSERT_TRUE(writeQuadrantJpeg(m_photo, {300, 500}));
    cache.checkFilesNow();
    EXPECT_EQ(changes, 2);
    cache.cachedImageForPath(m_photo, &found);
    EXPECT_FALSE(found);
    EXPECT_NE(cache.imageInfoForPath(m_photo).width, widthBefore);
    EXPECT_EQ(cache.imageInfoForPath(m_photo).width, readImageInfo(m_photo).width);
    ASSERT_TRUE(cache.requestThumbnail(m_photo));
    cache.waitForBackgroundWork();
    EXPECT_NE(cache.cachedImageForPath(m_photo, &found).size(), before.size());
}

TEST_F(ImageCacheTest, DestroyingTheCacheWaitsForItsJobs)
{
    auto cache = std::make_unique<ImageCache>();
    int signals = 0;
    QObject::connect(cache.get(), &ImageCache::thumbnailReady, [&] { ++signals; });
    EXPECT_TRUE(cache->requestThumbnail(m_photo));
    EXPECT_TRUE(cache->requestThumbnail(m_garbage));
    cache.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(signals, 0);
}

namespace {

// A thumbnail maker that records what it makes, in order, and holds the first job until
// released, so that the queues can be looked at and rearranged behind it.
class HeldMaker
{
public:
    ImageCache::ThumbnailMaker maker(QSize made = QSize(4, 4))
    {
        return [this, made](const QString &path, const QSize &, const std::function<bool()> &) {
            std::unique_lock lock(m_mutex);
            m_made << path;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
            QImage image(made, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::red);
            return image;
        };
    }
    bool waitForFirst()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return !m_made.isEmpty(); });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    QStringList made()
    {
        std::lock_guard lock(m_mutex);
        return m_made;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_made;
    bool m_released = false;
};

QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *name : list)
        result << QStringLiteral("/pictures/%1.jpg").arg(QLatin1String(name));
    return result;
}

} // namespace

TEST(ImageCacheQueues, ShownThumbnailsAreMadeBeforeThoseWishedForAhead)
{
    HeldMaker held;
    ImageCache cache;
    cache.setInfoReader([](const QString &) { return ImageInfo{40, 30, 72}; });
    cache.setThumbnailMaker(held.maker());
    cache.setMaxThreadCount(1);
    const auto path = [](const char *name) { return names({name}).first(); };

    ASSERT_TRUE(cache.requestThumbnail(path("first")));
    ASSERT_TRUE(held.waitForFirst()); // the one thread is busy with it from now on

    // The next page and the previous one are wished for; then the shown page asks.
    cache.prefetchThumbnails(names({"next1", "next2", "prev1"}));
    EXPECT_TRUE(cache.requestThumbnail(path("shown1")));
    EXPECT_TRUE(cache.requestThumbnail(path("shown2")));
    EXPECT_EQ(cache.queuedThumbnails(), names({"shown1", "shown2", "next1", "next2", "prev1"}));

    // A turn: the page left (shown2) is wished for now and waits behind what is shown; what
    // is no longer wished for is dropped; a wished thumbnail asked for as shown moves up.
    cache.prefetchThumbnails(names({"next2", "later", "shown2", "later"}));
    EXPECT_EQ(cache.queuedThumbnails(), names({"shown1", "next2", "later", "shown2"}));
    EXPECT_FALSE(cache.isThumbnailPending(path("next1")));
    EXPECT_FALSE(cache.requestThumbnail(path("later"))) << "queued already";
    EXPECT_EQ(cache.queuedThumbnails(), names({"shown1", "later", "next2", "shown2"}));
    EXPECT_FALSE(cache.requestThumbnail(path("next2"), QSize(800, 800), ImageCache::Priority::Ahead))
        << "asked for ahead again, it keeps its place";

    held.release();
    cache.waitForBackgroundWork();
    EXPECT_EQ(held.made(), names({"first", "shown1", "later", "next2", "shown2"}));
    // A dropped wish was not a failure: it can be asked for again.
    EXPECT_TRUE(cache.requestThumbnail(path("next1")));
    cache.waitForBackgroundWork();
}

TEST(ImageCacheQueues, WishesAheadLeaveRoomForWhatIsShown)
{
    // Thumbnails of 10 × 10 cost 400 bytes; the budget holds six.
    HeldMaker held;
    ImageCache cache;
    cache.setInfoReader([](const QString &) { return ImageInfo{40, 30, 72}; });
    cache.setThumbnailMaker(held.maker(QSize(10, 10)));
    cache.setMaxThreadCount(1);
    cache.setThumbnailByteBudget(6 * 400);
    const QSize size(10, 10);

    ASSERT_TRUE(cache.requestThumbnail(names({"shown1"}).first(), size));
    ASSERT_TRUE(held.waitForFirst());
    ASSERT_TRUE(cache.requestThumbnail(names({"shown2"}).first(), size));
    // Half the budget at most is wished for: three of the ten.
    cache.prefetchThumbnails(names({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}), size);
    EXPECT_EQ(cache.queuedThumbnails(), names({"shown2", "a", "b", "c"}));
    held.release();
    cache.waitForBackgroundWork();

    for (const QString &path : names({"shown1", "shown2", "a", "b", "c"})) {
        bool found = false;
        cache.cachedImageForPath(path, &found);
        EXPECT_TRUE(found) << path.toStdString();
    }
    EXPECT_LE(cache.thumbnailBytes(), 6 * 400);
    // Those made count no more: the next three are wished for.
    cache.prefetchThumbnails(names({"a", "b", "c", "d", "e", "f", "g"}), size);
    cache.waitForBackgroundWork();
    EXPECT_EQ(held.made(), names({"shown1", "shown2", "a", "b", "c", "d", "e", "f"}));
}
