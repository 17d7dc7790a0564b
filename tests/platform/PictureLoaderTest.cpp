/*
 * Makes picture files in a temporary folder, among them broken, oversized and vanishing ones, and
 * checks what the loader says of them and the pixels it gives. The usual course is to write a
 * file, read its header with readInfo, then decode it whole into a box or, through decodeRegion,
 * in part. Many pictures have one red quarter at the top left, so where the red ends up shows
 * turning and cropping without comparing whole images. The tests of stopping hand the decode a
 * callback that counts how often it is asked, and pick the moment of the stop by that count.
 */
#include "platform/PictureLoader.h"
#include "platform/ImageProperties.h"
#include "platform/RenderTarget.h"
#include "support/CraftedPictures.h"
#include "support/RenderFixtures.h"
#include "support/Sanitizers.h"
#include "support/StderrCapture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace vellora::platform;
using namespace vellora::testing;

namespace {

enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// Where the red quarter of a quadrant picture ended up.
std::optional<Corner> redCorner(const QImage &image)
{
    // The probes sit an eighth of the size in from the edges, well away from the middle lines
    // where scaling and JPEG blur the colours. In 400 × 300 they are at x 50 and 349, y 37 and
    // 262.
    const int w = image.width(), h = image.height();
    const std::pair<Corner, QPoint> probes[] = {{TopLeft, {w / 8, h / 8}},
                                                {TopRight, {w - 1 - w / 8, h / 8}},
                                                {BottomLeft, {w / 8, h - 1 - h / 8}},
                                                {BottomRight, {w - 1 - w / 8, h - 1 - h / 8}}};
    std::optional<Corner> found;
    for (const auto &[corner, point] : probes) {
        if (isReddish(image.pixel(point))) {
            // Red in two corners is no answer, just as red in none: both give an empty optional,
            // which equals no Corner and so fails the caller's comparison.
            if (found)
                return std::nullopt;
            found = corner;
        }
    }
    return found;
}

// The two ways into a decode: the whole picture into a box, or a part of it.
enum Entry { Thumbnail, Region };

const char *entryName(Entry entry)
{
    return entry == Thumbnail ? "decode" : "decodeRegion";
}

// Decodes all `whole` pixels of the picture at `path` down to `pixels` through `entry`,
// asking `stop` as it goes.
PictureStatus statusOfStoppableDecode(Entry entry, const QString &path, QSize whole, QSize pixels,
                                      const DecodeStop &stop)
{
    // Only the status is handed back, so that both entries can be compared alike; the picture
    // itself is dropped here.
    if (entry == Thumbnail) {
        DecodeRequest request;
        request.box = pixels;
        request.stop = stop;
        return PictureLoader::decode(path, request).status();
    }
    RegionRequest request;
    // The part asked for starts at (0, 0) and is the whole picture, so this entry has the same
    // work to do as the other. `whole` must therefore be the picture's true size.
    request.sourceRect = QRect(QPoint(), whole);
    request.pixels = pixels;
    request.stop = stop;
    return PictureLoader::decodeRegion(path, request).picture.status();
}

class PictureLoaderTest : public ::testing::Test
{
protected:
    // Only joins the name to the folder; nothing is created, so it also serves for files that must
    // not exist.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        // The file is closed when this function returns, so the bytes are written out before the
        // caller uses the name. A failed opening is reported with EXPECT, because ASSERT cannot be
        // used in a function that returns a value.
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Removed with its contents when the fixture goes. GoogleTest builds a new fixture for each
    // test, so equal file names in two tests do not meet.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PictureLoaderTest, LargeJpegDecodesToTheRequestedBox)
{
    const QString jpeg = path(QStringLiteral("big.jpg"));
    ASSERT_TRUE(writeQuadrantJpeg(jpeg, {4000, 3000}));

    struct Case
    {
        PictureFit fit;
        QSize box;
        int maxSide;
        QSize expected;
    };
    // The picture is 4:3. Inside keeps that shape, so 400 × 400 gives 400 × 300; Exact and Cover
    // fill the box. With maxSide 200 the 400 × 300 result is halved to 200 × 150, and with no box
    // the natural 4000 × 3000 comes down to 1000 × 750.
    const Case cases[] = {
        {PictureFit::Inside, {400, 400}, 12000, {400, 300}},
        {PictureFit::Exact, {400, 400}, 12000, {400, 400}},
        {PictureFit::Cover, {400, 400}, 12000, {400, 400}},
        {PictureFit::Inside, {400, 400}, 200, {200, 150}}, // capped
        {PictureFit::Inside, {}, 1000, {1000, 750}},       // natural size, capped
    };
    for (const Case &c : cases) {
        DecodeRequest request;
        request.box = c.box;
        request.fit = c.fit;
        request.maxSide = c.maxSide;
        const Picture picture = PictureLoader::decode(jpeg, request);
        ASSERT_TRUE(picture.ok()) << picture.errorText().toStdString();
        EXPECT_EQ(picture.pixelSize(), c.expected) << int(c.fit) << " max " << c.maxSide;
        EXPECT_EQ(picture.image().format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(surfacePixelSize(picture.surface().get()), c.expected);
        // Holds for Cover too: it drops 1000 of the 4000 columns, and wherever they are cut, the
        // red still begins at the left edge and ends before the right probe.
        EXPECT_EQ(redCorner(picture.image()), TopLeft);
    }
}

TEST_F(PictureLoaderTest, CoverKeepsTheAnchoredPart)
{
    // 400 × 100: the left quarter of the top half is red. Cover into 100 × 100 keeps
    // a quarter of the width.
    const QString jpeg = path(QStringLiteral("wide.jpg"));
    ASSERT_TRUE(writeQuadrantJpeg(jpeg, {400, 100}));
    struct Case
    {
        Qt::Alignment anchor;
        bool redAt10, redAt90; // the kept 100 columns start at 0, 300 or 150
    };
    // The height already fits, so only columns are cut. Centred, x 10 shows column 160, which is
    // red, and x 90 shows column 240, which is not. AlignBottom has nothing to move, so the last
    // case must equal the first.
    const Case cases[] = {{Qt::AlignLeft, true, true},
                          {Qt::AlignRight, false, false},
                          {Qt::AlignCenter, true, false},
                          {Qt::AlignLeft | Qt::AlignBottom, true, true}};
    for (const Case &c : cases) {
        DecodeRequest request;
        request.box = QSize(100, 100);
        request.fit = PictureFit::Cover;
        request.anchor = c.anchor;
        const Picture picture = PictureLoader::decode(jpeg, request);
        ASSERT_TRUE(picture.ok());
        // Fatal on purpose: the pixels probed next exist only if the size is right.
        ASSERT_EQ(picture.pixelSize(), QSize(100, 100));
        EXPECT_EQ(isReddish(picture.image().pixel(10, 10)), c.redAt10) << int(c.anchor);
        EXPECT_EQ(isReddish(picture.image().pixel(90, 10)), c.redAt90) << int(c.anchor);
    }
}

TEST_F(PictureLoaderTest, ExifOrientationTurnsThePicture)
{
    // Stored 800 × 600 with red top-left; shown as the orientation says.
    struct Case
    {
        int orientation;
        QSize shown;
        Corner red;
    };
    // Orientations 5 to 8 lay the picture on its side, so width and height change places. With 6,
    // for example, the stored top left corner is shown at the top right.
    const Case cases[] = {
        {1, {800, 600}, TopLeft},  {3, {800, 600}, BottomRight}, {5, {600, 800}, TopLeft},
        {6, {600, 800}, TopRight}, {7, {600, 800}, BottomRight}, {8, {600, 800}, BottomLeft},
    };
    for (const Case &c : cases) {
        const QString jpeg = path(QStringLiteral("o%1.jpg").arg(c.orientation));
        ASSERT_TRUE(writeQuadrantJpeg(jpeg, {800, 600, c.orientation}));
        const PictureInfo info = PictureLoader::readInfo(jpeg);
        ASSERT_TRUE(info.ok());
        // The header facts keep the orientation as stored; it is shownPixelSize() that swaps the
        // sides.
        EXPECT_EQ(info.orientation, c.orientation);
        EXPECT_EQ(info.shownPixelSize(), c.shown) << c.orientation;

        DecodeRequest request;
        request.box = QSize(400, 400);
        const Picture picture = PictureLoader::decode(jpeg, request);
        ASSERT_TRUE(picture.ok());
        // The box applies to the turned picture: 600 × 800 becomes 300 × 400, not 400 × 300.
        EXPECT_EQ(picture.pixelSize(), c.shown.scaled(400, 400, Qt::KeepAspectRatio)) << c.orientation;
        EXPECT_EQ(redCorner(picture.image()), c.red) << c.orientation;
    }
}

TEST_F(PictureLoaderTest, HeaderGivesResolutionOrNothing)
{
    struct Case
    {
        double dpiX, dpiY, expectX, expectY;
    };
    // The two axes differ in the second case, so that a reader swapping them or using one for both
    // is noticed. Zeros must come back as zeros and not as an assumed resolution.
    const Case cases[] = {{300, 300, 300, 300}, {72, 2400, 72, 2400}, {0, 0, 0, 0}};
    for (const Case &c : cases) {
        const QString jpeg = path(QStringLiteral("dpi%1.jpg").arg(c.dpiX));
        ASSERT_TRUE(writeQuadrantJpeg(jpeg, {40, 30, 0, c.dpiX, c.dpiY}));
        const PictureInfo info = PictureLoader::readInfo(jpeg);
        ASSERT_TRUE(info.ok());
        EXPECT_EQ(info.pixelWidth, 40);
        // Half a dot of tolerance, as a resolution may be converted between units on its way
        // through the file and the library.
        EXPECT_NEAR(info.ppiX, c.expectX, 0.5) << c.dpiX;
        EXPECT_NEAR(info.ppiY, c.expectY, 0.5) << c.dpiY;
    }
}

TEST_F(PictureLoaderTest, BadFilesAreFailuresNotCrashes)
{
    struct Case
    {
        QString path;
        PictureStatus status;
    };
    // The 8 bytes of the PNG signature, 4 of the chunk length and 4 of its type: the file ends
    // just before the width and height. The length is given because the text holds zero bytes, at
    // which a plain C string would end.
    QByteArray truncatedPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // A path that names no file is Missing, and an empty path and a folder count as such. A file
    // that is there but cannot be understood is Unreadable, whatever its extension claims.
    const Case cases[] = {
        {path(QStringLiteral("nothing-here.jpg")), PictureStatus::Missing},
        {QString(), PictureStatus::Missing},
        {m_dir.path(), PictureStatus::Missing}, // a folder
        {writeFile(QStringLiteral("garbage.jpg"), QByteArray(5000, 'x')), PictureStatus::Unreadable},
        {writeFile(QStringLiteral("empty.png"), QByteArray()), PictureStatus::Unreadable},
        {writeFile(QStringLiteral("cut.png"), truncatedPng), PictureStatus::Unreadable},
        {writeFile(QStringLiteral("fake.pdf"), "%PDF-1.4\ngarbage"), PictureStatus::Unreadable},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PictureLoader::readInfo(c.path).status, c.status) << c.path.toStdString();
        DecodeRequest request;
        request.box = QSize(100, 100);
        const Picture picture = PictureLoader::decode(c.path, request);
        EXPECT_EQ(picture.status(), c.status) << c.path.toStdString();
        // A failure carries a message but no pixels in either form, so a caller must look at the
        // status before drawing.
        EXPECT_FALSE(picture.errorText().isEmpty());
        EXPECT_TRUE(picture.image().isNull());
        EXPECT_FALSE(picture.surface());
    }
}

TEST_F(PictureLoaderTest, HeadersDeclaringTooManyPixelsAreRefusedUndecoded)
{
    // A few bytes of file declaring billions of pixels: no reader may believe them.
    struct Case
    {
        quint32 width, height;
        bool refused;
    };
    // The limit is on the product of the sides and is inclusive: 25000 × 20000 is 500 million
    // pixels and passes, while one more row adds 25000 and is refused. The last product, a million
    // million, no longer fits in 32 bits.
    const Case cases[] = {
        {25000, 20000, false}, // exactly the budget
        {25000, 20001, true},
        {100000, 100000, true},
        {1000000, 1000000, true},
    };
    // Ties the table to the constant: if the limit changes, the test stops here instead of failing
    // in a puzzling way below.
    ASSERT_EQ(qint64(25000) * 20000, kMaxPicturePixels);
    for (const Case &c : cases) {
        const QString png = writeFile(QStringLiteral("declared-%1x%2.png").arg(c.width).arg(c.height),
                                      pngDeclaringSize(c.width, c.height));
        SCOPED_TRACE(QFileInfo(png).fileName().toStdString());
        const PictureInfo info = PictureLoader::readInfo(png);
        EXPECT_EQ(info.status, c.refused ? PictureStatus::TooLarge : PictureStatus::Ok);
        // The properties reader must draw the line at the same place as the loader.
        EXPECT_EQ(readImageProperties(png).readable, !c.refused);
        // The size that is still allowed is judged by its header alone; decoding is tried only
        // where it must be refused.
        if (!c.refused)
            continue;
        EXPECT_TRUE(info.errorText.contains(QStringLiteral("too large"))) << info.errorText.toStdString();

        DecodeRequest thumbnail;
        thumbnail.box = QSize(200, 200);
        EXPECT_EQ(PictureLoader::decode(png, thumbnail).status(), PictureStatus::TooLarge);
        RegionRequest region;
        // The part asked for is small, a million pixels, yet it is refused: the size of the whole
        // picture counts.
        region.sourceRect = QRect(0, 0, 1000, 1000);
        region.pixels = QSize(100, 100);
        EXPECT_EQ(PictureLoader::decodeRegion(png, region).picture.status(), PictureStatus::TooLarge);
    }
}

TEST_F(PictureLoaderTest, PdfPagesBeyondAnyPrintableSizeAreRefused)
{
    struct Case
    {
        double side;
        bool readable;
    };
    // A page whose side is exactly the limit can still be read.
    const Case cases[] = {{14400, true}, {kMaxPdfPageSide, true}, {1e12, false}};
    for (const Case &c : cases) {
        const QString pdf = writeFile(QStringLiteral("page-%1.pdf").arg(c.side), pdfWithPageSize(c.side, c.side));
        SCOPED_TRACE(c.side);
        const PictureInfo info = PictureLoader::readInfo(pdf);
        EXPECT_EQ(info.ok(), c.readable);
        EXPECT_EQ(readImageProperties(pdf).readable, c.readable);
        if (c.readable) {
            // One pixel stands for one point of the page. The sides are turned into int only here,
            // for pages that are readable: 1e12 would not fit.
            EXPECT_EQ(info.shownPixelSize(), QSize(int(c.side), int(c.side)));
            continue;
        }
        DecodeRequest request;
        request.box = QSize(100, 100);
        EXPECT_FALSE(PictureLoader::decode(pdf, request).ok());
    }
}

TEST_F(PictureLoaderTest, DataEndingEarlyIsKeptAsReadAndToldDamaged)
{
    // Two formats, since each has its own reader with its own way of meeting an early end.
    const QString jpeg = path(QStringLiteral("whole.jpg"));
    const QString png = path(QStringLiteral("whole.png"));
    ASSERT_TRUE(writeQuadrantJpeg(jpeg, {400, 300}));
    ASSERT_TRUE(writeTestPicture(png, 40, 30, 3));
    for (const QString &whole : {jpeg, png}) {
        const QString cut = path(QStringLiteral("cut-") + QFileInfo(whole).fileName());
        // Two thirds of the bytes keep the header and part of the pixel data.
        ASSERT_TRUE(writeCutCopy(whole, cut, QFileInfo(whole).size() * 2 / 3));
        SCOPED_TRACE(cut.toStdString());
        // The header is whole: the facts read as usual.
        EXPECT_TRUE(PictureLoader::readInfo(cut).ok());

        // A drawn picture keeps what can be read, as a thumbnail does, and says it is
        // damaged; asked to refuse damage, it fails.
        RegionRequest region;
        // The size is taken from the whole file, so the two decodes are asked for exactly the same
        // part.
        region.sourceRect = QRect(QPoint(0, 0), PictureLoader::readInfo(whole).shownPixelSize());
        region.pixels = QSize(40, 30);
        const RegionPicture wholeRegion = PictureLoader::decodeRegion(whole, region);
        EXPECT_TRUE(wholeRegion.picture.ok());
        EXPECT_FALSE(wholeRegion.picture.damaged());
        const RegionPicture drawn = PictureLoader::decodeRegion(cut, region);
        EXPECT_TRUE(drawn.picture.ok());
        // A damaged picture is ok() and has an error text at the same time. Callers that care must
        // ask damaged() as well, since ok() alone does not tell.
        EXPECT_TRUE(drawn.picture.damaged());
        EXPECT_EQ(drawn.picture.pixelSize(), QSize(40, 30));
        EXPECT_FALSE(drawn.picture.errorText().isEmpty());
        // The same request with only this changed, so the failure comes from the refusal and not
        // from the part asked for.
        region.refuseDamaged = true;
        EXPECT_EQ(PictureLoader::decodeRegion(cut, region).picture.status(), PictureStatus::Failed);

        DecodeRequest request;
        request.box = QSize(40, 40);
        EXPECT_TRUE(PictureLoader::decode(cut, request).ok()) << "what was decoded is kept";
        // Stays set for the last decode below, which shows that the strict request does not turn
        // down a whole file.
        request.refuseTruncated = true;
        EXPECT_EQ(PictureLoader::decode(cut, request).status(), PictureStatus::Failed);
        EXPECT_TRUE(PictureLoader::decode(whole, request).ok());
    }
}

TEST_F(PictureLoaderTest, AStopRequestEndsADecodeUnderWay)
{
    // 144 megapixels of black: a second of decoding, made at once.
    const QString png = writeFile(QStringLiteral("black.png"), blackPng(12000, 12000));
    ASSERT_TRUE(PictureLoader::readInfo(png).ok());

    for (const Entry entry : {Thumbnail, Region}) {
        SCOPED_TRACE(entryName(entry));
        std::mutex mutex;
        std::condition_variable changed;
        // `asked` and `ended` are touched only under the mutex. `stop` is atomic because the
        // decode reads it outside the lock.
        int asked = 0;
        bool ended = false;
        std::atomic<bool> stop{false};
        const DecodeStop askedToStop = [&] {
            {
                std::lock_guard lock(mutex);
                ++asked;
            }
            changed.notify_all();
            return stop.load();
        };
        // Another thread asks for the stop once the decode has asked more than once
        // (the first time is before it starts), that is, while it runs.
        std::thread stopper([&] {
            std::unique_lock lock(mutex);
            // Without `ended`, a decode that asks fewer than twice would leave this thread waiting
            // and the join below hanging. So the test fails on the status instead.
            changed.wait(lock, [&] { return asked >= 2 || ended; });
            stop = true;
        });

        // Runs on the test's own thread until the stop is seen. Were the picture small, it could
        // be finished before the other thread had set `stop`, and the status would be Ok.
        const PictureStatus status =
            statusOfStoppableDecode(entry, png, QSize(12000, 12000), QSize(400, 400), askedToStop);
        {
            std::lock_guard lock(mutex);
            // Set under the lock, so that the change cannot fall between the other thread's look
            // at the condition and its going to sleep, where the wake-up would be lost.
            ended = true;
        }
        changed.notify_all();
        // The thread uses this turn's local variables by reference, so it must end before they go;
        // destroying an unjoined std::thread would also end the program.
        stopper.join();
        EXPECT_EQ(status, PictureStatus::Stopped);
    }

    // Asked before it starts, nothing is decoded at all.
    DecodeRequest request;
    request.box = QSize(40, 40);
    request.stop = [] { return true; };
    EXPECT_EQ(PictureLoader::decode(png, request).status(), PictureStatus::Stopped);
}

TEST_F(PictureLoaderTest, AStopIsSeenBetweenReadsOfTheFileNotOnlyBetweenStripsOfTheResult)
{
    // A whole picture for a result of one strip: between strips there is no moment to
    // see a stop, while the file takes many reads.
    const QString jpeg = path(QStringLiteral("large.jpg"));
    ASSERT_TRUE(writeQuadrantJpeg(jpeg, {4000, 4000}));
    // A smaller file might be taken in with too few reads for the question to be asked often
    // enough.
    ASSERT_GT(QFileInfo(jpeg).size(), 64 << 10);

    for (const Entry entry : {Thumbnail, Region}) {
        SCOPED_TRACE(entryName(entry));
        // Asked a few times, the stop is there: well before the file has been read.
        std::atomic<int> asked{0};
        // Says no three times and yes from the fourth question on. If fewer are asked, the decode
        // runs to its end and the status below is wrong. The count is atomic, so it holds
        // whichever thread asks.
        const DecodeStop stopAfterAFewQuestions = [&asked] { return ++asked > 3; };
        const PictureStatus status =
            statusOfStoppableDecode(entry, jpeg, QSize(4000, 4000), QSize(16, 16), stopAfterAFewQuestions);
        EXPECT_EQ(status, PictureStatus::Stopped);
    }
}

TEST_F(PictureLoaderTest, AStoppedReadIsNoReadErrorWhileACutFileStillSaysSo)
{
    // libvips takes a refused read for a read error and a cut file, and says so. The
    // stop comes once the pixels are being read (a read is asked for every 4 KB, 16384
    // blocks of this picture; a strip of the small result needs many).
    const QByteArray large = greyJpeg(8000, 8000);
    const QString jpeg = writeFile(QStringLiteral("grey.jpg"), large);
    for (const Entry entry : {Thumbnail, Region}) {
        SCOPED_TRACE(entryName(entry));
        std::atomic<int> asked{0};
        // Twenty refusals to stop, then a stop from the 21st question on, so that it falls amid
        // the reading and not before it.
        const DecodeStop stopAfterAFewQuestions = [&asked] { return ++asked > 20; };
        StderrCapture capture;
        // Without a working capture the text would be empty anyway, and the check below would
        // prove nothing.
        ASSERT_TRUE(capture.active());
        const PictureStatus status =
            statusOfStoppableDecode(entry, jpeg, QSize(8000, 8000), QSize(16, 16), stopAfterAFewQuestions);
        const QString printed = capture.text();
        EXPECT_EQ(status, PictureStatus::Stopped);
        EXPECT_TRUE(printed.isEmpty()) << qPrintable(printed);
    }

    // The counterpart of the loop above: half the file is really gone, so the message must appear.
    // It also shows that the capture does catch what the library prints.
    const QString cut = writeFile(QStringLiteral("cut.jpg"), large.left(large.size() / 2));
    StderrCapture capture;
    DecodeRequest request;
    request.box = QSize(16, 16);
    // A stop that is set but says no: having one must not silence the real end of the file.
    request.stop = [] { return false; };
    EXPECT_TRUE(PictureLoader::decode(cut, request).ok());
    const QString printed = capture.text();
    EXPECT_TRUE(printed.contains(QStringLiteral("Premature end of JPEG file"))) << qPrintable(printed);
}

TEST_F(PictureLoaderTest, APictureDeletedAfterItsSizeWasReadFailsAndLeavesNothingBehind)
{
    // The stop is first asked once the size is known: the file goes right then, as when
    // a picture is deleted while a panel decodes it.
    for (const Entry entry : {Thumbnail, Region}) {
        SCOPED_TRACE(entryName(entry));
        const QString jpeg = path(QStringLiteral("going.jpg"));
        // Written anew for each entry, because the turn before has deleted it.
        ASSERT_TRUE(writeQuadrantJpeg(jpeg, {400, 300}));
        // Answers no, so the decode goes on and has to find out for itself that the file is gone.
        // When asked again, the removal fails without effect.
        const DecodeStop deleteTheFile = [&jpeg] {
            QFile::remove(jpeg);
            return false;
        };
        Picture picture;
        if (entry == Thumbnail) {
            DecodeRequest request;
            request.box = QSize(40, 40);
            request.fit = PictureFit::Cover;
            request.stop = deleteTheFile;
            picture = PictureLoader::decode(jpeg, request);
        } else {
            RegionRequest request;
            request.sourceRect = QRect(0, 0, 400, 300);
            request.pixels = QSize(40, 30);
            request.stop = deleteTheFile;
            picture = PictureLoader::decodeRegion(jpeg, request).picture;
        }
        // Failed and not Missing, for the file was still there when its size was read.
        EXPECT_EQ(picture.status(), PictureStatus::Failed);
        EXPECT_FALSE(picture.errorText().isEmpty());
        // Asked inside the loop, so that a leak shows under the entry that caused it.
        EXPECT_FALSE(leaksFound());
    }
}

TEST_F(PictureLoaderTest, BracketsInFileNamesAreNotLoadOptions)
{
    // libvips reads options in brackets at the end of a file name. Taken as one, shrink=8 would
    // make the 400 columns 50, and the width below would give it away.
    const QString jpeg = path(QStringLiteral("holiday[shrink=8].jpg"));
    ASSERT_TRUE(writeQuadrantJpeg(jpeg, {400, 300}));
    EXPECT_EQ(PictureLoader::readInfo(jpeg).pixelWidth, 400);
    DecodeRequest request;
    request.box = QSize(200, 200);
    EXPECT_EQ(PictureLoader::decode(jpeg, request).pixelSize(), QSize(200, 150));
}

TEST_F(PictureLoaderTest, ColourModelsAndTransparencyComeOutAsSrgb)
{
    const QString cmyk = path(QStringLiteral("cmyk.jpg"));
    const QString rgba = path(QStringLiteral("alpha.png"));
    const QString deep = path(QStringLiteral("deep.tif"));
    ASSERT_TRUE(writeTestPicture(cmyk, 200, 100, 3, true));
    ASSERT_TRUE(writeTestPicture(rgba, 200, 100, 4));
    ASSERT_TRUE(writeTestPicture(deep, 200, 100, 3));

    DecodeRequest request;
    request.box = QSize(100, 100);
    // This only asks for JPEG bytes; whether a picture gets them depends on its being opaque, as
    // the checks below show.
    request.jpegQuality = 85;

    // CMYK is converted, not passed through (cairo would show it inverted).
    const Picture fromCmyk = PictureLoader::decode(cmyk, request);
    ASSERT_TRUE(fromCmyk.ok()) << fromCmyk.errorText().toStdString();
    EXPECT_EQ(redCorner(fromCmyk.image()), TopLeft);
    EXPECT_FALSE(fromCmyk.jpegData().isEmpty());

    // Transparency stays unless flattened; only opaque pictures get JPEG bytes.
    const Picture kept = PictureLoader::decode(rgba, request);
    ASSERT_TRUE(kept.ok());
    EXPECT_TRUE(PictureLoader::readInfo(rgba).hasAlpha);
    EXPECT_TRUE(kept.jpegData().isEmpty());
    // The result is 100 × 50, so (80, 40) lies in its bottom right quarter.
    EXPECT_EQ(qAlpha(kept.image().pixel(80, 40)), 128);
    // The image is premultiplied: full blue at alpha 128 is stored as about 128. It has to be
    // divided out before the colour is judged.
    EXPECT_TRUE(isBluish(qUnpremultiply(kept.image().pixel(80, 40))));

    request.flattenOnWhite = true;
    const Picture flat = PictureLoader::decode(rgba, request);
    ASSERT_TRUE(flat.ok());
    EXPECT_FALSE(flat.jpegData().isEmpty());
    const QRgb onWhite = flat.image().pixel(80, 40);
    EXPECT_EQ(qAlpha(onWhite), 255);
    // Alpha 128 lets 127 of 255 parts of the white through: red becomes 127 and blue 128 + 127 =
    // 255. Over black, red would be 0.
    EXPECT_NEAR(qRed(onWhite), 127, 3) << "half blue over white, not over black";
    EXPECT_NEAR(qBlue(onWhite), 255, 3);

    const Picture fromTiff = PictureLoader::decode(deep, request);
    ASSERT_TRUE(fromTiff.ok());
    EXPECT_EQ(redCorner(fromTiff.image()), TopLeft);
}

// A decode of a JPEG in several scans keeps all its coefficients (2 bytes a sample of
// each plane) however small the result; kinds that cannot shrink on load are read whole;
// the others stream through.
TEST_F(PictureLoaderTest, TheHeaderTellsTheMemoryADecodeWorksIn)
{
    // 1,080,000 pixels; the expected figures are bytes for each of them. Those that come out as 0
    // do not grow with the picture.
    constexpr qint64 kPixels = 1200 * 900;
    struct Case
    {
        const char *name;
        std::function<bool(const QString &)> write;
        qint64 bytes;
    };
    const Case cases[] = {
        {"scans.jpg",
         [](const QString &p) {
             // Three full planes at 2 bytes a sample make 6 bytes a pixel, 6,480,000 in all.
             return writeScanJpeg(p, {1200, 900, true, true, 3, 0});
         },
         kPixels * 6},
        {"quartered.jpg",
         [](const QString &p) {
             // Two of the planes have a quarter of the samples: 1 + 1/4 + 1/4 = 1.5 samples a
             // pixel, at 2 bytes each 3.
             return writeScanJpeg(p, {1200, 900, true, false, 3, 0});
         },
         kPixels * 3},
        {"grey.jpg",
         [](const QString &p) {
             return writeScanJpeg(p, {1200, 900, true, true, 1, 0});
         },
         kPixels * 2},
        {"cmyk.jpg",
         [](const QString &p) {
             // Four full planes of 2 bytes a sample make 8 bytes a pixel.
             return writeScanJpeg(p, {1200, 900, true, true, 4, 0});
         },
         kPixels * 8},
        {"base.jpg",
         [](const QString &p) {
             return writeScanJpeg(p, {1200, 900, false, true, 3, 0});
         },
         0},
        {"big.jpg",
         [](const QString &p) {
             // Four times the pixels of base.jpg and still 0: a JPEG in one scan is not held
             // whole, whatever its size.
             return writeScanJpeg(p, {2400, 1800, false, false, 3, 0});
         },
         0},
        {"alpha.png", [](const QString &p) { return writeTestPicture(p, 1200, 900, 4); }, kPixels * 16},
        {"plain.png", [](const QString &p) { return writeTestPicture(p, 1200, 900, 3); }, kPixels * 3},
        {"page.pdf", [](const QString &p) { return writeTestPdf(p, {QSizeF(600, 800)}); }, 0},
    };
    for (const Case &c : cases) {
        const QString file = path(QString::fromLatin1(c.name));
        ASSERT_TRUE(c.write(file)) << c.name;
        // Compared exactly, not as an estimate: a change in how the loader works out the figure
        // must be matched in the table.
        EXPECT_EQ(PictureLoader::readInfo(file).decodeWorkingBytes, c.bytes) << c.name;
    }
}

TEST_F(PictureLoaderTest, PdfPicturesAreRasterisedFromTheirFirstPage)
{
    const QString pdf = path(QStringLiteral("art.pdf"));
    // The second page has another size, so that reading the wrong page, or all of them, would show
    // in the facts below. The drawing callback paints the same red rectangle on each page.
    ASSERT_TRUE(writeTestPdf(pdf, {QSizeF(300, 150), QSizeF(100, 100)}, [](cairo_t *cr, int) {
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 0, 0, 75, 37.5);
        cairo_fill(cr);
    }));
    const PictureInfo info = PictureLoader::readInfo(pdf);
    ASSERT_TRUE(info.ok());
    EXPECT_TRUE(info.isPdf);
    EXPECT_EQ(info.pdfPageSize, QSizeF(300, 150));
    // At 72 pixels an inch, one pixel is one point.
    EXPECT_EQ(info.ppiX, 72);

