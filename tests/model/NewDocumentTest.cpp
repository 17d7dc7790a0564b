// New documents from the splash: templates, presets, fitted frame sizes, page counts.
#include "support/FakeUserInteraction.h"
#include "support/ModelFixture.h"

#include "model/AppDocuments.h"
#include "model/StandardColors.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PageInfoKeys.h"
#include "model/keys/PreferencesKeys.h"

namespace vellora::model {
namespace {

namespace d = keys::document;
namespace c = keys::captions;
namespace pref = keys::preferences;

// Grids are given as rows, then columns. Preset numbers have gaps, such as 5 and 14, and these
// fall back to 4 × 3 just as numbers outside the range do, so a stored preset that is no longer
// usable still gives a grid.
TEST(LayoutPresetGrid, PresetsAndTheirFallBack)
{
    const struct
    {
        int preset;
        GridSize grid;
    } cases[] = {
        {0, {1, 1}},  {1, {2, 2}},  {4, {5, 5}},  {6, {1, 2}},  {13, {5, 1}}, {15, {2, 3}},
        {20, {5, 2}}, {22, {3, 4}}, {24, {3, 5}}, {28, {5, 4}}, {5, {4, 3}},  {14, {4, 3}},
        {21, {4, 3}}, {23, {4, 3}}, {26, {4, 3}}, {29, {4, 3}}, {-1, {4, 3}}, {1000, {4, 3}},
    };
    for (const auto &entry : cases) {
        const GridSize grid = layoutPresetGrid(entry.preset);
        EXPECT_EQ(grid.rows, entry.grid.rows) << "preset " << entry.preset;
        EXPECT_EQ(grid.columns, entry.grid.columns) << "preset " << entry.preset;
    }
}

// The room inside the margins is shared out, then 10 points per frame go to the gutter if there is
// more than one in that direction: 540 / 3 - 10 = 170 wide. A caption takes its height plus offset
// as well: 720 / 4 - 10 - 48 = 122 high.
TEST(FittedFrameSize, GuttersOnlyBetweenFramesAndAMinimumOfTen)
{
    const struct
    {
        float width, height;
        GridSize grid;
        bool captions;
        float expectedWidth, expectedHeight;
        // Rows that leave this out get a caption 3 points away from the frame. With -20, 25 of the
        // caption's 45 points lie outside, so the height is 170 - 25 = 145. With -50 nothing lies
        // outside and nothing is taken off.
        float captionOffset = 3;
    } cases[] = {
        {612, 792, {4, 3}, true, 170, 122},                                         // Classic portrait on letter
        {612, 792, {1, 1}, false, 540, 720},                                        // a single frame: no gutter
        {612, 792, {1, 1}, true, 540, 672},      {144, 144, {5, 5}, false, 10, 10}, // too small: the minimum
        {20, 20, {1, 1}, true, 10, 10},                                             // negative room: the minimum
        {612, 792, {4, 3}, true, 170, 170, -50}, // a caption inside the picture takes no room
        {612, 792, {4, 3}, true, 170, 145, -20}, // partly outside: the part outside
    };
    for (const auto &entry : cases) {
        // The margins are 36 on the four sides and the caption is 45 high, so a page of 20 × 20
        // has negative room and ends at the minimum.
        const FrameSize size = fittedFrameSize(entry.width, entry.height, 36, 36, 36, 36, entry.grid, entry.captions,
                                               45, entry.captionOffset);
        EXPECT_FLOAT_EQ(size.width, entry.expectedWidth);
        EXPECT_FLOAT_EQ(size.height, entry.expectedHeight);
    }
}

// The helpers read the settings of the current document, so a test creates a document first and
// then looks at what it put there.
class NewDocumentTest : public testing::ModelTest
{
protected:
    AppDocuments &documents() { return appDocuments(); }
    QVariant layout(const QString &key) { return globals().getDocumentValue().value(key); }
    QVariant caption(const QString &key) { return globals().getCaptionsValue().value(key); }
};

// The request holds the page count, the template and the state of the captions box. A new document
// must fill in its settings without counting as modified.
TEST_F(NewDocumentTest, ClassicPortraitOnLetterIsNotModifiedAndHasSinglePrecisionFrames)
{
    // Without a fresh row count from the template, this 9 would show up in the new document.
    document().setGlobal(QVariant(int(9)), d::rowCount); // a leftover of the last document
    ASSERT_TRUE(documents().createNewAppDocumentSplashScreen({1, ClassicPortrait, false}));

    EXPECT_EQ(layout(d::rowCount), QVariant(int(4)));
    EXPECT_EQ(layout(d::columnCount), QVariant(int(3)));
    // Checked apart from the value, because toFloat would also accept a double.
    EXPECT_EQ(layout(d::pictureFrameWidth).typeId(), QMetaType::Float);
    EXPECT_FLOAT_EQ(layout(d::pictureFrameWidth).toFloat(), 170.f);
    EXPECT_FLOAT_EQ(layout(d::pictureFrameHeight).toFloat(), 122.f);
    // The caption frame takes the width of the fitted picture frame.
    EXPECT_FLOAT_EQ(caption(c::textFrameWidth).toFloat(), 170.f);
    EXPECT_EQ(caption(c::addCaptions), QVariant(true)); // Classic ignores the box
    // The grid is also saved in the page info, and the two copies have to agree.
    EXPECT_EQ(globals().getPageInfoValue().value(keys::pageInfo::pageInfoSavedRows), QVariant(int(4)));
    EXPECT_EQ(globals().getPageInfoValue().value(keys::pageInfo::pageInfoSavedColumns), QVariant(int(3)));

    EXPECT_FALSE(documents().record(0).value(QStringLiteral("modified")).toBool());
    EXPECT_FALSE(globals().settingsChanged());
    // Looks for changes again after creation, which must not find any in an untouched document.
    documents().checkForModifiedDocument();
    EXPECT_FALSE(documents().record(0).value(QStringLiteral("modified")).toBool());
    EXPECT_EQ(documents().record(0).value(QStringLiteral("documentPath")),
              QVariant(QStringLiteral("Untitled-1.vldoc")));
    // The counter holds the number for the next untitled document, so it is already 2 once the
    // first has taken 1.
    EXPECT_EQ(documents().untitledCounter(), 2);
}

// The captions box counts for the custom templates alone: the classic one here has captions with
// the box off, and mosaic and collage have none with it on.
TEST_F(NewDocumentTest, TemplatesSetOrientationGridAndCaptionFrames)
{
    // Preset 0 is a single frame, which is where the 1 × 1 grid of the custom templates comes
    // from.
    preferences().setGlobal(QVariant(int(0)), pref::splashScreenLayoutPreset);
    const struct
    {
        // A plain int, so that a number beyond the last template can be passed too.
        int templateIndex;
        bool box;
        bool portrait;
        int rows, columns;
        bool captions;
    } cases[] = {
        {ClassicLandscape, false, false, 3, 4, true},
        {MosaicPortrait, true, true, 4, 3, false},
        {MosaicLandscape, true, false, 3, 4, false},
        {CollagePortrait, true, true, 4, 3, false},
        {CustomPortrait, true, true, 1, 1, true},
        {CustomLandscape, false, false, 1, 1, false},
        {42, true, false, 1, 1, true}, // out of range: the last template
    };
    for (const auto &entry : cases) {
        // Stops the test on failure, since the checks below would otherwise read the settings of
        // no new document.
        ASSERT_TRUE(documents().createNewAppDocumentSplashScreen({1, entry.templateIndex, entry.box}));
        EXPECT_EQ(layout(d::portrait), QVariant(entry.portrait)) << entry.templateIndex;
        EXPECT_EQ(layout(d::rowCount), QVariant(entry.rows)) << entry.templateIndex;
        EXPECT_EQ(layout(d::columnCount), QVariant(entry.columns)) << entry.templateIndex;
        EXPECT_EQ(caption(c::addCaptions), QVariant(entry.captions)) << entry.templateIndex;
        // Closed before the next case, so that documents do not pile up; the count after the loop
        // confirms that none is left.
        documents().closeDocumentMenuAction();
    }
    EXPECT_EQ(documents().openDocumentCount(), 0);
}

// One frame has no gutter and fills the room inside the margins: 612 - 72 = 540 wide and 792 - 72
// = 720 high. Captions take 45 + 3 off the height, which leaves 672.
TEST_F(NewDocumentTest, CustomPresetFillsTheLetterPage)
{
    preferences().setGlobal(QVariant(int(0)), pref::splashScreenLayoutPreset);
    ASSERT_TRUE(documents().createNewAppDocumentSplashScreen({1, CustomPortrait, true}));
    EXPECT_FLOAT_EQ(layout(d::pictureFrameWidth).toFloat(), 540.f);
    EXPECT_FLOAT_EQ(layout(d::pictureFrameHeight).toFloat(), 672.f);
    // The first document stays open here; the new one becomes current, so the height read below is
    // its own.
    ASSERT_TRUE(documents().createNewAppDocumentSplashScreen({1, CustomPortrait, false}));
    EXPECT_FLOAT_EQ(layout(d::pictureFrameHeight).toFloat(), 720.f);
}

// The collage template brings more than a grid: it also sets the picture shape, a random frame
// angle, the shadow, the fills and their colours.
TEST_F(NewDocumentTest, PhotoCollageLandscapeTakesTheCollageSettings)
{
    globals().pageModelFlags().frameAnglesNeedReset = false;
    ASSERT_TRUE(documents().createNewAppDocumentSplashScreen({1, CollageLandscape, true}));
    EXPECT_EQ(layout(d::portrait), QVariant(false));
    EXPECT_EQ(layout(d::rowCount), QVariant(int(3)));
    EXPECT_EQ(layout(d::columnCount), QVariant(int(4)));
    EXPECT_EQ(layout(d::pictureShapeType), QVariant(int(5)));
    EXPECT_EQ(layout(d::pictureFrameAngle), QVariant(int(7)));
    EXPECT_EQ(layout(d::pictureFrameAngleRandomize), QVariant(true));
    EXPECT_EQ(layout(d::backgroundOn), QVariant(true));
    EXPECT_EQ(layout(d::picFrameShadowOn), QVariant(true));
    EXPECT_EQ(layout(d::pictureBoxHasColorFill), QVariant(true));
    // Compared through rgb, so that the resulting colour counts and not the way it is held.
    EXPECT_EQ(document().colorValue(d::backgroundColor).rgb(), colors::brown().rgb());
    EXPECT_EQ(document().colorValue(d::polaroidColor).rgb(), colors::white().rgb());
    EXPECT_EQ(document().colorValue(d::pictureBoxColor).rgb(), colors::black().rgb());
    // The new document's first flow gave every frame its angle.
    EXPECT_FALSE(globals().pageModelFlags().frameAnglesNeedReset);
    EXPECT_FALSE(globals().pageModelFlags().fileListChanged);
}

// Page size and type are taken over from the splash preferences unchanged, and the page count is
// kept between 1 and 9999.
TEST_F(NewDocumentTest, PageSizeAndCountComeFromTheSplash)
{
    // Set once before the loop: creating and closing documents must leave these preferences in
    // place for the later cases.
    preferences().setGlobal(QVariant(841.8898f), pref::splashScreenPageWidth);
    preferences().setGlobal(QVariant(595.2756f), pref::splashScreenPageHeight);
    preferences().setGlobal(QVariant(int(2)), pref::splashScreenPageType);
    const struct
    {
        int requested;
        int pages;
    } cases[] = {{0, 1}, {-4, 1}, {1, 1}, {3, 3}, {99999, 9999}};
    for (const auto &entry : cases) {
        ASSERT_TRUE(documents().createNewAppDocumentSplashScreen({entry.requested, ClassicLandscape, true}));
        EXPECT_EQ(globals().getOutputValue().value(keys::output::numberOfPages), QVariant(entry.pages));
        // The stored setting and the output's own count have to agree, also where the request was
        // cut down.
        EXPECT_EQ(output().pageCount(), entry.pages);
        EXPECT_EQ(layout(d::width), QVariant(841.8898f));
        EXPECT_EQ(layout(d::height), QVariant(595.2756f));
        EXPECT_EQ(layout(d::pageType), QVariant(int(2)));
        documents().closeDocumentMenuAction();
    }
}

// The limit is on cells, which are pages times rows times columns, so a denser grid allows fewer
// pages.
TEST_F(NewDocumentTest, ANewDocumentHasNoMorePagesThanItsCellsAllow)
{
    const struct
    {
        int preset;
        // Preset 4 has 5 × 5 = 25 cells on a page. The division drops the remainder, as a page
        // that would pass the limit is not added. Preset 0 has one cell, and the full 9999 pages
        // fit.
        int pages;
    } cases[] = {{0, 9999}, {4, int(kMaximumCellCount / 25)}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.preset);
        preferences().setGlobal(QVariant(entry.preset), pref::splashScreenLayoutPreset);
        ASSERT_TRUE(documents().createNewAppDocumentSplashScreen({9999, CustomPortrait, false}));
        EXPECT_EQ(globals().getOutputValue().value(keys::output::numberOfPages), QVariant(entry.pages));
        EXPECT_EQ(output().pageCount(), entry.pages);
        documents().closeDocumentMenuAction();
    }
}

} // namespace
} // namespace vellora::model
