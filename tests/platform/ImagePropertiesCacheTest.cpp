// A picture's metadata is read once while the file stays the same, and again as soon as
// it changes; the cache keeps to its budget and serves several threads.
#include "platform/ImagePropertiesCache.h"
#include "support/TaggedPictures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

using vellora::platform::ImageProperties;
using vellora::platform::ImagePropertiesCache;
using vellora::platform::readImageProperties;
using vellora::testing::tagPicture;
using vellora::testing::writePicture;

namespace {

// Each test gets a fresh fixture object, so the directory and the read counter start anew and no
// test sees another's files. The directory and its pictures go when the fixture is destroyed.
class ImagePropertiesCacheTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes pictures to a
    // directory that could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Calling this again with the same name overwrites the picture and returns the same path; the
    // "written again" case compares that path with the first one.
    QString picture(const QString &name, const char *city)
    {
        const QString path = dir.filePath(name);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // method has to return a path.
        EXPECT_TRUE(writePicture(path));
        EXPECT_TRUE(tagPicture(path, {{"Iptc.Application2.City", {city}}}));
        return path;
    }

    // A cache that counts the files it reads.
    ImagePropertiesCache::Reader countingReader()
    {
        // The reader captures the fixture, so it must not outlive it. The caches are locals of the
        // test bodies and are gone before the fixture is.
        return [this](const QString &path) {
            ++reads;
            return readImageProperties(path);
        };
    }

    QTemporaryDir dir;
    // Atomic because ServesSeveralThreads lets four threads call the reader at once.
    std::atomic<int> reads{0};
};

// Sets the file's modification time `seconds` into the past, keeping its bytes.
bool backdate(const QString &path, int seconds)
{
    struct stat info
    {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // utimensat takes the access time first and the modification time second; passing the old
    // access time back changes only the latter.
    timespec times[2] = {info.st_atim, info.st_mtim};
    times[1].tv_sec -= seconds;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

TEST_F(ImagePropertiesCacheTest, ReadAgainOnlyWhenTheFileChanged)
{
    const QString file = picture(QStringLiteral("p.jpg"), "Oslo");
    const QString other = picture(QStringLiteral("other.jpg"), "Rome");
    ImagePropertiesCache cache(ImagePropertiesCache::kDefaultByteBudget, countingReader());
    ASSERT_EQ(cache.properties(file).iptc.city, QStringLiteral("Oslo"));
    ASSERT_EQ(reads, 1);

    struct Case
    {
        const char *change;
        std::function<bool()> apply;
        int reads;    // files read by the next lookup
        QString city; // what it then gives
    };
    // The rows run in order on one cache, each from the state the last one left. Writing must come
    // before the file becomes read-only, while replacing it needs rights on the directory only.
    const Case cases[] = {
        {"nothing", [] { return true; }, 0, QStringLiteral("Oslo")},
        {"written again", [&] { return picture(QStringLiteral("p.jpg"), "Lisboa") == file; }, 1,
         QStringLiteral("Lisboa")},
        {"same bytes, older modification time", [&] { return backdate(file, 3600); }, 1, QStringLiteral("Lisboa")},
        {"rights changed", [&] { return QFile::setPermissions(file, QFileDevice::ReadOwner); }, 1,
         QStringLiteral("Lisboa")},
        {"replaced by another file", [&] { return QFile::remove(file) && QFile::rename(other, file); }, 1,
         QStringLiteral("Rome")},
        {"nothing again", [] { return true; }, 0, QStringLiteral("Rome")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_TRUE(c.apply());
        // The counter runs on across the rows, so each row checks the difference.
        const int before = reads;
        EXPECT_EQ(cache.properties(file).iptc.city, c.city);
        EXPECT_EQ(reads - before, c.reads);
    }
    EXPECT_EQ(cache.count(), 1) << "one entry per path";

    // A file that is not there is asked for each time and never kept.
    QFile::remove(file);
    // The count of 0 below also shows that the entry kept while the file existed is gone.
    const int before = reads;
    EXPECT_FALSE(cache.properties(file).readable);
    EXPECT_FALSE(cache.properties(file).readable);
    EXPECT_EQ(reads - before, 2);
    EXPECT_EQ(cache.count(), 0);
    EXPECT_FALSE(cache.properties(QString()).readable);
}

TEST_F(ImagePropertiesCacheTest, KeepsToItsBudgetDroppingTheLeastRecentlyUsed)
{
    QStringList files;
    for (int i = 0; i < 5; ++i)
        files << picture(QStringLiteral("%1.jpg").arg(i), "Oslo");
    // The five paths have the same length and the pictures the same tags, so one entry's cost
    // stands for all and the budget holds three.
    const qint64 entry = ImagePropertiesCache::costOf(files[0], readImageProperties(files[0]));
    ImagePropertiesCache cache(entry * 3, countingReader());

    for (int i = 0; i < 3; ++i)
        cache.properties(files[i]);
    // Lookups 0, 1, 2, 0 leave the order 1, 2, 0 from oldest to newest, so adding 3 and then 4
    // leaves 0, 3 and 4.
    cache.properties(files[0]); // now the most recent
    cache.properties(files[3]); // drops 1, the least recent
    cache.properties(files[4]); // drops 2
    EXPECT_EQ(cache.count(), 3);
    EXPECT_LE(cache.cost(), entry * 3);

    // Checking the kept files first matters: looking up 1 reads it in and pushes another entry
    // out.
    reads = 0;
    for (const int kept : {0, 3, 4})
        EXPECT_TRUE(cache.properties(files[kept]).readable);
    EXPECT_EQ(reads, 0);
    cache.properties(files[1]);
    EXPECT_EQ(reads, 1) << "dropped, so read again";

    // With no budget nothing is kept, and every lookup still answers.
    ImagePropertiesCache none(0, countingReader());
    reads = 0;
    EXPECT_EQ(none.properties(files[0]).iptc.city, QStringLiteral("Oslo"));
    EXPECT_EQ(none.properties(files[0]).iptc.city, QStringLiteral("Oslo"));
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(none.count(), 0);
}

TEST_F(ImagePropertiesCacheTest, ServesSeveralThreads)
{
    const QStringList files{picture(QStringLiteral("a.jpg"), "Oslo"), picture(QStringLiteral("b.jpg"), "Rome"),
                            picture(QStringLiteral("c.jpg"), "Lima")};
    const QStringList cities{QStringLiteral("Oslo"), QStringLiteral("Rome"), QStringLiteral("Lima")};
    ImagePropertiesCache cache(ImagePropertiesCache::kDefaultByteBudget, countingReader());
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 60; ++i) {
                // Thread t starts at file t % 3, so threads 0 and 3 ask for the files in the same
                // order and can race for the same one.
                const int k = (i + t) % 3;
                if (cache.properties(files[k]).iptc.city != cities[k])
                    ++wrong;
            }
        });
    // The threads use locals by reference, so they must end before the results are read and before
    // the test returns.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    // That allows 12 reads for 240 lookups; two threads missing the same file together may both
    // read it.
    EXPECT_LE(reads, 3 * 4) << "each file read at most once per thread that raced for it";
    EXPECT_EQ(cache.count(), 3);
}
