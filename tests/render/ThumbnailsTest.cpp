/*
 * Checks the size and resolution read from picture files, the thumbnails made from them, and the
 * rectangles that place a thumbnail in a cell. Most tests write their own JPEG, TIFF, PNG or PDF
 * into a temporary directory, so the expected sizes follow from the numbers passed to the writer.
 * Unreadable input is part of the contract: it gives a size of 0 × 0 at 72 ppi, and a null
 * thumbnail. One test measures the memory of the whole process and depends on the order of its
 * steps.
 */
#include "render/Thumbnails.h"
#include "platform/DecodeThreads.h"
#include "support/CraftedPictures.h"
#include "support/RenderFixtures.h"
#include "support/Sanitizers.h"
#include "support/TaggedPictures.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vellora::render;
using namespace vellora::testing;

namespace {

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"); -1 when it is not there.
qint64 statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the text is read in one go and then split. From a
    // line such as "VmRSS:   1234 kB" the name is cut off, the rest trimmed, and the first word,
    // 1234, returned.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Sets the peak resident memory back to the present one.
bool resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // The file closes on return, which flushes the buffered byte, so the reset is made before the
    // caller reads the peak.
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace

TEST(Thumbnails, ImageInfoTurnsSidesAndKeepsUsableResolutions)
{
    QTemporaryDir dir;
    struct Case
    {
        int orientation;
        double dpiX, dpiY;
        double width, height, ppi;
    };
    // The pictures are stored as 400 × 300, and orientations 5 to 8 swap the sides. A resolution
    // that is missing, too low (5) or too high (2400) is dropped: one usable axis counts alone,
    // two are averaged, as in (150 + 300) / 2 = 225, and none gives 72.
    const Case cases[] = {
        {6, 300, 300, 300, 400, 300},                               // portrait stored landscape
        {8, 0, 0, 300, 400, 72},      {5, 0, 0, 300, 400, 72},      // mirrored and turned: turned all the same
        {7, 0, 0, 300, 400, 72},      {3, 0, 0, 400, 300, 72},      // upside down: same sides
        {1, 72, 2400, 400, 300, 72},                                // 2400 is not below 2400
        {1, 5, 5, 400, 300, 72},      {1, 150, 300, 400, 300, 225}, // the mean of both
    };
    int i = 0;
    for (const Case &c : cases) {
        // The index is raised here, so the failure messages below count the cases from 1: p0.jpg
        // is reported as 1.
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i++));
        ASSERT_TRUE(writeQuadrantJpeg(path, {400, 300, c.orientation, c.dpiX, c.dpiY}));
        const ImageInfo info = readImageInfo(path);
        EXPECT_EQ(info.width, c.width) << i;
        EXPECT_EQ(info.height, c.height) << i;
        EXPECT_NEAR(info.ppi, c.ppi, 0.5) << i;
    }

    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    // A file that is no picture and a file that does not exist give the same answer, so callers
    // can test for a width of 0.
    for (const QString &path : {text, dir.filePath(QStringLiteral("gone.jpg"))}) {
        const ImageInfo info = readImageInfo(path);
        EXPECT_EQ(info.width, 0);
        EXPECT_EQ(info.height, 0);
        EXPECT_EQ(info.ppi, 72);
    }

    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    ASSERT_TRUE(writeTestPdf(pdf, {QSizeF(612, 792)}));
    const ImageInfo page = readImageInfo(pdf);
    // PDF pages are measured in points, which is why their resolution is 72.
    EXPECT_EQ(page.width, 612);
    EXPECT_EQ(page.height, 792);
    EXPECT_EQ(page.ppi, 72);
}

