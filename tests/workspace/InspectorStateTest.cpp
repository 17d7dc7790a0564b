/*
 * Checks the pure function that turns the inspector's input into everything the panel shows, with
 * no widgets and no files on disk. The fixture fills an InspectorInput with two pages of pictures;
 * a test changes cells, adds frames to the selection and then asks for the state, which is
 * computed anew from the input on each call. Files that are gone are simulated by a set of paths
 * that the input's fileExists consults. Tests that run through a table clear the pages and the
 * selection and build the pages again for each row, so that no case sees the changes of the one
 * before.
 */
#include "workspace/InspectorState.h"

#include "model/PageModel.h"
#include "model/keys/PageKeys.h"

#include <QSet>
#include <gtest/gtest.h>

namespace vellora::workspace {
namespace {

namespace item = model::keys::pageItem;
namespace sel = model::keys::selection;
using model::ItemType;

// Pages of a rows × columns grid whose cells are all auto-flow pictures at
// "/pictures/<page>-<row>-<column>.jpg", positioned automatically, captioned automatically.
class InspectorStateTest : public ::testing::Test
{
public:
    // Appends its pages to those already there, so a test that calls it again must clear the pages
    // first. It leaves the selection, the set of missing paths and the preview page as they are.
    void SetUp() override
    {
        m_input.rowCount = 2;
        m_input.columnCount = 3;
        // Looks into the set when it is asked, so a path that a test inserts after this still
        // counts as missing.
        m_input.fileExists = [this](const QString &path) { return !m_missing.contains(path); };
        for (int page = 0; page < 2; ++page) {
            QVariantMap pageMap = model::makeRegularPageInfo();
            for (int r = 0; r < m_input.rowCount; ++r) {
                for (int c = 0; c < m_input.columnCount; ++c) {
                    QVariantMap cell = model::newPageItem();
                    cell.insert(item::itemType, model::toInt(ItemType::AutoFlowPicture));
                    cell.insert(item::pictureFilePath,
                                QStringLiteral("/pictures/%1-%2-%3.jpg").arg(page).arg(r).arg(c));
                    cell.insert(item::captionType, model::toInt(model::CaptionType::Automatic));
                    pageMap.insert(model::pageItemKey(r, c), cell);
                }
            }
            m_input.pages.append(pageMap);
        }
    }

    // Changes one value of one cell. The maps are nested by value, so the page and the cell are
    // copied out, changed and put back at both levels; without the two write-backs the input would
    // stay as it was.
    void setCell(int page, int row, int column, const QString &key, const QVariant &value)
    {
        QVariantMap pageMap = m_input.pages[page].toMap();
        QVariantMap cell = pageMap.value(model::pageItemKey(row, column)).toMap();
        cell.insert(key, value);
        pageMap.insert(model::pageItemKey(row, column), cell);
        m_input.pages[page] = pageMap;
    }
    void setType(int page, int row, int column, ItemType type)
    {
        setCell(page, row, column, item::itemType, model::toInt(type));
    }
    // Adds to the selection and does not replace it: calling it twice makes a multiple selection,
    // and a test that wants a new one has to clear the list.
    void select(int page, int row, int column)
    {
        m_input.selection.append(QVariantMap{{sel::pageIndex, page}, {sel::rowIndex, row}, {sel::columnIndex, column}});
    }
    // Nothing is cached here, so a state taken earlier does not follow later changes to the input.
    InspectorState state() const { return inspectorState(m_input); }

