/*
 * Feeds mouse positions to the state behind a popover's close button and drag icon, with no widget
 * involved. A press followed by a move of more than 4 points becomes a drag, which hides the close
 * button, and detaching hides both. A release comes in two steps, mouseUp and then afterMouseUp,
 * and only the second settles what shows. Closing resets everything.
 */
#include "controls/PopoverDecorations.h"

#include <gtest/gtest.h>

using vellora::controls::PopoverDecorations;

namespace {

struct Shown
{
    bool close;
    bool dragIcon;
};

void expectShown(const PopoverDecorations &d, Shown shown, const char *when)
{
    EXPECT_EQ(d.closeButtonVisible(), shown.close) << when;
    EXPECT_EQ(d.dragIconVisible(), shown.dragIcon) << when;
}

} // namespace

TEST(PopoverDecorations, AClickWithoutMovingKeepsBothShown)
{
    PopoverDecorations d;
    d.mouseDown({10, 10});
    d.mouseDragged({13, 10}); // within 4 points
    expectShown(d, {true, true}, "pressed");
    d.mouseUp();
    d.afterMouseUp();
    expectShown(d, {true, true}, "released");
}

TEST(PopoverDecorations, ADragHidesTheCloseButtonUntilItEndsAttached)
{
    PopoverDecorations d;
    d.mouseDown({10, 10});
    // 3 across and 4 down make 5 points in a straight line, past the limit of 4.
    d.mouseDragged({13, 14}); // 5 points
    expectShown(d, {false, true}, "dragged 5 points");
    d.mouseDragged({10, 10}); // back near the start: still hidden for this drag
    d.update();
    expectShown(d, {false, true}, "dragged back");
    d.mouseUp();
    expectShown(d, {false, true}, "released, not yet settled");
    d.afterMouseUp();
    expectShown(d, {true, true}, "released attached");
    EXPECT_FALSE(d.isDetached());

    // The next press starts a drag of its own.
    d.mouseDown({50, 50});
    // 6 points from the new press, so the drag before it leaves nothing behind that would stop
    // this one.
    d.mouseDragged({56, 50});
    expectShown(d, {false, true}, "second drag");
}

TEST(PopoverDecorations, DetachingHidesBothUntilTheyShowAgainAfterClosing)
{
    PopoverDecorations d;
    d.mouseDown({0, 0});
    d.mouseDragged({6, 0});
    EXPECT_TRUE(d.shouldDetach());
    // The state only advises through shouldDetach. It counts as detached once the caller reports
    // that it has happened.
    d.didDetach();
    expectShown(d, {false, false}, "detached mid-drag");
    d.mouseUp();
    d.afterMouseUp();
    expectShown(d, {false, false}, "detached, released");
    EXPECT_TRUE(d.isDetached());

    // A later click in the floating window brings nothing back.
    d.mouseDown({3, 3});
    d.mouseUp();
    d.afterMouseUp();
    expectShown(d, {false, false}, "clicked while detached");

    d.didClose();
    EXPECT_FALSE(d.isDetached());
    EXPECT_FALSE(d.mouseIsDown());
    expectShown(d, {true, true}, "closed");
}

TEST(PopoverDecorations, ClosingMidDragClearsTheDrag)
{
    PopoverDecorations d;
    d.mouseDown({0, 0});
    d.mouseDragged({0, 9});
    d.didClose();
    expectShown(d, {true, true}, "closed while pressed");
    // Arrives with no mouseUp before it, as the close came while the button was down. It must not
    // bring the drag back.
    d.afterMouseUp();
    expectShown(d, {true, true}, "a late release");
}
