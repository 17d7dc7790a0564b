// The preview controller without widgets: the page shown, its label and notice, page
// turning, the toggles, the thumbnails it draws from and how their arrivals redraw.
#include "PreviewFixture.h"

#include "model/keys/FileListKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "render/ImageCache.h"
#include "workspace/PlacementWriteBack.h"
#include "workspace/Preview.h"
#include "workspace/ThumbnailPictureSource.h"

#include <QSignalSpy>
#include <QTest>
#include <QUndoCommand>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vellora::testing {
namespace {

using workspace::Preview;
using workspace::PreviewPictureState;
namespace prefs = model::keys::preferences;

// All previews in a test draw from the one cache behind root(), so thumbnails made for one picture
// source are found again by the next.
class PreviewControllerTest : public PreviewTest
{
protected:
    // Takes zero-based page indexes, while the preview numbers pages from 1. Earlier flags are
    // cleared first, so the selection is exactly the given list and an empty list leaves no page
    // selected.
    void selectPages(const QList<int> &pages)
    {
        output().removeAllPageInfoSelectedFlag();
        for (const int page : pages)
            output().setPageInfoSelectedFlag(true, page);
    }
    render::ImageCache &cache() { return root().imageCache(); }
};

TEST_F(PreviewControllerTest, TheLabelCountsThePagesAndSeveralSelectedPagesShowTheNotice)
{
    struct Case
    {
        int pictures;
        QList<int> selected;
        QString label;
        bool notice;
        int shownPage;
    };
    // A page holds four pictures here, so 48 pictures make 12 pages. One selected page, index 4,
    // is shown as page 5. Two selected pages raise the notice and leave the page number at the 1
    // set beforehand.
    const Case cases[] = {
        {1, {}, QStringLiteral("1 page"), false, 1},
        {48, {}, QStringLiteral("12 pages"), false, 1},
        {48, {4}, QStringLiteral("12 pages"), false, 5},
        {48, {1, 2}, QStringLiteral("12 pages"), true, 1},
    };
    for (const Case &c : cases) {
        makeDocument(c.pictures);
        Preview preview(model(), cache());
        // The number is set before the selection so that rows without exactly one selected page
        // start from a known page.
        output().setPreviewPageNumber(1);
        selectPages(c.selected);
        // The spy starts after the selection is made, so the single redraw counted is the one
        // updatePreview() announces.
        QSignalSpy redraws(&preview, &Preview::pageChanged);
        preview.updatePreview();
        EXPECT_EQ(preview.pageCountText(), c.label);
        EXPECT_EQ(preview.multiplePagesSelected(), c.notice);
        EXPECT_EQ(preview.hasPage(), !c.notice);
        EXPECT_EQ(preview.previewPageNumber(), c.shownPage);
        EXPECT_EQ(redraws.count(), 1);
        // While the notice is up there is no page to draw and render() gives a null image.
        EXPECT_EQ(preview.render(QSizeF(100, 140), QRect(0, 0, 100, 140), 1).isNull(), c.notice);
    }
}

TEST_F(PreviewControllerTest, PagesTurnOneAtATimeAndNeverPastEitherEnd)
{
    makeDocument(12); // three pages of 2 × 2
    ASSERT_EQ(output().pageCount(), 3);
    struct Case
    {
        int start;
        bool next;
        int expected;
    };
    // The rows {3, true, 3} and {1, false, 1} push against the two ends; the others are ordinary
    // turns.
    const Case cases[] = {{1, true, 2}, {2, true, 3}, {3, true, 3}, {1, false, 1}, {3, false, 2}};
    for (const Case &c : cases) {
        Preview preview(model(), cache());
        // updatePreview() takes the shown page from the selection, so selecting index 2 starts the
        // row on page 3.
        selectPages({c.start - 1});
        preview.updatePreview();
        ASSERT_EQ(preview.previewPageNumber(), c.start);
        // This command does nothing itself. It only marks the stack, so that a turn, which empties
        // it, can be told from a call that stays on the page.
        undoStack().push(new QUndoCommand(QStringLiteral("edit")));
        c.next ? preview.nextPage() : preview.previousPage();
        EXPECT_EQ(preview.previewPageNumber(), c.expected) << c.start << (c.next ? " next" : " previous");
        // Turning moves the page selection along with the shown page; at either end the selection
        // stays where it was.
        EXPECT_EQ(output().selectedPageIndexes(), QList<int>{c.expected - 1});
        // A turn empties the undo stack; no turn leaves it alone.
        EXPECT_EQ(undoStack().count(), c.expected == c.start ? 1 : 0);
        // A row that does not turn leaves its command behind. Without this the row {1, false, 1}
        // would count two commands after {3, true, 3}.
        undoStack().clear();
    }
}

TEST_F(PreviewControllerTest, TogglesFlipTheirPreferenceAndRedrawWithoutChangingTheDocument)
{
    makeDocument(4);
    Preview preview(model(), cache());
    preview.updatePreview();
    // Building the document may already have set the flag, so it is cleared to let the checks
    // below see only what the toggles do.
    globals().clearSettingsChanged();
    using Toggle = void (Preview::*)();
    const std::pair<Toggle, QString> toggles[] = {{&Preview::toggleGuides, prefs::previewGuides},
                                                  {&Preview::toggleImages, prefs::previewImages},
                                                  {&Preview::toggleLinks, prefs::showFlowImagesLinkages}};
    for (const auto &[toggle, key] : toggles) {
        // The starting value is read, not assumed, so the check holds whatever the default is. A
        // key that is absent reads as false.
        const bool before = globals().getPreferencesValue().value(key).toBool();
        // A new spy for each toggle counts that toggle's redraw alone.
        QSignalSpy redraws(&preview, &Preview::pageChanged);
        (preview.*toggle)();
        EXPECT_EQ(globals().getPreferencesValue().value(key).toBool(), !before) << key.toStdString();
        EXPECT_EQ(redraws.count(), 1) << key.toStdString();
        EXPECT_FALSE(globals().settingsChanged()) << key.toStdString();
    }
}

TEST_F(PreviewControllerTest, ThePictureSourceDrawsCachedThumbnailsAndAsksForTheRest)
{
    makeDocument(1);
    // This file exists but holds no readable picture, unlike gone.png, which is never created. The
    // first can only be found out by decoding, so it is Pending before it becomes Missing; the
    // second is Missing at once.
    const QString broken = m_dir.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xff\xd8\xff\xe0 not a picture");
    // The contents must be on disk before the cache's background work reads the file.
    file.close();
    const render::FrameDrawingSettings settings;
    auto cellFor = [](const QString &path) {
        render::FrameCell cell;
        cell.filePath = path;
        cell.frame = QRectF(0, 0, 100, 80);
        return cell;
    };

    // First sight: both files are asked for, nothing is decoded here.
    {
        // The scope ends this source before the thumbnails arrive, so the later checks use new
        // sources and find the pictures through the cache alone.
        workspace::ThumbnailPictureSource source(cache(), settings, true);
        // A picture object is returned even while the thumbnail is pending; hasPicture() tells
        // whether it can be drawn. The second argument is the index under which stateOf() later
        // reports the cell.
        EXPECT_FALSE(source.pictureFor(cellFor(picturePath(0)), 0)->hasPicture());
        source.pictureFor(cellFor(broken), 1);
        source.pictureFor(cellFor(m_dir.filePath(QStringLiteral("gone.png"))), 2);
        EXPECT_EQ(source.stateOf(0), PreviewPictureState::Pending);
        EXPECT_EQ(source.stateOf(1), PreviewPictureState::Pending);
        EXPECT_EQ(source.stateOf(2), PreviewPictureState::Missing);
        EXPECT_TRUE(source.anyPending());
    }
    // Waiting finishes the decoding, and processing events then delivers the arrivals posted to
    // this thread. The order matters, since events processed first could miss them.
    cache().waitForBackgroundWork();
    QCoreApplication::processEvents();

    struct Case
    {
        QString path;
        bool showPictures;
        PreviewPictureState state;
    };
    // The last row uses a picture whose thumbnail is already cached, which shows that switching
    // pictures off wins over having one to draw.
    const Case cases[] = {
        {picturePath(0), true, PreviewPictureState::Drawn},
        {broken, true, PreviewPictureState::Missing}, // cannot be decoded
        {picturePath(0), false, PreviewPictureState::Hidden},
    };
    for (const Case &c : cases) {
        // Each row needs its own source because all of them report under index 0.
        workspace::ThumbnailPictureSource source(cache(), settings, c.showPictures);
        const render::FramePicture *picture = source.pictureFor(cellFor(c.path), 0);
        EXPECT_EQ(source.stateOf(0), c.state) << c.path.toStdString();
        EXPECT_EQ(picture->hasPicture(), c.state == PreviewPictureState::Drawn) << c.path.toStdString();
        // Even the undecodable file is no longer pending: its failure is remembered, so a page
        // does not wait for it forever.
        EXPECT_FALSE(source.anyPending());
    }
    // The drawn thumbnail is laid out from the picture's own size, not the thumbnail's.
    workspace::ThumbnailPictureSource source(cache(), settings, true);
    const render::FramePicture *picture = source.pictureFor(cellFor(picturePath(0)), 0);
    EXPECT_EQ(picture->sourcePixels, QSize(120, 90));
}

TEST_F(PreviewControllerTest, ArrivingThumbnailsRedrawAWaitingPageOnceAndNeverChangeTheDocument)
{
    makeDocument(4);
    Preview preview(model(), cache());
    preview.updatePreview();
    globals().clearSettingsChanged();
    // The spy is made after updatePreview(), whose own redraw would otherwise be counted.
    QSignalSpy redraws(&preview, &Preview::pageChanged);

    // Nothing waits yet: an arrival redraws nothing.
    Q_EMIT cache().thumbnailReady(picturePath(0));
    // Twice the gathering interval gives a delayed redraw time to show itself before its absence
    // is checked.
    QTest::qWait(2 * Preview::kThumbnailRefreshMs);
    EXPECT_EQ(redraws.count(), 0);

    // Rendering is what asks for the thumbnails and leaves the page waiting; without this call the
    // arrivals below would be ignored like the one above.
    ASSERT_TRUE(preview.render(QSizeF(200, 260), QRect(0, 0, 200, 260), 1).picturesPending);
    cache().waitForBackgroundWork(); // their arrivals are posted, not yet delivered
    for (int i = 0; i < 4; ++i)
        Q_EMIT cache().thumbnailReady(picturePath(i));
    EXPECT_EQ(redraws.count(), 0); // gathered, not drawn at once
    EXPECT_TRUE(QTest::qWaitFor([&] { return redraws.count() > 0; }, 2000));
    // A second redraw would come after the first, so the count is read only after another two
    // intervals.
    QTest::qWait(2 * Preview::kThumbnailRefreshMs);
    EXPECT_EQ(redraws.count(), 1);
    EXPECT_FALSE(globals().settingsChanged());
}

TEST_F(PreviewControllerTest, TheNeighbouringPagesAreMadeAheadAfterTheShownOne)
{
    makeDocument(12); // three pages of 2 × 2
    ASSERT_EQ(output().pageCount(), 3);
    // One thread, held on its first thumbnail, so that the queue behind it can be read.
    std::mutex mutex;
    // The mutex guards made and released. The condition variable works both ways: the worker
    // announces a started thumbnail, and the test announces the release.
    std::condition_variable changed;
    bool released = false;
    QStringList made;
    cache().setMaxThreadCount(1);
    // Runs on the cache's thread. Waiting gives up the lock, so the test can read made while the
    // worker is held. Once released is true, later calls pass straight through.
    cache().setThumbnailMaker([&](const QString &path, const QSize &, const std::function<bool()> &) {
        std::unique_lock lock(mutex);
        made << path;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        QImage image(8, 6, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::gray);
        return image;
    });
    // Both ends are included and indexes count from 0: page 2 holds pictures(4, 7).
    const auto pictures = [this](int from, int to) {
        QStringList paths;
        for (int i = from; i <= to; ++i)
            paths << picturePath(i);
        return paths;
    };

    Preview preview(model(), cache());
    selectPages({1});
    preview.updatePreview();
    ASSERT_TRUE(preview.render(QSizeF(200, 260), QRect(0, 0, 200, 260), 1).picturesPending);
    {
        std::unique_lock lock(mutex);
        // Until the worker has taken picture 4, that picture could still stand in the queue and
        // the comparison below would depend on timing.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return !made.isEmpty(); }));
        EXPECT_EQ(made, pictures(4, 4));
    }
    // The rest of page 2, then page 3, then page 1.
    EXPECT_EQ(cache().queuedThumbnails(), pictures(5, 7) + pictures(8, 11) + pictures(0, 3));

    // On page 3, page 2 is the only neighbour: what it still waits for comes after page 3,
    // and page 1 is no longer made.
    preview.nextPage();
    // Rendering page 3 orders the queue anew. Picture 4 is still held by the worker, so only 5 to
    // 7 remain to be made for page 2.
    preview.render(QSizeF(200, 260), QRect(0, 0, 200, 260), 1);
    EXPECT_EQ(cache().queuedThumbnails(), pictures(8, 11) + pictures(5, 7));

    // With picture previews off nothing is wished for.
    preview.toggleImages();
    preview.previousPage();
    preview.render(QSizeF(200, 260), QRect(0, 0, 200, 260), 1);
    // The queue is just as page 3 left it: rendering page 2 with pictures off neither adds wishes
    // nor reorders the old ones.
    EXPECT_EQ(cache().queuedThumbnails(), pictures(8, 11) + pictures(5, 7));
    {
        std::lock_guard lock(mutex);
        // Must come before waitForBackgroundWork(), which would otherwise wait on a worker that is
        // itself waiting for this flag.
        released = true;
        changed.notify_all();
    }
    cache().waitForBackgroundWork();
    // The maker refers to this test's local variables, so it is taken out of the longer-lived
    // cache, after the last thumbnail is done with it.
    cache().setThumbnailMaker({});
}

TEST(AutomaticPlacement, ThePictureIsPlacedByItsRealSizeAndResolution)
{
    render::FrameDrawingSettings settings;
    settings.frame.fittingType = decltype(settings.frame.fittingType)(1); // scale to fit
    render::FrameCell cell;
    cell.filePath = QStringLiteral("picture.jpg");
    cell.frame = QRectF(30, 40, 150, 120);
    // 3000 × 2000 pixels at 300 per inch: 720 × 480 points, fitted at 0.2083 into the frame.
    const auto placement = workspace::automaticPlacement(cell, settings, {3000, 2000, 300});
    ASSERT_TRUE(placement);
    // The width ratio 150 / 720 is smaller than 120 / 480 = 0.25 and decides the scale. The
    // picture becomes 150 × 100, leaving 20 points of height, half of them above it. Offsets count
    // from the frame's corner, not the page's, so the frame's own 30 and 40 do not appear.
    EXPECT_NEAR(placement->offsetX, 0, 1e-4);
    EXPECT_NEAR(placement->offsetY, 10, 1e-4);
    EXPECT_NEAR(placement->scalePercent, 150.0 / 720 * 100, 1e-3);

    // A cell with placement type 1 gets no automatic placement, even though the picture's size is
    // known.
    cell.placement.placementType = decltype(cell.placement.placementType)(1);
    EXPECT_FALSE(workspace::automaticPlacement(cell, settings, {3000, 2000, 300}));
    // The type is set back so that the next refusal can come only from the picture having no size.
    cell.placement.placementType = decltype(cell.placement.placementType)(0);
    EXPECT_FALSE(workspace::automaticPlacement(cell, settings, {0, 0, 72}));
}

TEST_F(PreviewControllerTest, ARefreshWritesEachPicturesPlacementIntoItsCellAndListEntry)
{
    namespace item = model::keys::pageItem;
    namespace entry = model::keys::fileList;
    globals().getDocumentValue().insert(model::keys::document::pictureFittingType, 1);
    makeDocument(4, QSize(200, 50)); // wide pictures: fitted with space above and below
    Preview preview(model(), cache());
    globals().clearSettingsChanged();
    preview.updatePreview();
    for (int i = 0; i < 4; ++i) {
        // The grid is 2 × 2 and fills row by row, so picture 3 is in row 1, column 1.
        const QVariantMap cell = output().pageItemDictionaryForItem(0, i / 2, i % 2);
        const QVariantMap listed = globals().getFolderFileListValue().at(i).toMap();
        const QRectF frame = frameRect(0, i / 2, i % 2);
        // The expected scale counts one point per pixel. In a frame of 100 × 80, for example, it
        // would be 0.5: the picture is 25 high and starts (80 - 25) / 2 = 27.5 down.
        const double scale = frame.width() / 200.0;
        EXPECT_NEAR(cell.value(item::imageCustomScale).toDouble(), scale * 100, 1e-3) << i;
        EXPECT_NEAR(cell.value(item::imageCustomOffsetY).toDouble(), (frame.height() - 50 * scale) / 2, 1e-3) << i;
        // Cell and list entry name the same value by different keys. They are compared exactly,
        // without a tolerance, because both must hold the same number.
        for (const auto &[cellKey, listKey] :
             {std::pair{item::imageCustomScale, entry::pageItemKey_imageCustomScale},
              std::pair{item::imageCustomOffsetX, entry::pageItemKey_imageCustomOffsetX},
              std::pair{item::imageCustomOffsetY, entry::pageItemKey_imageCustomOffsetY}})
            EXPECT_EQ(listed.value(listKey), cell.value(cellKey)) << i << ' ' << listKey.toStdString();
    }
    // The placements follow from the document, so writing them back does not mark it as changed.
    EXPECT_FALSE(globals().settingsChanged());
}

} // namespace
} // namespace vellora::testing
