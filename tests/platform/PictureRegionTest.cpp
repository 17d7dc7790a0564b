// Decoding one part of a picture at a size of its own.
#include "platform/PictureLoader.h"
#include "support/RenderFixtures.h"

#include <QTemporaryDir>
#include <cairo.h>
#include <gtest/gtest.h>

using namespace vellora::platform;
using namespace vellora::testing;

namespace {

// Share of the picture's pixels (probed on a grid) that pass `test`.
double share(const QImage &image, bool (*test)(QRgb))
{
    // The probes start one pixel in and stop one pixel short of the far edge, so blended border
    // pixels don't count. A 75 × 100 image gives 25 columns (x = 1, 4 … 73) and 33 rows, 825
    // probes in all.
    int hits = 0, all = 0;
    for (int y = 1; y < image.height() - 1; y += 3)
        for (int x = 1; x < image.width() - 1; x += 3, ++all)
            hits += test(image.pixel(x, y)) ? 1 : 0;
    // An image no more than two pixels wide or high has no probes. It gets 0 instead of 0 / 0,
    // which fails the callers' "greater than 0.97" checks.
    return all ? double(hits) / all : 0;
}

} // namespace

// The requested parts are in coordinates of the picture as shown, 600 × 800, not as stored. The
// second part ends at y = 800, which the stored 600 rows don't have, so the turn has to be taken
// into account before the part is cut out.
TEST(PictureRegion, PartsOfATurnedPictureAtTheirOwnSize)
{
    QTemporaryDir dir;
    // Stored 800 × 600 with red top-left; orientation 6 shows it 600 × 800, red top-right.
    const QString jpeg = dir.filePath(QStringLiteral("turned.jpg"));
    ASSERT_TRUE(writeQuadrantJpeg(jpeg, {800, 600, 6}));
    struct Case
    {
        QRect part;
        QSize pixels;
        bool red;
    };
    // The cases shrink by 2 (300 to 150), by 4 (300 to 75) and not at all. Each part lies within
    // one colour quadrant, so a wrongly placed or unturned cut shows up as the wrong colour.
    const Case cases[] = {
        {{300, 0, 300, 400}, {150, 200}, true},
        {{0, 400, 300, 400}, {75, 100}, false},
        {{320, 20, 260, 360}, {260, 360}, true}, // no resampling
    };
    for (const Case &c : cases) {
        RegionRequest request;
        request.sourceRect = c.part;
        request.pixels = c.pixels;
        request.jpegQuality = 80;
        const RegionPicture region = PictureLoader::decodeRegion(jpeg, request);
        ASSERT_TRUE(region.picture.ok()) << region.picture.errorText().toStdString();
        const QSize got = region.picture.pixelSize();
        EXPECT_NEAR(got.width(), c.pixels.width(), 1);
        EXPECT_NEAR(got.height(), c.pixels.height(), 1);
        EXPECT_GT(share(region.picture.image(), c.red ? isReddish : isBluish), 0.97);
        // The covered part is the request, give or take one resampled pixel.
        const double px = double(c.part.width()) / c.pixels.width();
        EXPECT_NEAR(region.coveredRect.left(), c.part.left(), px);
        EXPECT_NEAR(region.coveredRect.top(), c.part.top(), px);
        // QRect::right() is x + width - 1, so the far edges are added up by hand: 300 + 300 = 600,
        // not 599.
        EXPECT_NEAR(region.coveredRect.right(), c.part.x() + c.part.width(), px);
        EXPECT_NEAR(region.coveredRect.bottom(), c.part.y() + c.part.height(), px);
        EXPECT_FALSE(region.picture.jpegData().isEmpty()) << "an opaque picture carries its JPEG bytes";
    }
}

TEST(PictureRegion, TransparencyAndPdfPagesStayLossless)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("clear.png"));
    ASSERT_TRUE(writeTestPicture(png, 200, 100, 4));
    RegionRequest request;
    request.sourceRect = QRect(0, 0, 200, 100);
    request.pixels = QSize(100, 50);
    request.jpegQuality = 80;
    RegionPicture region = PictureLoader::decodeRegion(png, request);
    ASSERT_TRUE(region.picture.ok());
    EXPECT_TRUE(region.picture.jpegData().isEmpty());
    // Pixel (75, 40) of the halved picture comes from around (150, 80) of the 200 × 100 original.
    EXPECT_LT(qAlpha(region.picture.image().pixel(75, 40)), 200) << "transparency kept";

    // A PDF page mapped onto a space of 1000 × 500: its right half, red, at 250 × 250.
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    ASSERT_TRUE(writeTestPdf(pdf, {QSizeF(100, 50)}, [](cairo_t *cr, int) {
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 50, 0, 50, 50);
        cairo_fill(cr);
    }));
    // The request is reused, so a JPEG quality of 80 is still set and the missing JPEG bytes
    // checked below can't come from a quality of 0. The page is 100 × 50 points, so ten units of
    // this space make one point and x = 500 is the page's middle, where the red begins.
    request.sourceSize = QSize(1000, 500);
    request.sourceRect = QRect(500, 0, 500, 500);
    request.pixels = QSize(250, 250);
    region = PictureLoader::decodeRegion(pdf, request);
    ASSERT_TRUE(region.picture.ok());
    EXPECT_EQ(region.picture.pixelSize(), QSize(250, 250));
    EXPECT_EQ(region.coveredRect, QRectF(500, 0, 500, 500));
    EXPECT_GT(share(region.picture.image(), isReddish), 0.97);
    EXPECT_TRUE(region.picture.jpegData().isEmpty());
}

TEST(PictureRegion, BadRequestsAndFilesAreFailures)
{
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("p.jpg"));
    ASSERT_TRUE(writeQuadrantJpeg(jpeg, {400, 300}));
    struct Case
    {
        QString path;
        QRect part;
        QSize pixels;
        PictureStatus status;
    };
    // In order: a part starting at x = 500 in a picture 400 wide, an empty part, an empty output
    // size, an output 100000 pixels wide, and a path with no file. Only the last reports Missing,
    // so callers can tell a lost file from a request that can't be met.
    const Case cases[] = {
        {jpeg, {500, 0, 100, 100}, {10, 10}, PictureStatus::Failed}, // outside the picture
        {jpeg, {0, 0, 0, 100}, {10, 10}, PictureStatus::Failed},
        {jpeg, {0, 0, 100, 100}, {0, 10}, PictureStatus::Failed},
        {jpeg, {0, 0, 100, 100}, {100000, 10}, PictureStatus::Failed},
        {dir.filePath(QStringLiteral("gone.jpg")), {0, 0, 10, 10}, {10, 10}, PictureStatus::Missing},
    };
    for (const Case &c : cases) {
        RegionRequest request;
        request.sourceRect = c.part;
        request.pixels = c.pixels;
        const RegionPicture region = PictureLoader::decodeRegion(c.path, request);
        EXPECT_EQ(region.picture.status(), c.status) << c.part.x() << " " << c.pixels.width();
        EXPECT_FALSE(region.picture.surface());
    }
}
