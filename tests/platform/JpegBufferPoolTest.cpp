// The JPEG decoder's large buffers come from a pool that keeps them for the next decode.
#include "platform/JpegBufferPool.h"
#include "platform/PictureLoader.h"
#include "support/RenderFixtures.h"

#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace vellora::platform;
using vellora::testing::ScanJpegShape;
using vellora::testing::writeScanJpeg;

namespace {

// The pool and its counters are shared by the whole process, so every test starts by giving back
// what earlier decodes left behind.
class JpegBuffers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        releaseKeptJpegBuffers();
    }

    QString write(const QString &name, const ScanJpegShape &shape)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(writeScanJpeg(path, shape)) << name.toStdString();
        return path;
    }

    // A failed decode is reported here, but its image is still returned, so a caller that compares
    // pictures has to check for a null one itself.
    static QImage decoded(const QString &path)
    {
        DecodeRequest request;
        request.box = QSize(300, 300);
        const Picture picture = PictureLoader::decode(path, request);
        EXPECT_TRUE(picture.ok()) << picture.errorText().toStdString();
        return picture.image();
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST(JpegBufferPool, LibjpegAsksThePoolForItsLargeBuffers)
{
    // RTLD_NOLOAD gives a handle only if the library is already in the process. Nothing is loaded
    // just for the test, and a null result means that JPEG is read by something else.
    void *libjpeg = dlopen("libjpeg.so.62", RTLD_NOW | RTLD_NOLOAD);
    if (!libjpeg)
        GTEST_SKIP() << "libvips reads JPEG through another library";
    for (const char *name : {"jpeg_get_large", "jpeg_free_large"}) {
        // RTLD_DEFAULT finds the definition that comes first in the global search order. If it is
        // the one inside libjpeg, the pool's functions have not taken its place.
        void *bound = dlsym(RTLD_DEFAULT, name);
        EXPECT_NE(bound, nullptr) << name;
        EXPECT_NE(bound, dlsym(libjpeg, name)) << name << " binds to libjpeg's own";
    }
    // dlopen counted one more use of the library even without loading it, and this gives that use
    // back.
    dlclose(libjpeg);
}

TEST_F(JpegBuffers, ADecodeInSeveralScansReusesWhatTheLastOneFreed)
{
    const QString path = write(QStringLiteral("scans.jpg"), {});
    releaseKeptJpegBuffers(); // what writing it kept
    // The counters run on for the whole process, so the checks compare snapshots and do not expect
    // absolute numbers.
    const JpegBufferStats before = jpegBufferStats();
    decoded(path);
    const JpegBufferStats first = jpegBufferStats();
    EXPECT_GT(first.maps, before.maps) << "its coefficients are large buffers";
    EXPECT_GT(first.keptBytes, 0);
    // Mapped bytes cover buffers in use and buffers kept, so equal numbers mean that the decoder
    // gave everything back.
    EXPECT_EQ(first.mappedBytes, first.keptBytes) << "nothing in use after the decode";

    decoded(path);
    const JpegBufferStats second = jpegBufferStats();
    EXPECT_EQ(second.maps, first.maps) << "nothing mapped anew";
    EXPECT_GT(second.reuses, first.reuses);
    EXPECT_EQ(second.mappedBytes, first.mappedBytes);

    releaseKeptJpegBuffers();
    EXPECT_EQ(jpegBufferStats().keptBytes, 0);
    EXPECT_EQ(jpegBufferStats().mappedBytes, 0);
}

// Kept buffers hold what the last decode left in them: the decoder must not rely on
// fresh (zeroed) memory.
TEST_F(JpegBuffers, ReusedBuffersDecodeTheSamePixels)
{
    struct Case
    {
        const char *name;
        ScanJpegShape shape;
    };
    const Case cases[] = {{"full colour", {1200, 900, true, true, 3, 0}},
                          {"quartered colour", {1200, 900, true, false, 3, 0}},
                          {"grey", {1200, 900, true, true, 1, 0}},
                          {"CMYK", {1200, 900, true, true, 4, 0}},
                          {"one scan", {1200, 900, false, true, 3, 0}}};
    for (const Case &c : cases) {
        releaseKeptJpegBuffers();
        ScanJpegShape other = c.shape;
        // Same size and layout but different content: the buffers this picture leaves behind fit
        // the next decode and hold the wrong data for it.
        other.ripplePhase = 5;
        const QString path = write(QStringLiteral("a.jpg"), c.shape);
        const QString dirty = write(QStringLiteral("b.jpg"), other);
        releaseKeptJpegBuffers(); // the first decode gets fresh memory
        const QImage fresh = decoded(path);
        decoded(dirty);
        // Without proof that the next decode took a kept buffer, equal pixels would say nothing
        // about reuse.
        const qint64 reusesBefore = jpegBufferStats().reuses;
        const QImage reused = decoded(path);
        if (c.shape.progressive) {
            EXPECT_GT(jpegBufferStats().reuses, reusesBefore) << c.name;
        }
        // Two failed decodes would both give null images, which compare equal, so this check must
        // come before the comparison.
        ASSERT_FALSE(fresh.isNull()) << c.name;
        EXPECT_EQ(fresh, reused) << c.name;
    }
}

TEST_F(JpegBuffers, AKeepLimitBoundsWhatIsKept)
{
    const QString path = write(QStringLiteral("scans.jpg"), {});
    {
        // The limit holds for as long as this object lives. The inner block ends it, and the
        // decode after the block runs without it.
        const JpegBufferKeepLimit none(0);
        decoded(path);
        EXPECT_EQ(jpegBufferStats().keptBytes, 0);
        EXPECT_EQ(jpegBufferStats().mappedBytes, 0);
    }
    decoded(path);
    EXPECT_GT(jpegBufferStats().keptBytes, 0) << "kept again once the limit is gone";
}
