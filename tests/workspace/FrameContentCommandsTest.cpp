/*
 * Runs the commands that act on a selected frame and compares page cells, picture list and undo
 * stack before and after. The commands take their target from the frame selection, so a test calls
 * select() first; that also clears the undo stack, which lets step counts start at zero. Span
 * steps, placement commands and removal can be undone, while flipping, embedding and replacing
 * empty the stack. A fake user supplies the chosen files and records beeps and alerts. Snapshots
 * of the whole page array show that a refused command changed nothing, not even in a neighbouring
 * cell.
 */
#include "model/FlowFixture.h"

#include "model/Schema.h"
#include "platform/RectString.h"
#include "render/FrameGeometry.h"
#include "workspace/FrameContentCommands.h"
#include "workspace/FrameSelection.h"
#include "workspace/PageItemTypeChanges.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

namespace vellora::testing {
namespace {

namespace item = model::keys::pageItem;
namespace entryKeys = model::keys::fileList;
using Kind = FakeUserInteraction::Kind;
using model::ItemType;
using model::toInt;
using workspace::GridCell;
using workspace::SpanStep;

// One page of 2 rows × 3 columns holding the pictures of the list, the frame selection
// and the commands over it.
class FrameContentCommandsTest : public FlowTest
{
protected:
    // The order of construction matters: the type changes refer to the selection, and the commands
    // refer to both. The grid and page count are set before any test flows pictures into cells.
    void SetUp() override
    {
        FlowTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        setGrid(2, 3);
        setPages(1);
        selection = std::make_unique<workspace::FrameSelection>(model());
        changes = std::make_unique<workspace::PageItemTypeChanges>(model(), *selection);
        commands = std::make_unique<workspace::FrameContentCommands>(model(), *selection, *changes, user());
    }
    // Undoes SetUp() backwards, so no object outlives one it was given a reference to, and the
    // model goes last.
    void TearDown() override
    {
        commands.reset();
        changes.reset();
        selection.reset();
        FlowTest::TearDown();
    }

