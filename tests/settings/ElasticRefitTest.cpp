/*
 * Checks the arithmetic that resizes picture and caption frames when the printable area, the
 * caption's room or the grid counts change. The tests start from one consistent layout, change a
 * few inputs and compare the frames that elasticRefit returns, along with its flag for a changed
 * grid. Two further tests feed a result back in as the next input, since a re-fit must settle and
 * not shrink the frames again. The last one checks captionAllowance, which supplies the caption's
 * room that a re-fit works with.
 */
#include "settings/ElasticRefit.h"

#include "model/Schema.h"

#include <gtest/gtest.h>

namespace vellora::settings {
namespace {

// A US Letter page with half-inch margins, 4 × 3 frames laid out for it, captions below.
RefitInput letter()
{
    // The current and the remembered values agree here, so a re-fit of this input changes nothing
    // and a case shows just the effect of its own edit. The page is 612 by 792 points, less 36 on
    // each side. The caption's room of 48 is its height of 45 plus its offset of 3, and four rows
    // of 120 + 48 take 672 of the 720 points.
    RefitInput in;
    in.availableWidth = 540;
    in.availableHeight = 720;
    in.captionAllowance = 48;
    in.lastAvailableWidth = 540;
    in.lastAvailableHeight = 720;
    in.lastCaptionHeight = 48;
    in.rows = in.savedRows = 4;
    in.columns = in.savedColumns = 3;
    in.frames = {150, 120, 150, 45, 3};
    return in;
}

struct RefitCase
{
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(RefitInput &);
    FrameSizes frames;
    // Expected true where a count differs from the saved one and the layout is elastic; a changed
    // area or caption alone leaves it false.
    bool gridRefit;
};

void PrintTo(const RefitCase &refitCase, std::ostream *os)
{
    *os << refitCase.name;
}

class ElasticRefitTable : public ::testing::TestWithParam<RefitCase>
{};

TEST_P(ElasticRefitTable, FramesFollowTheAreaAndTheGrid)
{
    // Each case edits its own fresh copy, so the cases do not depend on their order.
    RefitInput in = letter();
    GetParam().change(in);
    const RefitResult out = elasticRefit(in);
    const FrameSizes &want = GetParam().frames;
    EXPECT_FLOAT_EQ(out.frames.pictureWidth, want.pictureWidth);
    EXPECT_FLOAT_EQ(out.frames.pictureHeight, want.pictureHeight);
    EXPECT_FLOAT_EQ(out.frames.textWidth, want.textWidth);
    EXPECT_FLOAT_EQ(out.frames.textHeight, want.textHeight);
    EXPECT_FLOAT_EQ(out.frames.textOffset, want.textOffset);
    EXPECT_EQ(out.gridRefit, GetParam().gridRefit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ElasticRefitTable,
    ::testing::Values(
        RefitCase{"NothingChanged", [](RefitInput &) {}, {150, 120, 150, 45, 3}, false},
        RefitCase{"NarrowerArea", [](RefitInput &in) { in.availableWidth = 500; },
                  {150.f * 500 / 540, 120, 150.f * 500 / 540, 45, 3}, false},
        // One column takes the whole width, any other count the room the old ones took.
        RefitCase{"OneColumn", [](RefitInput &in) { in.columns = 1; }, {540, 120, 540, 45, 3}, true},
        RefitCase{"FourColumns", [](RefitInput &in) { in.columns = 4; }, {112.5f, 120, 112.5f, 45, 3}, true},
        RefitCase{"NarrowerAreaAndOneColumn",
                  [](RefitInput &in) {
                      // The one column takes the new width of 500, not the remembered 540 nor the
                      // old frame scaled by 500 / 540.
                      in.availableWidth = 500;
                      in.columns = 1;
                  },
                  {500, 120, 500, 45, 3}, true},
        // One row takes the whole height less the caption's room; the caption stays.
        RefitCase{"OneRowWithCaptionsBelow", [](RefitInput &in) { in.rows = 1; }, {150, 672, 150, 45, 3}, true},
        RefitCase{"OneRowOfALowerArea",
                  [](RefitInput &in) {
                      // The area scales first: 360 / 720 halves the caption to 22.5 and its offset
                      // to 1.5, a room of 24. The single row then takes 360 - 24 = 336.
                      in.availableHeight = 360;
                      in.rows = 1;
                  },
                  {150, 336, 150, 22.5f, 1.5f}, true},
        RefitCase{"OneRowCaptionInsideThePicture",
                  [](RefitInput &in) {
                      // The caption is 45 high and starts 50 inside the picture, so it needs no
                      // room and the picture gets the full 720.
                      in.captionAllowance = in.lastCaptionHeight = 0;
                      in.frames = {150, 170, 150, 45, -50};
                      in.rows = 1;
                  },
                  {150, 720, 150, 45, -50}, true},
        RefitCase{"OneRowCaptionPartlyOutOfThePicture",
                  [](RefitInput &in) {
                      // Of the 45 points, 20 lie over the picture and 25 outside, which leaves 720
                      // - 25 = 695 for the picture.
                      in.captionAllowance = in.lastCaptionHeight = 25;
                      in.frames = {150, 145, 150, 45, -20};
                      in.rows = 1;
                  },
                  {150, 695, 150, 45, -20}, true},
        // A caption higher than the page: picture and caption share the page's height.
        RefitCase{"OneRowCaptionHigherThanThePage",
                  [](RefitInput &in) {
                      // Subtracting 903 from 720 would give a negative height. Instead picture,
                      // caption and offset, together 1023, are all scaled by 720 / 1023, to about
                      // 84.5, 633.4 and 2.1, which add up to 720.
                      in.captionAllowance = in.lastCaptionHeight = 903;
                      in.frames = {150, 120, 150, 900, 3};
                      in.rows = 1;
                  },
                  {150, 120.f * 720 / 1023, 150, 900.f * 720 / 1023, 3.f * 720 / 1023}, true},
        // Back from one row the rows share its room, caption included.
        RefitCase{"FromOneRowToFour",
                  [](RefitInput &in) {
                      // Each height is divided by four: 672 to 168, 45 to 11.25 and 3 to 0.75. One
                      // row then takes 180 points, and four of them fill the 720.
                      in.savedRows = 1;
                      in.frames = {150, 672, 150, 45, 3};
                  },
                  {150, 168, 150, 11.25f, 0.75f}, true},
        RefitCase{"EightRows", [](RefitInput &in) { in.rows = 8; }, {150, 60, 150, 22.5f, 1.5f}, true},
        RefitCase{"LowerAreaScalesCaptionsToo", [](RefitInput &in) { in.availableHeight = 360; },
                  {150, 60, 150, 22.5f, 1.5f}, false},
        RefitCase{"CaptionsOff", [](RefitInput &in) { in.captionAllowance = 0; }, {150, 168, 150, 45, 3}, false},
        RefitCase{"CaptionsOn",
                  [](RefitInput &in) {
                      // The reverse of CaptionsOff: the room grows from 0 to 48 and comes off the
                      // picture, 168 - 48 = 120, while the caption keeps its size.
                      in.lastCaptionHeight = 0;
                      in.frames.pictureHeight = 168;
                  },
                  {150, 120, 150, 45, 3}, false},
        // Only the part of a caption outside the picture takes room from it.
        RefitCase{"CaptionsOffPartlyOutOfThePicture",
                  [](RefitInput &in) {
                      // The picture gains only the 25 points the caption had outside it, 120 + 25
                      // = 145, not its full height of 45.
                      in.captionAllowance = 0;
                      in.lastCaptionHeight = 25;
                      in.frames.textOffset = -20;
                  },
                  {150, 145, 150, 45, -20}, false},
        RefitCase{"CaptionsOnPartlyOutOfThePicture",
                  [](RefitInput &in) {
                      // The same 25 points are taken back, so turning captions off and on returns
                      // to 120.
                      in.captionAllowance = 25;
                      in.lastCaptionHeight = 0;
                      in.frames = {150, 145, 150, 45, -20};
                  },
                  {150, 120, 150, 45, -20}, false},
        // A picture smaller than the caption's room: the two share the picture's height.
        RefitCase{"CaptionsOnOverASmallPicture",
                  [](RefitInput &in) {
                      // Taking 48 from 30 would leave less than nothing. The 30 points are shared
                      // in the proportion 30 : 45 : 3 instead, each part times 30 / 78, about
                      // 11.5, 17.3 and 1.2.
                      in.lastCaptionHeight = 0;
                      in.frames.pictureHeight = 30;
                  },
                  {150, 900.f / 78, 150, 1350.f / 78, 90.f / 78}, false},
        // A page made smaller than its margins: the area counts as 10 points.
        RefitCase{"AreaBelowTheMinimum", [](RefitInput &in) { in.availableWidth = -20; },
                  {1500.f / 540, 120, 1500.f / 540, 45, 3}, false},
        // Frames go below the fields' minimum where the grid asks for it.
        RefitCase{"ManyColumnsShareTheRoom", [](RefitInput &in) { in.columns = 300; }, {1.5f, 120, 1.5f, 45, 3},
                  true},
        RefitCase{"Fixed",
                  [](RefitInput &in) {
                      // With elastic off, neither the area nor the counts touch the frames, and
                      // the changed counts do not raise the grid flag either.
                      in.elastic = false;
                      in.availableWidth = 500;
                      in.rows = 1;
                      in.columns = 4;
                  },
                  {150, 120, 150, 45, 3}, false},
        // Until a layout has been seen, or when it saw no area, nothing scales.
        RefitCase{"NoLayoutSeenYet",
                  [](RefitInput &in) {
                      // Here -1 stands for no earlier layout. It must not enter a ratio, nor count
                      // as a caption room that has changed to 0.
                      in.lastAvailableWidth = in.lastAvailableHeight = in.lastCaptionHeight = -1;
                      in.availableWidth = 500;
                      in.availableHeight = 360;
                      in.captionAllowance = 0;
                  },
                  {150, 120, 150, 45, 3}, false},
        RefitCase{"RememberedAreaOfZero",
                  [](RefitInput &in) {
                      // A zero would be a divisor in the scale and a negative height would turn
                      // the frames' sign, so neither axis is scaled.
                      in.lastAvailableWidth = 0;
                      in.lastAvailableHeight = -5;
                      in.availableWidth = 500;
                      in.availableHeight = 360;
                  },
                  {150, 120, 150, 45, 3}, false}),
    [](const ::testing::TestParamInfo<RefitCase> &info) { return std::string(info.param.name); });

TEST(ElasticRefit, RemembersTheAreaItFittedTo)
{
    RefitInput in = letter();
    in.availableWidth = -20;
    in.availableHeight = 360;
    in.captionAllowance = 0;
    const RefitResult out = elasticRefit(in);
    // The area remembered is the one used, raised to the minimum of 10, and not the -20 passed in;
    // the next scale is taken from this value.
    EXPECT_FLOAT_EQ(out.lastAvailableWidth, 10);
    EXPECT_FLOAT_EQ(out.lastAvailableHeight, 360);
    EXPECT_FLOAT_EQ(out.lastCaptionHeight, 0);

    // A second re-fit from what the first remembered changes nothing more.
    in.frames = out.frames;
    // All three remembered values go back in together with the frames. Were one left at its old
    // value, the same change would be applied twice.
    in.lastAvailableWidth = out.lastAvailableWidth;
    in.lastAvailableHeight = out.lastAvailableHeight;
    in.lastCaptionHeight = out.lastCaptionHeight;
    in.availableWidth = 10;
    // The comparison is exact: with equal areas and rooms the scale is 1, so repeated re-fits must
    // not drift by rounding.
    EXPECT_EQ(elasticRefit(in).frames, out.frames);
}

TEST(ElasticRefit, ASecondRefitBeforeTheNextLayoutChangesNothing)
{
    // Twice as many rows halve the captions too; the room they now take is remembered.
    RefitInput in = letter();
    in.rows = 8;
    const RefitResult first = elasticRefit(in);
    // Going from 4 to 8 rows halves 45 + 3 = 48 to 24. Were 48 remembered, the next re-fit would
    // see captions that lost room and give it to the picture.
    EXPECT_FLOAT_EQ(first.lastCaptionHeight, 24);

    in.frames = first.frames;
    in.lastCaptionHeight = first.lastCaptionHeight;
    // The caption's room worked out afresh from the new frames, 22.5 + 1.5 = 24, equal to the
    // remembered one.
    in.captionAllowance = first.frames.textHeight + first.frames.textOffset;
    // The new count must be taken as the saved one, or the rows would be halved a second time.
    in.savedRows = 8;
    EXPECT_EQ(elasticRefit(in).frames, first.frames);
}

TEST(ElasticRefit, CaptionAllowanceIsTheCaptionsRoomOutsideThePicture)
{
    namespace cap = model::schema::captions;
    struct Case
    {
        bool on;
        model::CaptionPositioning positioning;
        float offset;
        float allowance;
    };
    using P = model::CaptionPositioning;
    // The room is height plus offset, never below zero: 45 + 3 = 48 and 45 - 20 = 25. At -45 it is
    // exactly 0, and at -50 it stays 0 instead of becoming -5. Above and below count alike, while
    // captions over the picture or turned off take no room.
    const Case cases[] = {{true, P::Below, 3, 48},   {true, P::Above, 3, 48},  {true, P::Below, -20, 25},
                          {true, P::Above, -20, 25}, {true, P::Below, -45, 0}, {true, P::Below, -50, 0},
                          {true, P::Above, -50, 0},  {true, P::Over, 3, 0},    {false, P::Below, 3, 0}};
    for (const Case &c : cases) {
        // Names the failing row, since all rows share the one expectation below.
        SCOPED_TRACE(::testing::Message() << int(c.positioning) << " offset " << c.offset << " on " << c.on);
        const QVariantMap captions{{cap::addCaptions.name(), c.on},
                                   {cap::positioning.name(), int(c.positioning)},
                                   {cap::textFrameHeight.name(), 45.0f},
                                   {cap::textFrameOffset.name(), c.offset}};
        // The caption height is 45 in all the rows, so the allowance varies with the switch, the
        // position and the offset alone.
        EXPECT_FLOAT_EQ(captionAllowance(captions), c.allowance);
    }
}

} // namespace
} // namespace vellora::settings
