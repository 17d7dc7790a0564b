// Page turning by the wheel: one page per plain wheel event, one per gesture (phased, or
// a touchpad's without phases), and nothing sideways.
#include "workspace/WheelPaging.h"

#include <gtest/gtest.h>

#include <vector>

namespace vellora::testing {
namespace {

using workspace::WheelPaging;
using workspace::WheelSource;
using workspace::WheelTurn;

// One wheel event as fed to the paging. The time is part of the data, so gaps between events are
// exact and no test has to wait.
struct Step
{
    QPoint delta;
    Qt::ScrollPhase phase;
    qint64 timeMs;
    WheelSource source = WheelSource::Wheel;
};

// Steps that turn nothing leave no entry in turns, so an empty list means that no step turned a
// page.
struct Case
{
    const char *name;
    std::vector<Step> steps;
    std::vector<WheelTurn> turns; // the turns the steps make, in order
};

constexpr auto none = Qt::NoScrollPhase;
constexpr auto begin = Qt::ScrollBegin;
constexpr auto update = Qt::ScrollUpdate;
constexpr auto end = Qt::ScrollEnd;
constexpr auto momentum = Qt::ScrollMomentum;
constexpr auto back = WheelTurn::Previous;
constexpr auto forward = WheelTurn::Next;

// A touchpad swipe without phases.
std::vector<Step> swipe(QPoint each, int count, qint64 startMs, qint64 everyMs = 10)
{
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i)
        steps.push_back({each, none, startMs + i * everyMs, WheelSource::Touchpad});
    return steps;
}

// Plain wheel events, since the source is left at its default. A delta of 120 is a whole notch and
// smaller ones are fractions.
std::vector<Step> notches(int delta, int count, qint64 everyMs)
{
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i)
        steps.push_back({{0, delta}, none, i * everyMs});
    return steps;
}

// Times are not shifted: the second list must already start at the time it is meant to have after
// the first.
std::vector<Step> joined(std::vector<Step> a, const std::vector<Step> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(WheelPagingTest, TurnsOnePagePerGesture)
{
    // Wheel fractions add up to a notch: 16 steps of -15 reach -120 twice, so they turn two pages.
    // With -90, 60, -90 each change of direction drops the sum, which never reaches 120. For
    // touchpads the pause decides: the first swipe ends at 290 ms, so one starting at 350 belongs
    // to the same gesture and one starting at 1000 is new. A gesture that began sideways stays
    // spent even when it continues vertically.
    const std::vector<Case> cases = {
        {"a wheel notch down turns forward", {{{0, -120}, none, 0}}, {forward}},
        {"a wheel notch up turns back", {{{0, 120}, none, 0}}, {back}},
        {"notches 60 ms apart turn a page each", notches(-120, 3, 60), {forward, forward, forward}},
        {"notches at the same instant turn a page each", notches(120, 2, 0), {back, back}},
        {"fractions of a notch turn once a whole notch has turned", notches(-15, 16, 5), {forward, forward}},
        {"a fraction the other way starts the count again",
         {{{0, -90}, none, 0}, {{0, 60}, none, 5}, {{0, -90}, none, 10}},
         {}},
        {"a zero delta turns nothing", {{{0, 0}, none, 0}}, {}},
        {"a sideways notch turns nothing", {{{120, 0}, none, 0}}, {}},
        {"a touchpad swipe without phases turns one page", swipe({0, 6}, 60, 0), {back}},
        {"a slow touchpad start turns once the deltas add up", swipe({0, -5}, 5, 0), {forward}},
        {"a second swipe after a pause turns again",
         joined(swipe({0, -8}, 30, 0), swipe({0, -8}, 30, 1000)),
         {forward, forward}},
        {"swipes without a quiet gap are one gesture",
         joined(swipe({0, -8}, 30, 0), swipe({0, 8}, 30, 300 + 50)),
         {forward}},
        {"a mostly sideways swipe turns nothing", swipe({30, -10}, 20, 0), {}},
        {"a sideways start spends the gesture", joined(swipe({30, 0}, 2, 0), swipe({0, -30}, 10, 20)), {}},
        {"a touchpad clock that goes back starts a new gesture",
         {{{0, -120}, none, 5000, WheelSource::Touchpad}, {{0, -120}, none, 10, WheelSource::Touchpad}},
         {forward, forward}},
        {"a phased swipe turns once and its momentum nothing",
         {{{0, 0}, begin, 0},
          {{0, 10}, update, 10},
          {{0, 40}, update, 20},
          {{0, 40}, update, 30},
          {{0, 0}, end, 40},
          {{0, 60}, momentum, 50},
          {{0, 60}, momentum, 60}},
         {back}},
        {"a phased swipe of quick large steps turns once",
         {{{0, -120}, begin, 0}, {{0, -120}, update, 5}, {{0, -120}, update, 10}, {{0, 0}, end, 15}},
         {forward}},
        {"a new phased begin turns again at once",
         {{{0, -40}, begin, 0}, {{0, 0}, end, 10}, {{0, -40}, begin, 20}, {{0, 0}, end, 30}},
         {forward, forward}},
        {"a notch after a gesture turns at once",
         {{{0, -40}, begin, 0}, {{0, -40}, update, 10}, {{0, -120}, none, 20}},
         {forward, forward}},
    };
    for (const Case &c : cases) {
        // The paging remembers sums and gestures between events, so each row needs a fresh one.
        WheelPaging paging;
        std::vector<WheelTurn> turns;
        for (const Step &step : c.steps) {
            const WheelTurn turn = paging.feed(step.delta, step.phase, step.timeMs, step.source);
            // Turns are gathered over the whole row, so both a missing turn and one too many fail
            // the comparison. It does not tell which step made the turn.
            if (turn != WheelTurn::None)
                turns.push_back(turn);
        }
        EXPECT_EQ(turns, c.turns) << c.name;
    }
}

} // namespace
} // namespace vellora::testing
