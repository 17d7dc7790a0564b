// Large cached images keep their pixels in pages of their own, which go back to the
// system with the image's last copy.
#include "platform/MappedImage.h"

#include <QColor>
#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

using vellora::platform::imageInOwnPages;

TEST(MappedImage, LargeImagesLiveInPagesOfTheirOwnThatGoBackWithTheLastCopy)
{
    QImage big(600, 400, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    big.setDevicePixelRatio(2);

    QImage mapped = imageInOwnPages(big);
    ASSERT_NE(mapped.constBits(), big.constBits());
    EXPECT_EQ(mapped, big);
    EXPECT_EQ(mapped.devicePixelRatio(), 2);
    void *pixels = const_cast<uchar *>(mapped.constBits());
    const auto pageSize = uintptr_t(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pixels) % pageSize, 0u) << "not in a heap";

    // Still mapped while any copy lives; unmapped with the last one.
    QImage copy = mapped;
    mapped = QImage();
    EXPECT_EQ(msync(pixels, pageSize, MS_ASYNC), 0);
    copy = QImage();
    errno = 0;
    EXPECT_EQ(msync(pixels, pageSize, MS_ASYNC), -1);
    EXPECT_EQ(errno, ENOMEM);

    // Small images stay as they are.
    QImage small(20, 20, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::blue);
    EXPECT_EQ(imageInOwnPages(small).cacheKey(), small.cacheKey());
    EXPECT_TRUE(imageInOwnPages(QImage()).isNull());
}