TEST(Thumbnails, ImageInfoOfARawFileIsItsDefaultCrop)
{
    // A sensor of 80 × 60 whose raw converter shows the 72 × 54 crop, stored turned.
    QTemporaryDir dir;
    const QString written = dir.filePath(QStringLiteral("sensor.tif"));
    const QString raw = dir.filePath(QStringLiteral("sensor.dng"));
    ASSERT_TRUE(writePicture(written, {80, 60, 3, false, 240, {}}));
    // DNG is built on TIFF, so a TIFF file under the new extension can serve as the raw file.
    ASSERT_TRUE(QFile::rename(written, raw));
    ASSERT_TRUE(tagPicture(raw, {{"Exif.Image.DefaultCropSize", {"72 54"}}}));
    ImageInfo info = readImageInfo(raw);
    EXPECT_EQ(info.width, 72);
    EXPECT_EQ(info.height, 54);
    EXPECT_NEAR(info.ppi, 240, 0.5);
    // The orientation applies to the crop and not to the sensor: 72 × 54 becomes 54 × 72.
    ASSERT_TRUE(tagPicture(raw, {{"Exif.Image.Orientation", {"6"}}}));
    info = readImageInfo(raw);
    EXPECT_EQ(info.width, 54);
    EXPECT_EQ(info.height, 72);

    // A crop size of 0 is no crop.
    const QString plain = dir.filePath(QStringLiteral("plain.tif"));
    ASSERT_TRUE(writePicture(plain, {80, 60, 3, false, 0, {}}));
    // One side of 0 is enough to discard the crop, and the full 80 × 60 is reported.
    ASSERT_TRUE(tagPicture(plain, {{"Exif.Image.DefaultCropSize", {"0 54"}}}));
    info = readImageInfo(plain);
    EXPECT_EQ(info.width, 80);
    EXPECT_EQ(info.height, 60);
}

TEST(Thumbnails, AreShrunkNeverEnlargedAndNullForNonPictures)
{
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.jpg"));
    const QString small = dir.filePath(QStringLiteral("small.jpg"));
    const QString turned = dir.filePath(QStringLiteral("turned.jpg"));
    const QString pdf = dir.filePath(QStringLiteral("doc.pdf"));
    ASSERT_TRUE(writeQuadrantJpeg(big, {2000, 1500}));
    ASSERT_TRUE(writeQuadrantJpeg(small, {120, 90}));
    ASSERT_TRUE(writeQuadrantJpeg(turned, {2000, 1500, 6}));
    ASSERT_TRUE(writeTestPdf(pdf, {QSizeF(400, 200)}));

    // The longer side decides the scale: 800 / 2000 = 0.4 gives 800 × 600. The 120 × 90 picture
    // already fits and keeps its size, and the turned one is fitted after its sides are swapped.
    EXPECT_EQ(makeThumbnail(big, QSize(800, 800), false).size(), QSize(800, 600));
    EXPECT_EQ(makeThumbnail(small, QSize(800, 800), false).size(), QSize(120, 90));
    EXPECT_EQ(makeThumbnail(turned, QSize(800, 800), false).size(), QSize(600, 800));
    const QImage page = makeThumbnail(pdf, QSize(300, 300), false);
    EXPECT_EQ(page.size(), QSize(300, 150));
    EXPECT_EQ(page.pixel(150, 75), qRgb(255, 255, 255)) << "PDF pages show on paper";
    const QImage card = makeThumbnail(big, QSize(300, 300), true);
    EXPECT_EQ(card.size(), QSize(300, 231)); // 276 × 207 inside a 12-pixel margin
    // The three pixels go inwards from the corner: the grey border, the white margin, then the
    // picture, which starts 12 pixels in and is red in its top left quadrant.
    EXPECT_EQ(card.pixel(0, 0), qRgb(150, 150, 150));
    EXPECT_EQ(card.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_TRUE(isReddish(card.pixel(20, 20)));
    EXPECT_TRUE(makeThumbnail(dir.filePath(QStringLiteral("gone.jpg")), QSize(800, 800), false).isNull());
    EXPECT_TRUE(makeThumbnail(big, QSize(0, 0), false).isNull());
    EXPECT_FALSE(unknownImage().isNull());
    EXPECT_FALSE(placeholderImage().isNull());
    EXPECT_NE(unknownImage(), placeholderImage());
}

TEST(Thumbnails, APictureDeclaringTooManyPixelsIsUnknownAndOneCutShortShowsWhatItHas)
{
    QTemporaryDir dir;
    const QString declared = dir.filePath(QStringLiteral("declared.png"));
    // The header alone claims 10,000 million pixels. The size has to be refused before any buffer
    // is made for it.
    ASSERT_TRUE(writeBytes(declared, pngDeclaringSize(100000, 100000)));
    const ImageInfo info = readImageInfo(declared);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.height, 0);
    EXPECT_EQ(info.ppi, 72);
    EXPECT_TRUE(makeThumbnail(declared, QSize(800, 800), false).isNull());

    // A picture whose data ends early still tells which picture it is.
    const QString whole = dir.filePath(QStringLiteral("whole.jpg"));
    const QString cut = dir.filePath(QStringLiteral("cut.jpg"));
    ASSERT_TRUE(writeQuadrantJpeg(whole, {800, 600}));
    ASSERT_TRUE(writeCutCopy(whole, cut, QFileInfo(whole).size() * 2 / 3));
    const QImage thumbnail = makeThumbnail(cut, QSize(400, 400), false);
    ASSERT_EQ(thumbnail.size(), QSize(400, 300));
    EXPECT_TRUE(isReddish(thumbnail.pixel(50, 50)));
    // The size comes from the header, which survives the cut, so the full width is still reported.
    EXPECT_EQ(readImageInfo(cut).width, 800);

    // Asked to stop before it starts, it decodes nothing.
    EXPECT_TRUE(makeThumbnail(whole, QSize(400, 400), false, [] { return true; }).isNull());
}

