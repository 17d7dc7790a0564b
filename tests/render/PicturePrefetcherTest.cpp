// Pictures decoded ahead on a pool come back by ticket, whatever finishes first.
#include "render/PicturePrefetcher.h"
#include "platform/PictureLoader.h"
#include "support/CraftedPictures.h"
#include "support/RenderFixtures.h"

#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace vellora::render;
namespace model = vellora::model;

namespace {

FrameDrawingSettings settings()
{
    FrameDrawingSettings s;
    s.frame.fittingType = PictureFittingType::ScaleToFit;
    s.dpi = 150;
    return s;
}

FrameCell cellFor(const QString &path, double width)
{
    FrameCell c;
    c.filePath = path;
    c.frame = QRectF(0, 0, width, width);
    return c;
}

class Prefetcher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (int i = 0; i < 3; ++i) {
            paths << dir.filePath(QStringLiteral("p%1.jpg").arg(i));
            vellora::testing::JpegSpec sample;
            sample.width = 800 + 200 * i;
            sample.height = 600;
            ASSERT_TRUE(vellora::testing::writeQuadrantJpeg(paths.last(), sample));
        }
        // Two stored in several scans, which hold memory while they decode.
        for (int i = 0; i < 2; ++i) {
            paths << dir.filePath(QStringLiteral("scans%1.jpg").arg(i));
            ASSERT_TRUE(vellora::testing::writeScanJpeg(paths.last(), {900, 700, true, i == 0, 3, i}));
        }
        // A mix of pictures of several sizes, empty cells and a missing file.
        for (int i = 0; i < 24; ++i) {
            if (i % 7 == 3)
                cells.push_back(FrameCell());
            else if (i % 11 == 5)
                cells.push_back(cellFor(dir.filePath(QStringLiteral("missing.jpg")), 100));
            else
                cells.push_back(cellFor(paths[i % 5], 40 + 10 * i));
        }
    }

    // What drawing the cell would decode by itself.
    static void expectSame(const FramePicture &got, const FramePicture &expected, int index)
    {
        EXPECT_EQ(got.result, expected.result) << index;
        EXPECT_EQ(got.hasPicture(), expected.hasPicture()) << index;
        EXPECT_EQ(vellora::platform::surfacePixelSize(got.surface.get()),
                  vellora::platform::surfacePixelSize(expected.surface.get()))
            << index;
        EXPECT_EQ(got.coveredRect, expected.coveredRect) << index;
    }

    QTemporaryDir dir;
    QStringList paths;
    std::vector<FrameCell> cells;
};

} // namespace

TEST_F(Prefetcher, ResultsComeBackByTicketWhateverTheWindow)
{
    struct Config
    {
        int threads;
        int window;
        qint64 budget;
        qint64 workingBudget;
    };
    constexpr qint64 kWorking = PicturePrefetcher::kDefaultWorkingBudget;
    const Config configs[] = {{8, 32, PicturePrefetcher::kDefaultByteBudget, kWorking},
                              {4, 32, PicturePrefetcher::kDefaultByteBudget, kWorking},
                              {8, 2, 0, kWorking},
                              {2, 1, 0, kWorking},
                              {1, 3, 1 << 20, kWorking},
                              {8, 32, PicturePrefetcher::kDefaultByteBudget, 1}, // one in several scans at a time
                              {8, 2, 0, 1}};
    for (const Config &config : configs) {
        PicturePrefetcher prefetcher(settings(), config.threads, config.window, config.budget, config.workingBudget);
        std::vector<int> tickets;
        for (const FrameCell &c : cells)
            tickets.push_back(prefetcher.enqueue(c));
        for (size_t i = 0; i < cells.size(); ++i)
            expectSame(prefetcher.take(tickets[i]), prepareFramePicture(settings(), cells[i]), int(i));
    }
}

TEST_F(Prefetcher, TakenOutOfOrderOnceEach)
{
    // A working budget of 1 byte: a picture stored in several scans waits for the one
    // before it to end.
    for (const qint64 workingBudget : {PicturePrefetcher::kDefaultWorkingBudget, qint64(1)}) {
        PicturePrefetcher prefetcher(settings(), 2, 4, PicturePrefetcher::kDefaultByteBudget, workingBudget);
        std::vector<int> tickets;
        for (const FrameCell &c : cells)
            tickets.push_back(prefetcher.enqueue(c));
        // The last first (not started yet: decoded on the spot), then the rest backwards.
        for (size_t i = cells.size(); i-- > 0;)
            expectSame(prefetcher.take(tickets[i]), prepareFramePicture(settings(), cells[i]), int(i));
        EXPECT_FALSE(prefetcher.take(tickets[0]).hasPicture()) << "a ticket is taken once";
        EXPECT_FALSE(prefetcher.take(12345).hasPicture());
    }
}