    DecodeRequest request;
    request.box = QSize(600, 600);
    request.jpegQuality = 80;
    const Picture bare = PictureLoader::decode(pdf, request);
    ASSERT_TRUE(bare.ok());
    // The page is enlarged by two to fill the width of the box. The red, 75 × 37.5 points, then
    // covers 150 × 75 pixels: (20, 20) is inside it and (500, 250) far outside.
    EXPECT_EQ(bare.pixelSize(), QSize(600, 300));
    EXPECT_TRUE(isReddish(bare.image().pixel(20, 20)));
    EXPECT_EQ(qAlpha(bare.image().pixel(500, 250)), 0) << "no paper: the rest is transparent";
    EXPECT_TRUE(bare.jpegData().isEmpty());

    // Paper makes the page opaque, which is what lets the JPEG bytes be made for the same request
    // that gave none before.
    request.pdfPaper = true;
    const Picture onPaper = PictureLoader::decode(pdf, request);
    ASSERT_TRUE(onPaper.ok());
    EXPECT_EQ(onPaper.image().pixel(500, 250), qRgb(255, 255, 255));
    EXPECT_FALSE(onPaper.jpegData().isEmpty());
}

TEST(JpegQuality, FactorsMapOntoOneToHundred)
{
    // The lowest quality is 1, so a factor of 0 gives 1 and not 0, and factors out of range go to
    // the nearer end. NAN needs its own care: it fails every comparison, and turning it into an
    // int is undefined.
    const std::pair<double, int> cases[] = {{0.0, 1},   {0.5, 50}, {0.75, 75}, {0.8, 80}, {0.9, 90},
                                            {1.0, 100}, {-3.0, 1}, {7.0, 100}, {NAN, 1}};
    for (const auto &[factor, quality] : cases)
        EXPECT_EQ(jpegQualityForFactor(factor), quality) << factor;
}