TEST(Thumbnails, LargeJpegIsShrunkOnLoad)
{
    if (vellora::testing::kSanitizerAllocator)
        GTEST_SKIP() << "a sanitizer's allocator: its overhead is not the decode's";
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("camera.jpg"));
    const QString warmUp = dir.filePath(QStringLiteral("warm-up.jpg"));
    ASSERT_TRUE(writeQuadrantJpeg(big, {6000, 4000}));
    ASSERT_TRUE(writeQuadrantJpeg(warmUp, {1600, 1200}));
    // One decoding thread, so the figure does not grow with the machine's cores; its
    // buffers are made once, before the measurement.
    const vellora::platform::SingleThreadedPictureDecoding oneThread;
    ASSERT_FALSE(makeThumbnail(warmUp, QSize(800, 800), false).isNull());
    // The order matters: the warm-up comes first so that its buffers are not counted, then the
    // reset drops the peak it left behind. Without the reset, VmHWM could still hold an earlier,
    // higher value.
    if (!resetPeakMemory() || statusKb("VmHWM:") < 0)
        GTEST_SKIP() << "the system does not tell the peak memory";
    // The baseline is the resident memory, to which the peak has just been set back, so the
    // difference below is what the thumbnail added.
    const qint64 before = statusKb("VmRSS:");
    const QImage thumbnail = makeThumbnail(big, QSize(800, 800), false);
    const qint64 peak = statusKb("VmHWM:");
    EXPECT_EQ(thumbnail.size(), QSize(800, 533));
    // Decoded whole, the picture alone would take 72 MB; shrunk while it loads, the
    // decoding stays far below half of that (about 8 MB).
    EXPECT_LT(peak - before, 36 * 1024) << "kB above the memory before the thumbnail";
}

TEST(Thumbnails, FittingAndCellRectangles)
{
    EXPECT_EQ(fittedThumbnailSize(QSizeF(400, 300), QSizeF(100, 100)), QSizeF(100, 75));
    EXPECT_EQ(fittedThumbnailSize(QSizeF(300, 400), QSizeF(100, 100)), QSizeF(75, 100));
    // A side of 0 has no proportions to keep. The result is a default QSizeF, which is -1 × -1 and
    // so invalid, not 0 × 0.
    EXPECT_EQ(fittedThumbnailSize(QSizeF(0, 400), QSizeF(100, 100)), QSizeF());

    struct Case
    {
        QRectF cell;
        QSizeF image;
        bool square;
        QRectF drawn, source;
    };
    // Without square the whole image is fitted and centred: it is 75 high in a cell of 100, so it
    // starts at 20 + 25 / 2 = 32.5. With square the cell is filled and the longer side of the
    // source is cropped equally at both ends, (400 - 300) / 2 = 50.
    const Case cases[] = {
        {{10, 20, 100, 100}, {400, 300}, false, {10, 32.5, 100, 75}, {0, 0, 400, 300}},
        {{10, 20, 100, 100}, {300, 400}, false, {22.5, 20, 75, 100}, {0, 0, 300, 400}},
        {{10, 20, 100, 100}, {400, 300}, true, {10, 20, 100, 100}, {50, 0, 300, 300}},
        {{10, 20, 100, 100}, {300, 400}, true, {10, 20, 100, 100}, {0, 50, 300, 300}},
    };
    for (const Case &c : cases) {
        QRectF source;
        // This call also fills source, so it has to come before the check of source.
        EXPECT_EQ(drawingRectForThumbnail(c.cell, c.image, &source, c.square), c.drawn);
        EXPECT_EQ(source, c.source);
    }
}