    InspectorInput m_input;
    QSet<QString> m_missing;
};

TEST_F(InspectorStateTest, NothingSelectedShowsNoSelectionAndDisablesEverything)
{
    const InspectorState s = state();
    EXPECT_EQ(s.typeText, QStringLiteral("No Selection"));
    EXPECT_EQ(s.captionNoSelectionText, QStringLiteral("No Selection"));
    EXPECT_TRUE(s.captionNoSelectionShown);
    EXPECT_FALSE(s.pathShown);
    EXPECT_TRUE(s.thumbnailPath.isEmpty());
    // The three pull-downs share one type, so they are checked in one loop through pointers to the
    // members of the state.
    for (const PullDownState *p : {&s.imageType, &s.positioning, &s.captionType}) {
        EXPECT_FALSE(p->enabled);
        EXPECT_EQ(p->label.text, QStringLiteral("None"));
        EXPECT_EQ(p->label.style, LabelStyle::Muted);
    }
    // Joined with "or", so one enabled button is enough to make the check fail.
    EXPECT_FALSE(s.skipEnabled || s.replaceEnabled || s.removeEnabled || s.customCaptionEnabled);
    EXPECT_FALSE(s.placeAndEmbedEnabled || s.replaceCommandEnabled || s.manualCommandsEnabled);
    EXPECT_EQ(s.imageInfo, ImageInfoStatus::NoSelection);
    EXPECT_TRUE(s.contextTicked.value(ContextShowImagePreviews));
    EXPECT_FALSE(s.contextTicked.value(ContextShowLinks));
}

TEST_F(InspectorStateTest, OneCellOfEachTypeSetsItsTextsButtonsAndMenu)
{
    // One row holds what a single selected cell of that type must give. The column "remove" stands
    // for everything that needs a picture in the cell, and so is true for the auto-flow and
    // embedded pictures alone.
    struct Case
    {
        ItemType type;
        const char *typeText;
        bool skipEnabled;
        bool unskip;
        bool replaceEnabled;
        InspectorMark replaceSymbol;
        const char *replaceText;
        InspectorMark replaceMark;
        bool remove;
        bool placeAndEmbed;
        bool pullDownsEnabled;
        ImageInfoStatus info;
    } cases[] = {
        {ItemType::AutoFlowPicture, "Auto-Flow image", true, false, true, InspectorMark::Replace, "Replace",
         InspectorMark::AutoFlow, true, true, true, ImageInfoStatus::Picture},
        {ItemType::Embedded, "Embedded image", false, false, true, InspectorMark::Replace, "Replace",
         InspectorMark::Embedded, true, true, true, ImageInfoStatus::Picture},
        {ItemType::EmptyAutoFlow, "Empty cell", true, false, true, InspectorMark::Place, "Place",
         InspectorMark::Embedded, false, true, false, ImageInfoStatus::EmptyFrame},
        {ItemType::Skipped, "Skipped cell", true, true, false, InspectorMark::Replace, "", InspectorMark::None, false,
         false, false, ImageInfoStatus::SkippedFrame},
        {ItemType::CoveredBySpan, "", false, false, false, InspectorMark::Replace, "", InspectorMark::None, false,
         false, false, ImageInfoStatus::DisableAll},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typeText);
        m_input.selection.clear();
        m_input.pages.clear();
        // The pages were cleared just above; otherwise the new ones would be appended behind the
        // old, and page 0 would keep the type set by the previous row.
        SetUp();
        setType(0, 0, 1, c.type);
        select(0, 0, 1);
        const InspectorState s = state();
        EXPECT_EQ(s.typeText, QString::fromUtf8(c.typeText));
        EXPECT_EQ(s.skipEnabled, c.skipEnabled);
        EXPECT_EQ(s.unskip, c.unskip);
        // The word follows unskip alone and not whether the button is enabled: an embedded picture
        // has a disabled button that still says "Skip".
        EXPECT_EQ(s.skipLabel, c.unskip ? QStringLiteral("Unskip") : QStringLiteral("Skip"));
        EXPECT_EQ(s.replaceEnabled, c.replaceEnabled);
        // Symbol, text and mark are compared only where the button is enabled, so the table's
        // entries for the skipped and covered cells do not count.
        if (c.replaceEnabled) {
            EXPECT_EQ(s.replaceSymbol, c.replaceSymbol);
            EXPECT_EQ(s.replaceLabel.text, QString::fromUtf8(c.replaceText));
            EXPECT_EQ(s.replaceLabel.mark, c.replaceMark);
        }
        EXPECT_EQ(s.removeEnabled, c.remove);
        // The command and the button differ for an empty cell: the button is enabled and says
        // "Place", while the replace command is disabled because there is no picture to replace.
        EXPECT_EQ(s.replaceCommandEnabled, c.remove);
        EXPECT_EQ(s.placeAndEmbedEnabled, c.placeAndEmbed);
        EXPECT_EQ(s.contextEnabled.value(ContextPlaceAndEmbed), c.placeAndEmbed);
        EXPECT_EQ(s.contextEnabled.value(ContextReveal), c.remove);
        EXPECT_EQ(s.imageType.enabled, c.pullDownsEnabled);
        EXPECT_EQ(s.positioning.enabled, c.pullDownsEnabled);
        EXPECT_EQ(s.pathShown, c.remove);
        EXPECT_EQ(s.captionTextShown, c.remove);
        EXPECT_EQ(s.imageInfo, c.info);
        // Even a covered cell, with nearly everything else disabled, still shows the span amounts
        // when it is the one selected.
        EXPECT_TRUE(s.spanAmountsShown);
    }
}

TEST_F(InspectorStateTest, OneAutoFlowPictureShowsItsPathThumbnailTypesAndPlacement)
{
    // Overrides the fixture's automatic placement, so that the angle and the flip set below are
    // shown as values of a manual one.
    setCell(0, 1, 2, item::placementType, model::toInt(model::PlacementType::Manual));
    setCell(0, 1, 2, item::imageCustomAngle, 15);
    setCell(0, 1, 2, item::imageCustomHasHorFlip, true);
    select(0, 1, 2);
    const InspectorState s = state();
    EXPECT_EQ(s.path, QStringLiteral("/pictures/0-1-2.jpg"));
    EXPECT_EQ(s.pathText, s.path);
    EXPECT_FALSE(s.pathMissing);
    EXPECT_EQ(s.thumbnailPath, s.path);
    // The caption line uses the file name without its folders.
    EXPECT_EQ(s.captionForPictureName, QStringLiteral("Caption for: '0-1-2.jpg'"));
    EXPECT_TRUE(s.captionWarningShown);
    EXPECT_EQ(s.imageType.label,
              (StyledLabel{QStringLiteral("Auto-Flow"), LabelStyle::Accent, InspectorMark::AutoFlow}));
    EXPECT_EQ(s.imageType.tickedItem, 1);
    EXPECT_EQ(s.positioning.label, (StyledLabel{QStringLiteral("Manual"), LabelStyle::Accent, InspectorMark::Manual}));
    // Manual is item 2 of the positioning menu, while Auto-Flow and Auto are item 1 of theirs.
    EXPECT_EQ(s.positioning.tickedItem, 2);
    EXPECT_EQ(s.captionType.label, (StyledLabel{QStringLiteral("Auto"), LabelStyle::Accent, InspectorMark::Automatic}));
    EXPECT_EQ(s.captionType.tickedItem, 1);
    EXPECT_TRUE(s.placementEnabled && s.manualCommandsEnabled && s.placementValuesShown);
    EXPECT_EQ(s.angle, 15);
    EXPECT_TRUE(s.flipTicked);
}

TEST_F(InspectorStateTest, AMovedPictureShowsItsPathAsMissing)
{
    // Only the answer of fileExists changes; the cell keeps its path, which is therefore still
    // shown, with the note behind it.
    m_missing.insert(QStringLiteral("/pictures/0-0-0.jpg"));
    select(0, 0, 0);
    const InspectorState s = state();
    EXPECT_TRUE(s.pathShown);
    EXPECT_TRUE(s.pathMissing);
    EXPECT_EQ(s.pathText, QStringLiteral("/pictures/0-0-0.jpg ⚠️ Missing Image"));
}

TEST_F(InspectorStateTest, SeveralFramesShowMixedKindsAndSkipOnlyWhenAllAgree)
{
    // Prepares three frames that differ step by step: the second differs from the first in its
    // placement, the third also in its image type and caption type.
    setCell(0, 0, 1, item::placementType, model::toInt(model::PlacementType::Manual));
    setType(0, 1, 0, ItemType::Embedded);
    setCell(0, 1, 0, item::captionType, model::toInt(model::CaptionType::Custom));
    select(0, 0, 0);
    select(0, 0, 1);
    InspectorState s = state();
    EXPECT_EQ(s.typeText, QStringLiteral("Multiple Selection"));
    EXPECT_EQ(s.positioning.label.text, QStringLiteral("Mixed"));
    EXPECT_EQ(s.positioning.label.style, LabelStyle::Mixed);
    // A mixed pull-down stays enabled, while the controls that need a single frame, such as the
    // placement values and the path, do not.
    EXPECT_TRUE(s.positioning.enabled);
    EXPECT_FALSE(s.placementEnabled || s.manualCommandsEnabled || s.pathShown);
    EXPECT_TRUE(s.skipEnabled);
    EXPECT_EQ(s.imageInfo, ImageInfoStatus::MultipleSelection);

    // Adds a third frame to the two already selected, and the state is taken again.
    select(0, 1, 0);
    s = state();
    EXPECT_EQ(s.imageType.label.text, QStringLiteral("Mixed types"));
    EXPECT_EQ(s.captionType.label.text, QStringLiteral("Mixed"));
    EXPECT_FALSE(s.skipEnabled) << "an embedded picture cannot be skipped";

    // Pairs of types and the one action the button can offer for both. Two skipped cells can be
    // unskipped, an empty cell and a picture can both be skipped, but a skipped and an empty cell
    // would need opposite actions, so the button is disabled.
    struct SkipCase
    {
        ItemType first;
        ItemType second;
        bool enabled;
        bool unskip;
    } skips[] = {
        {ItemType::Skipped, ItemType::Skipped, true, true},
        {ItemType::EmptyAutoFlow, ItemType::AutoFlowPicture, true, false},
        {ItemType::Skipped, ItemType::EmptyAutoFlow, false, false},
    };
    for (const SkipCase &c : skips) {
        // The selection alone is cleared: the two cells get their types afresh in every round, so
        // the pages can stay.
        m_input.selection.clear();
        setType(1, 0, 0, c.first);
        setType(1, 0, 1, c.second);
        select(1, 0, 0);
        select(1, 0, 1);
        // The preview page counts from 1 and the selection's page index from 0, so 2 shows the
        // page with index 1. Without this the selected frames would lie on another page, and the
        // button would be disabled for every pair.
        m_input.previewPageNumber = 2;
        s = state();
        EXPECT_EQ(s.skipEnabled, c.enabled);
        EXPECT_EQ(s.unskip, c.unskip);
    }
}

TEST_F(InspectorStateTest, ASelectionOnAnotherPageShowsNoneAndLeavesOnlyTheCaptionButton)
{
    // Both frames lie on the second page while the preview keeps its initial page, so they count
    // as selected but not as shown.
    select(1, 0, 0);
    select(1, 0, 1);
    const InspectorState s = state();
    for (const PullDownState *p : {&s.imageType, &s.positioning, &s.captionType}) {
        EXPECT_FALSE(p->enabled);
        EXPECT_EQ(p->label.text, QStringLiteral("None"));
    }
    // The one button that does not depend on the page being shown, which is how this state differs
    // from an empty selection.
    EXPECT_TRUE(s.customCaptionEnabled);
    EXPECT_FALSE(s.skipEnabled || s.pathShown || s.replaceEnabled || s.placeAndEmbedEnabled);
    EXPECT_EQ(s.typeText, QStringLiteral("No Selection"));
}

TEST_F(InspectorStateTest, CaptionsOffShowNoCaptionsAndDisableTheCaptionButton)
{
    // The cell still has its automatic caption type; the switch for the whole document takes
    // precedence over it in the pull-down.
    m_input.addCaptions = false;
    select(0, 0, 0);
    const InspectorState s = state();
    EXPECT_EQ(s.captionType.label,
              (StyledLabel{QStringLiteral("No captions"), LabelStyle::Muted, InspectorMark::None}));
    EXPECT_FALSE(s.captionType.enabled);
    EXPECT_FALSE(s.customCaptionEnabled);
    EXPECT_TRUE(s.captionTextShown);
}

TEST_F(InspectorStateTest, SpansGrowOnlyOverFreeCellsInsideTheGrid)
{
    struct Case
    {
        const char *name;
        int row;
        int column;
        // Changes the cells before the selection is made; empty where the fixture's grid will do
        // as it is.
        std::function<void(InspectorStateTest &)> arrange;
        // Down and Right make the span longer, and need free cells inside the grid; Up and Left
        // make it shorter, and need a span to take from. A cell without a span therefore has both
        // false.
        bool up, down, left, right;
    } cases[] = {
        {"top left, free neighbours", 0, 0, {}, false, true, false, true},
        {"right edge", 0, 2, {}, false, true, false, false},
        {"bottom row", 1, 0, {}, false, false, false, true},
        {"embedded neighbour", 0, 0, [](InspectorStateTest &t) { t.setType(0, 0, 1, ItemType::Embedded); }, false, true,
         false, false},
        {"covered neighbour", 0, 0, [](InspectorStateTest &t) { t.setType(0, 0, 1, ItemType::CoveredBySpan); }, false,
         true, false, false},
        {"spanning neighbour", 0, 0, [](InspectorStateTest &t) { t.setCell(0, 0, 1, item::verticalSpan, 1); }, false,
         true, false, false},
        {"neighbour below the span blocks Right", 0, 0,
         [](InspectorStateTest &t) {
             // A span counts the extra cells: 1 covers rows 0 and 1. To grow right, the cells at
             // column 1 of both rows must be free, and the embedded one in row 1 prevents it. Down
             // is out because the grid ends at row 1, and Up is possible because the span can
             // shrink.
             t.setCell(0, 0, 0, item::verticalSpan, 1);
             t.setType(0, 1, 0, ItemType::CoveredBySpan);
             t.setType(0, 1, 1, ItemType::Embedded);
         },
         true, false, false, false},
        {"spanning across reaches the edge", 0, 0,
         [](InspectorStateTest &t) {
             // A span of 2 takes columns 0 to 2, the whole width, so Right has nowhere to go and
             // Left can shrink it. The row below is free along its whole width, so Down stays
             // possible.
             t.setCell(0, 0, 0, item::horizontalSpan, 2);
             t.setType(0, 0, 1, ItemType::CoveredBySpan);
             t.setType(0, 0, 2, ItemType::CoveredBySpan);
         },
         false, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_input.pages.clear();
        m_input.selection.clear();
        SetUp();
        // Calling an empty std::function throws, so the rows without a change have to be passed
        // over.
        if (c.arrange)
            c.arrange(*this);
        select(0, c.row, c.column);
        const InspectorState s = state();
        EXPECT_EQ(s.spanUpEnabled, c.up);
        EXPECT_EQ(s.spanDownEnabled, c.down);
        EXPECT_EQ(s.spanLeftEnabled, c.left);
        EXPECT_EQ(s.spanRightEnabled, c.right);
    }
}

} // namespace
} // namespace vellora::workspace