    // Setting the list alone does not place the pictures; the flow puts them into the cells in row
    // order. Tests that edit cells or list flags by hand afterwards call flow() themselves when
    // the layout has to follow.
    void useList(const QStringList &paths)
    {
        setPictures(paths);
        flow(false);
    }
    // Clearing the stack here means a later count covers only what the commands under test pushed.
    // A test that needs an older step has to create it after this call.
    void select(const GridCell &cell)
    {
        selection->selectOne(cell);
        undoStack().clear();
    }
    qint64 typeAt(int row, int column) { return cellValue(item::itemType, 0, row, column).toLongLong(); }
    QStringList listedPaths()
    {
        QStringList paths;
        for (const QVariant &entry : globals().getFolderFileListValue())
            paths.append(entry.toMap().value(entryKeys::filePath).toString());
        return paths;
    }
    // A 400 × 300 picture at 72 pixels per inch: 400 × 300 points.
    QString writeLandscapePicture()
    {
        // 72 pixels per inch are 72 / 0.0254 ≈ 2834.6 pixels per metre, which has to be rounded to
        // 2835. The picture therefore measures a hair under 400 × 300 points, one reason why the
        // placement checks use tolerances.
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        const QString path = m_dir.filePath(QStringLiteral("landscape.png"));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns a path.
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Frame (0, 0) holds the picture by hand in a 200-point square frame.
    void placeInSquareFrame(const QString &path)
    {
        // The steps depend on each other: the flow gives the cell its picture, then the square
        // rectangle replaces the one the grid gave it, and Manual placement is set on that frame.
        // Selecting last drops any undo steps made on the way.
        useList({path});
        setCellValue(platform::stringFromRect(QRectF(10, 20, 200, 200)), item::pictureBoxRect, 0, 0, 0);
        changes->setPlacementType(model::PlacementType::Manual, 0, 0, 0);
        select({0, 0, 0});
    }
    double valueAt(const QString &key) { return cellValue(key, 0, 0, 0).toDouble(); }

    QTemporaryDir m_dir;
    std::unique_ptr<workspace::FrameSelection> selection;
    std::unique_ptr<workspace::PageItemTypeChanges> changes;
    std::unique_ptr<workspace::FrameContentCommands> commands;
};

TEST_F(FrameContentCommandsTest, SpanStepsChangeTheirCellsAndUndoOneStepAtATime)
{
    useList({QStringLiteral("/pictures/1.jpg")});
    select({0, 0, 0});
    // states[k] is the page array after k span steps, with the untouched page at index 0. The undo
    // loop and the redo checks below compare against these snapshots.
    QList<QVariantList> states{output().inMemoryPageArray()};
    for (const SpanStep step : {SpanStep::Right, SpanStep::Right, SpanStep::Left}) {
        ASSERT_TRUE(commands->span(step));
        states.append(output().inMemoryPageArray());
    }
    // The span counts the extra columns, not the width. Right, Right, Left goes 1, 2, 1, so the
    // frame ends two columns wide: it still covers (0, 1), and (0, 2) is an empty auto-flow cell
    // again.
    EXPECT_EQ(cellValue(item::horizontalSpan, 0, 0, 0).toInt(), 1);
    EXPECT_EQ(typeAt(0, 1), toInt(ItemType::CoveredBySpan));
    EXPECT_EQ(typeAt(0, 2), toInt(ItemType::EmptyAutoFlow));
    ASSERT_EQ(undoStack().count(), 3);
    EXPECT_EQ(undoStack().undoText(), QStringLiteral("Item Change"));
    // Three steps are on the stack, so the undos must return to states 2, 1 and 0 in turn. A
    // command that merged steps or restored only some cells would miss one of them.
    for (int step = 2; step >= 0; --step) {
        undoStack().undo();
        EXPECT_EQ(output().inMemoryPageArray(), states.at(step)) << "after undoing step " << step + 1;
    }
    undoStack().redo();
    EXPECT_EQ(output().inMemoryPageArray(), states.at(1));

    // Down on a frame two columns wide covers both cells below it.
    undoStack().redo();
    // Together with the two redos before it, this brings back all three steps, so the frame is
    // again two columns wide when it grows downwards.
    undoStack().redo();
    ASSERT_TRUE(commands->span(SpanStep::Down));
    EXPECT_EQ(cellValue(item::verticalSpan, 0, 0, 0).toInt(), 1);
    EXPECT_EQ(typeAt(1, 0), toInt(ItemType::CoveredBySpan));
    EXPECT_EQ(typeAt(1, 1), toInt(ItemType::CoveredBySpan));
    EXPECT_EQ(typeAt(1, 2), toInt(ItemType::EmptyAutoFlow));
}

TEST_F(FrameContentCommandsTest, SpanStepsThatWouldBreakTheGridAreRefused)
{
    useList({QStringLiteral("/pictures/1.jpg")});
    // (0, 2) is embedded, (1, 1) spans one column to its right.
    setCellValue(toInt(ItemType::Embedded), item::itemType, 0, 0, 2);
    setCellValue(QStringLiteral("/embedded.jpg"), item::pictureFilePath, 0, 0, 2);
    // Builds a spanning frame by hand, which takes both halves: the span on (1, 1) and the covered
    // type on (1, 2). The flow afterwards lets the page settle before snapshots are taken.
    setCellValue(1, item::horizontalSpan, 0, 1, 1);
    setCellValue(toInt(ItemType::CoveredBySpan), item::itemType, 0, 1, 2);
    flow(false);
    struct Case
    {
        GridCell frame;
        SpanStep step;
        const char *why;
    };
    // Every cell a step would newly cover must be inside the grid and free. From (0, 1), Right
    // meets the embedded picture at (0, 2), while Down meets (1, 1), which has a span of its own.
    // Shrinking needs a span in that direction to begin with.
    const Case cases[] = {
        {{0, 0, 0}, SpanStep::Left, "no span to shrink"},
        {{0, 0, 0}, SpanStep::Up, "no rows to shrink"},
        {{0, 0, 1}, SpanStep::Right, "an embedded neighbour"},
        {{0, 0, 1}, SpanStep::Down, "a spanning neighbour below"},
        {{0, 0, 2}, SpanStep::Right, "the last column"},
        {{0, 1, 0}, SpanStep::Down, "the last row"},
        {{0, 1, 0}, SpanStep::Right, "a spanning neighbour"},
    };
    for (const Case &c : cases) {
        select(c.frame);
        const QVariantList before = output().inMemoryPageArray();
        EXPECT_FALSE(commands->span(c.step)) << c.why;
        EXPECT_EQ(output().inMemoryPageArray(), before) << c.why;
        // A refusal also leaves no undo step, as undoing it would appear to do nothing.
        EXPECT_EQ(undoStack().count(), 0) << c.why;
    }
}

TEST_F(FrameContentCommandsTest, FitAndFillCentreTheWholePictureOrFillTheFrame)
{
    placeInSquareFrame(writeLandscapePicture());
    setCellValue(30, item::imageCustomAngle, 0, 0, 0);

    commands->fitManualImage();
    // As wide as the frame, equal bands of 25 points above and below.
    EXPECT_NEAR(valueAt(item::imageCustomScale), 50.0, 0.1);
    // Fit takes the smaller ratio: 200/400 = 0.5 against 200/300 ≈ 0.67. The picture becomes 200 ×
    // 150, which leaves (200 - 200) / 2 = 0 sideways and (200 - 150) / 2 = 25 above. The angle of
    // 30 set earlier is there to show that fitting resets it.
    EXPECT_NEAR(valueAt(item::imageCustomOffsetX), 0.0, 0.05);
    EXPECT_NEAR(valueAt(item::imageCustomOffsetY), 25.0, 0.05);
    EXPECT_EQ(cellValue(item::imageCustomAngle, 0, 0, 0).toInt(), 0);
    ASSERT_EQ(undoStack().count(), 1);
    EXPECT_EQ(undoStack().undoText(), QStringLiteral("Item Change"));
    // The picture keeps its placement when the list flows again.
    flow(false);
    EXPECT_NEAR(valueAt(item::imageCustomOffsetY), 25.0, 0.05);
    // Puts the 200-point square back after the flow, so that fill is measured against the same
    // frame as fit.
    setCellValue(platform::stringFromRect(QRectF(10, 20, 200, 200)), item::pictureBoxRect, 0, 0, 0);

    commands->fillManualImage();
    // As high as the frame, overflowing by 33⅓ points on either side.
    EXPECT_NEAR(valueAt(item::imageCustomScale), 66.67, 0.1);
    // Fill takes the larger ratio, 200/300. The picture becomes 266.67 × 200, and (200 - 266.67) /
    // 2 = -33.33: a negative offset means the picture starts outside the frame.
    EXPECT_NEAR(valueAt(item::imageCustomOffsetX), -33.33, 0.05);
    EXPECT_NEAR(valueAt(item::imageCustomOffsetY), 0.0, 0.05);
    // One step remains after two commands, and undoing it leads back to the fitted placement with
    // its offset of 25, not to the state before the fit.
    EXPECT_EQ(undoStack().count(), 1);
    undoStack().undo();
    EXPECT_NEAR(valueAt(item::imageCustomOffsetY), 25.0, 0.05);

    // A Polaroid frame: the picture area above the strip.
    globals().set(model::schema::document::pictureShapeType, model::PictureShapeType::Polaroid);
    commands->fitManualImage();
    const QRectF inner =
        render::polaroidInnerRectFromPictureBoxRect(QRectF(10, 20, 200, 200), 0, output().verticalGutter());
    // Without a strip that takes some height, the expected offset below would equal the 25 points
    // of the plain rectangle and the check would prove nothing about the Polaroid shape.
    ASSERT_LT(inner.height(), 200);
    // The width still decides the scale, so the picture is 150 high and is centred in the inner
    // height alone. An inner height of 170, for example, would give an offset of 10.
    EXPECT_NEAR(valueAt(item::imageCustomOffsetY), (inner.height() - 150.0) / 2, 0.05);
}

TEST_F(FrameContentCommandsTest, CentreKeepsScaleAndAngleActualSizeKeepsOffsets)
{
    placeInSquareFrame(writeLandscapePicture());
    // At 40 % the picture is 160 × 120. The quarter turn and the offset of -70 make sure that
    // centring has to use the turned bounds and has to move the picture.
    setCellValue(40.0f, item::imageCustomScale, 0, 0, 0);
    setCellValue(90, item::imageCustomAngle, 0, 0, 0);
    setCellValue(-70.0f, item::imageCustomOffsetX, 0, 0, 0);

    commands->centerManualImage();
    // Turned a quarter, the 160 × 120 picture stands 120 wide and 160 high.
    EXPECT_NEAR(valueAt(item::imageCustomOffsetX), 40.0, 0.05);
    // Centring uses the turned size: (200 - 120) / 2 = 40 sideways and (200 - 160) / 2 = 20 down.
    // With the unturned size the two offsets would come out as 20 and 40.
    EXPECT_NEAR(valueAt(item::imageCustomOffsetY), 20.0, 0.05);
    EXPECT_EQ(cellValue(item::imageCustomAngle, 0, 0, 0).toInt(), 90);
    EXPECT_EQ(cellValue(item::imagePreviousAngle, 0, 0, 0).toInt(), 90);
    EXPECT_NEAR(valueAt(item::imageCustomScale), 40.0, 0.001);

    commands->actualSizeImage();
    EXPECT_NEAR(valueAt(item::imageCustomScale), 100.0, 0.001);
    // Actual size changes the scale and does not centre again, so the offset is still the one from
    // the command before.
    EXPECT_NEAR(valueAt(item::imageCustomOffsetX), 40.0, 0.05);
    EXPECT_EQ(undoStack().count(), 1);
}

TEST_F(FrameContentCommandsTest, FrameWithoutAReadablePictureBeepsAndKeepsTheUndoStack)
{
    const QString path = writeLandscapePicture();
    placeInSquareFrame(path);
    // The cell goes on naming the file, so the commands fail on reading the picture and not on an
    // empty frame; that second case follows below.
    ASSERT_TRUE(QFile::remove(path));
    const auto keepsEverything = [this](const char *why) {
        const QVariantList before = output().inMemoryPageArray();
        const int beeps = user().count(Kind::Beep);
        // The braced list needs one common type, so the four commands must keep the same signature
        // to be called through member pointers here. Each one has to beep exactly once, which
        // gives the four extra beeps.
        for (auto command :
             {&workspace::FrameContentCommands::fitManualImage, &workspace::FrameContentCommands::fillManualImage,
              &workspace::FrameContentCommands::centerManualImage, &workspace::FrameContentCommands::actualSizeImage})
            ((*commands).*command)();
        EXPECT_EQ(user().count(Kind::Beep), beeps + 4) << why;
        EXPECT_EQ(output().inMemoryPageArray(), before) << why;
        EXPECT_EQ(undoStack().count(), 1) << why;
    };
    // An older step that a refusal must leave in place.
    ASSERT_TRUE(commands->span(SpanStep::Right));
    keepsEverything("deleted file");
    // Selecting clears the stack, so another span step is needed before the lambda can find its
    // one older step again. With a single picture in the list, (1, 0) is an empty auto-flow cell.
    select({0, 1, 0});
    ASSERT_TRUE(commands->span(SpanStep::Right));
    keepsEverything("empty frame");
}

TEST_F(FrameContentCommandsTest, FlipEmbedAndReplaceLeaveNothingToUndo)
{
    useList({QStringLiteral("/pictures/1.jpg"), QStringLiteral("/pictures/2.jpg")});
    // Makes an undoable span step, runs the edit and expects the step to be gone. Without the span
    // the final check would also pass for an edit that never touched the stack. The span grows
    // downwards, so each caller needs a free cell below its frame.
    const auto afterStep = [this](auto &&edit) {
        ASSERT_TRUE(commands->span(SpanStep::Down));
        edit();
        EXPECT_FALSE(undoStack().canUndo());
    };

    select({0, 0, 0});
    afterStep([this] { commands->flipHorizontally(); });
    EXPECT_TRUE(cellValue(item::imageCustomHasHorFlip, 0, 0, 0).toBool());
    // Flipping toggles the stored flag, so a second flip returns it to false. This one runs
    // outside the helper, as the frame has already grown into the last row and cannot span down
    // again.
    commands->flipHorizontally();
    EXPECT_FALSE(cellValue(item::imageCustomHasHorFlip, 0, 0, 0).toBool());

    // Embedding into an empty cell: cancelled first, then a file.
    select({0, 0, 2});
    const QVariantList before = output().inMemoryPageArray();
    // No file is queued yet, which the fake user answers like a cancelled dialog. The page must
    // stay as it was.
    commands->importOrReplace();
    EXPECT_EQ(output().inMemoryPageArray(), before);
    user().chosenImageFiles.enqueue(QStringLiteral("/chosen/embedded.jpg"));
    afterStep([this] { commands->importOrReplace(); });
    EXPECT_EQ(user().last(Kind::ChooseImageFile)->message,
              QStringLiteral("\rSelect an image file to place and embed:\r"));
    EXPECT_EQ(typeAt(0, 2), toInt(ItemType::Embedded));
    EXPECT_EQ(cellValue(item::pictureFilePath, 0, 0, 2).toString(), QStringLiteral("/chosen/embedded.jpg"));
    // An index of -1 ties the embedded picture to no list entry, so later changes to the list
    // cannot be mistaken for changes to this frame.
    EXPECT_EQ(cellValue(item::pictureIndex, 0, 0, 2).toInt(), -1);
    EXPECT_EQ(cellValue(item::captionType, 0, 0, 2).toInt(), toInt(model::CaptionType::Automatic));

    select({0, 0, 1});
    user().chosenImageFiles.enqueue(QStringLiteral("/chosen/new.jpg"));
    afterStep([this] { commands->importOrReplace(); });
    EXPECT_EQ(user().last(Kind::ChooseImageFile)->message,
              QStringLiteral("\rSelect an image to replace current Auto-Flow image:\r"));
    // The new file takes the old one's position in the list, not the end, so the pictures after it
    // would keep their frames.
    EXPECT_EQ(listedPaths(), (QStringList{QStringLiteral("/pictures/1.jpg"), QStringLiteral("/chosen/new.jpg")}));
    EXPECT_EQ(cellValue(item::pictureFilePath, 0, 0, 1).toString(), QStringLiteral("/chosen/new.jpg"));
}

TEST_F(FrameContentCommandsTest, ReplaceTouchesOnlyTheFramesOwnPicture)
{
    useList(numberedPictures(3));
    select({0, 0, 1});

    // A file already listed would take the old picture away and put nothing in its place.
    user().chosenImageFiles.enqueue(QStringLiteral("/pictures/3.jpg"));
    const QVariantList pagesBefore = output().inMemoryPageArray();
    const QStringList listBefore = listedPaths();
    // 3.jpg is already the third entry, so the command refuses: pages and list stay, and a single
    // alert names the file.
    commands->replaceAutoFlowImage();
    EXPECT_EQ(output().inMemoryPageArray(), pagesBefore);
    EXPECT_EQ(listedPaths(), listBefore);
    ASSERT_EQ(user().count(Kind::AlertSheet), 1);
    EXPECT_TRUE(user().last(Kind::AlertSheet)->message.contains(QStringLiteral("3.jpg")));

    // The third picture is selected in the list as well: it stays.
    pictures().setFolderFileListGlobal(true, entryKeys::rowSelected, 2);
    user().chosenImageFiles.enqueue(QStringLiteral("/chosen/new.jpg"));
    // The replaced entry is the one behind the selected frame, (0, 1). Going by the rows flagged
    // in the list would have hit 3.jpg too.
    commands->replaceAutoFlowImage();
    EXPECT_EQ(listedPaths(), (QStringList{QStringLiteral("/pictures/1.jpg"), QStringLiteral("/chosen/new.jpg"),
                                          QStringLiteral("/pictures/3.jpg")}));
    EXPECT_EQ(cellValue(item::pictureFilePath, 0, 0, 2).toString(), QStringLiteral("/pictures/3.jpg"));
}

TEST_F(FrameContentCommandsTest, RemoveEmptiesTheFrameAndUndoBringsThePictureBack)
{
    useList(numberedPictures(3));
    setCellValue(toInt(ItemType::Embedded), item::itemType, 0, 1, 2);
    setCellValue(QStringLiteral("/embedded.jpg"), item::pictureFilePath, 0, 1, 2);
    flow(false);
    const QVariantList pagesBefore = output().inMemoryPageArray();
    const QStringList listBefore = listedPaths();

    // An auto-flow picture leaves the list, and only it; the later ones move up a frame.
    select({0, 0, 0});
    // Flags an unrelated row to show that removal goes by the frame. If it followed the flagged
    // rows, 3.jpg would disappear as well.
    pictures().setFolderFileListGlobal(true, entryKeys::rowSelected, 2);
    commands->removeImage();
    EXPECT_EQ(listedPaths(), (QStringList{QStringLiteral("/pictures/2.jpg"), QStringLiteral("/pictures/3.jpg")}));
    EXPECT_EQ(cellValue(item::pictureFilePath, 0, 0, 0).toString(), QStringLiteral("/pictures/2.jpg"));
    ASSERT_EQ(undoStack().count(), 1);
    EXPECT_EQ(undoStack().undoText(), QStringLiteral("Remove Image"));
    undoStack().undo();
    // The single undo step covers both sides of the removal: the page cells and the picture list.
    // Restoring only one would leave frames pointing at the wrong entries.
    EXPECT_EQ(output().inMemoryPageArray(), pagesBefore);
    EXPECT_EQ(listedPaths(), listBefore);

    // An embedded picture leaves an empty auto-flow cell.
    select({0, 1, 2});
    // An embedded picture has no list entry to take out, so only its cell changes, and the list
    // must stay as it was.
    commands->removeImage();
    EXPECT_EQ(typeAt(1, 2), toInt(ItemType::EmptyAutoFlow));
    EXPECT_EQ(cellValue(item::pictureFilePath, 0, 1, 2).toString(), QString());
    EXPECT_EQ(listedPaths(), listBefore);
    undoStack().undo();
    EXPECT_EQ(output().inMemoryPageArray(), pagesBefore);
}

TEST_F(FrameContentCommandsTest, AFlipTravelsWithItsPictureAndStaysOutOfOtherPictures)
{
    useList(numberedPictures(3));
    // The frame is switched to Manual placement before the flip; select() then clears whatever
    // that put on the undo stack.
    changes->setPlacementType(model::PlacementType::Manual, 0, 0, 1);
    select({0, 0, 1});
    commands->flipHorizontally();
    ASSERT_TRUE(cellValue(item::imageCustomHasHorFlip, 0, 0, 1).toBool());

    // The first picture leaves: the flipped second one moves to (0, 0), the third,
    // never flipped, into the cell the flipped one left.
    select({0, 0, 0});
    // Pictures 2 and 3 each move up one cell. The flip must follow picture 2 to (0, 0) and must
    // not stay behind in (0, 1), where picture 3 would inherit it.
    commands->removeImage();
    EXPECT_EQ(cellValue(item::pictureFilePath, 0, 0, 0).toString(), QStringLiteral("/pictures/2.jpg"));
    EXPECT_TRUE(cellValue(item::imageCustomHasHorFlip, 0, 0, 0).toBool());
    EXPECT_EQ(cellValue(item::pictureFilePath, 0, 0, 1).toString(), QStringLiteral("/pictures/3.jpg"));
    EXPECT_FALSE(cellValue(item::imageCustomHasHorFlip, 0, 0, 1).toBool());
}

} // namespace
} // namespace vellora::testing