TEST_F(Prefetcher, DecodesUnderWayStayWithinTheirWorkingBudget)
{
    // Pictures stored in several scans keep all their coefficients while they decode:
    // two at a time fit the budget, and the ordinary pictures between them (which hold
    // nothing beyond their strips) decode meanwhile.
    std::vector<FrameCell> mixed;
    qint64 heavy = 0, ordinary = 0;
    for (int i = 0; i < 16; ++i) {
        const bool scans = i % 2 == 0;
        const QString path = dir.filePath(QStringLiteral("mixed%1.jpg").arg(i));
        ASSERT_TRUE(vellora::testing::writeScanJpeg(path, {1200, 900, scans, true, 3, i}));
        const qint64 bytes = vellora::platform::PictureLoader::readInfo(path).decodeWorkingBytes;
        (scans ? heavy : ordinary) = bytes;
        mixed.push_back(cellFor(path, 60));
    }
    ASSERT_EQ(ordinary, 0);
    ASSERT_GT(heavy, 0);
    const qint64 budget = 2 * heavy;
    PicturePrefetcher prefetcher(settings(), 8, 32, PicturePrefetcher::kDefaultByteBudget, budget);
    std::vector<int> tickets;
    for (const FrameCell &c : mixed)
        tickets.push_back(prefetcher.enqueue(c));
    for (size_t i = 0; i < mixed.size(); ++i)
        expectSame(prefetcher.take(tickets[i]), prepareFramePicture(settings(), mixed[i]), int(i));
    EXPECT_LE(prefetcher.peakWorkingBytes(), budget);
    EXPECT_GE(prefetcher.peakWorkingBytes(), heavy);
}

TEST_F(Prefetcher, DroppedWhileDecoding)
{
    // A stopped run drops its prefetcher with decodes under way; what was taken stays good.
    FramePicture kept;
    {
        PicturePrefetcher prefetcher(settings(), 4, 8);
        std::vector<int> tickets;
        for (const FrameCell &c : cells)
            tickets.push_back(prefetcher.enqueue(c));
        kept = prefetcher.take(tickets[0]);
        prefetcher.clear();
        EXPECT_FALSE(prefetcher.take(tickets[1]).hasPicture()) << "cleared";
        const int again = prefetcher.enqueue(cells[0]);
        EXPECT_TRUE(prefetcher.take(again).hasPicture()) << "usable after clearing";
        for (const FrameCell &c : cells)
            prefetcher.enqueue(c);
    }
    EXPECT_TRUE(kept.hasPicture());
    EXPECT_FALSE(vellora::platform::surfacePixelSize(kept.surface.get()).isEmpty());
}

TEST_F(Prefetcher, TheRunsStopEndsItsDecodes)
{
    // 144 megapixels: a second of decoding, which the stop does not wait for.
    const QString large = dir.filePath(QStringLiteral("large.png"));
    ASSERT_TRUE(vellora::testing::writeBytes(large, vellora::testing::blackPng(12000, 12000)));
    std::atomic<bool> stopped{false};
    PicturePrefetcher prefetcher(settings(), 2, 4);
    prefetcher.setRunStopFlag(&stopped);
    const int before = prefetcher.enqueue(cells[0]);
    EXPECT_EQ(prefetcher.take(before).result, FrameDrawResult::Drawn) << "nothing stopped yet";

    std::vector<int> tickets;
    for (int i = 0; i < 6; ++i)
        tickets.push_back(prefetcher.enqueue(cellFor(large, 500)));
    stopped = true;
    for (const int ticket : tickets) {
        const FramePicture picture = prefetcher.take(ticket);
        EXPECT_EQ(picture.result, FrameDrawResult::Stopped) << "not a picture that failed";
        EXPECT_TRUE(picture.errorText.contains(QStringLiteral("stopped"))) << picture.errorText.toStdString();
    }
}

TEST(PrefetcherThreads, OnePerCore)
{
    EXPECT_EQ(PicturePrefetcher::defaultThreadCount(), std::max(1, QThread::idealThreadCount()));
    EXPECT_EQ(PicturePrefetcher(FrameDrawingSettings()).threadCount(), PicturePrefetcher::defaultThreadCount());
    EXPECT_EQ(PicturePrefetcher(FrameDrawingSettings(), 16).threadCount(), 16) << "not capped below the cores";
    EXPECT_EQ(PicturePrefetcher(FrameDrawingSettings(), 0).threadCount(), 1);
}
