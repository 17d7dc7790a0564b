/*
 * Checks the rules for menu items and for window geometry through plain function calls, without
 * building a window. The menu tests fill a MenuFacts value, ask isMenuItemEnabled about single
 * tags, then change facts and ask again. The geometry tests pass sizes, frame margins and the
 * screen's available rectangle, and compare the result with worked values. Facts and rectangles
 * are local to each test, so the tests can run in any order.
 */
#include "app/MenuEnabling.h"
#include "app/MenuTags.h"
#include "app/WindowGeometry.h"

#include <gtest/gtest.h>

using namespace vellora::app;

namespace {

// The situations the menus meet, and for each the items that must be on.
struct Situation
{
    const char *name;
    MenuFacts facts;
};

// The common start: a document is open and the other facts keep their defaults, so a test shows
// what a fact does by changing it on its own copy.
MenuFacts withDocument()
{
    MenuFacts facts;
    facts.documentOpen = true;
    return facts;
}

// Each list is exact in both directions: an item that is on but not listed fails just like one
// that is listed but off. An open export window leaves the application items on, while a sheet or
// a running export turns those off as well, Quit included.
TEST(MenuEnabling, EachSituationEnablesExactlyItsItems)
{
    const QList<int> fileItems{New, Open, OpenRecent, Close, Save, SaveAs, Export, ExportAgain, Print};
    const QList<int> appItems{About, Preferences, CheckForUpdates, Quit};
    const QList<int> viewItems{EnterFullScreen,      ZoomIn,           ZoomOut, FitToWindow, ShowImagePreviews,
                               ShowGuidesAndMarkers, ShowAutoFlowLinks};
    const QList<int> imageDocumentItems{PlaceAndEmbedMultiple, AddToAutoFlow};

    MenuFacts none;
    MenuFacts sheet = withDocument();
    sheet.sheetShown = true;
    MenuFacts exporting = withDocument();
    exporting.outputRunning = true;
    // Set although an export runs, so that the empty list below also shows the running export
    // outweighing it.
    exporting.exportAgainAvailable = true;
    MenuFacts exportWindow = withDocument();
    exportWindow.exportWindowOpen = true;
    exportWindow.exportAgainAvailable = true;
    MenuFacts again = withDocument();
    again.exportAgainAvailable = true;

    struct Case
    {
        const char *name;
        MenuFacts facts;
        QList<int> enabled; // of the file, application, image and view items
    } cases[] = {
        {"no document", none, {New, Open, OpenRecent, About, Preferences, CheckForUpdates, Quit}},
        {"a document", withDocument(),
         QList<int>{New, Open, OpenRecent, Close, Save, SaveAs, Export, Print} + appItems + viewItems
             + imageDocumentItems},
        {"a sheet over the window", sheet, {}},
        {"an export runs", exporting, {}},
        {"the export window is open", exportWindow, appItems},
        {"after an export", again,
         QList<int>{New, Open, OpenRecent, Close, Save, SaveAs, Export, ExportAgain, Print} + appItems + viewItems
             + imageDocumentItems},
    };
    for (const Case &c : cases) {
        // ManualPositioningLabel stands in none of the expected lists, so it must be off in every
        // case.
        for (int tag : fileItems + appItems + viewItems + imageDocumentItems + QList<int>{ManualPositioningLabel})
            EXPECT_EQ(isMenuItemEnabled(tag, c.facts), c.enabled.contains(tag)) << c.name << ", tag " << tag;
    }
}

// A wish in inspectorWanted counts only while a document is open and no output runs. A tag without
// an entry, such as Replace here, is treated like one set to false.
TEST(MenuEnabling, FrameCommandsFollowTheInspectorOnlyWhileADocumentIsFree)
{
    MenuFacts facts = withDocument();
    facts.inspectorWanted = {{Remove, true}, {FitToFrame, false}, {ShowInfo, true}};
    EXPECT_TRUE(isMenuItemEnabled(Remove, facts));
    EXPECT_TRUE(isMenuItemEnabled(ShowInfo, facts));
    EXPECT_FALSE(isMenuItemEnabled(FitToFrame, facts));
    EXPECT_FALSE(isMenuItemEnabled(Replace, facts)); // never set
    facts.outputRunning = true;
    EXPECT_FALSE(isMenuItemEnabled(Remove, facts));
    EXPECT_FALSE(isMenuItemEnabled(ShowInfo, facts));
    facts.outputRunning = false;
    facts.documentOpen = false;
    EXPECT_FALSE(isMenuItemEnabled(Remove, facts));
}

// Redo stays off while canUndo is on, so the two cannot be driven by one fact.
TEST(MenuEnabling, UndoNeedsAStepAndAFreeDocument)
{
    MenuFacts facts = withDocument();
    EXPECT_FALSE(isMenuItemEnabled(Undo, facts));
    facts.canUndo = true;
    EXPECT_TRUE(isMenuItemEnabled(Undo, facts));
    EXPECT_FALSE(isMenuItemEnabled(Redo, facts));
    facts.outputRunning = true;
    EXPECT_FALSE(isMenuItemEnabled(Undo, facts));
}

TEST(MenuEnabling, WindowAndHelpItemsAreNeverHeldBack)
{
    MenuFacts busy = withDocument();
    busy.outputRunning = true;
    busy.sheetShown = true;
    for (int tag : {Minimize, Zoom, UsersGuide})
        EXPECT_TRUE(isMenuItemEnabled(tag, busy)) << tag;
}

// A fresh install ignores the stored size: 95 % of 1920 is 1824, at the full height of 1048.
// Otherwise the stored size is raised to the minimum first and cut to the screen last, which is
// why 1024 x 600 wins over 1157 x 696.
TEST(WindowGeometry, OpeningSizeFollowsTheStoredSizeTheMinimumAndTheScreen)
{
    const QRect screen(0, 32, 1920, 1048);
    const struct
    {
        const char *name;
        QSize stored;
        bool fresh;
        QRect available;
        QSize expected;
    } cases[] = {
        {"fresh install: 95 % of the width, full height", {1157, 696}, true, screen, {1824, 1048}},
        {"stored size below the minimum is raised", {800, 500}, false, screen, {1157, 696}},
        {"stored size kept", {1400, 900}, false, screen, {1400, 900}},
        {"stored size larger than the screen is clamped", {3000, 2000}, false, screen, {1920, 1048}},
        {"a small screen wins over the minimum", {1157, 696}, false, QRect(0, 0, 1024, 600), {1024, 600}},
        {"no screen: the minimum", {0, 0}, false, QRect(), {1157, 696}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(initialWindowSize(c.stored, c.fresh, c.available), c.expected) << c.name;
        EXPECT_TRUE(minimumWindowSize(c.available).width() <= kMinimumWindowSize.width()) << c.name;
    }
    EXPECT_EQ(minimumWindowSize(QRect(0, 0, 1024, 600)), QSize(1024, 600));
}

// Sizes are of the client area, so the frame is taken off the screen first. Under the title bar
// 768 - 39 - 1 leaves 728 in height, and a window off the bottom right moves to x = 1366 - 1 -
// 1157 = 208 and y = 768 - 1 - 600 = 167.
TEST(WindowGeometry, TheWholeFramedWindowIsMovedAndShrunkOntoTheScreen)
{
    const QRect laptop(0, 0, 1366, 768);
    const QMargins titleBar(1, 39, 1, 1);
    const struct
    {
        const char *name;
        QRect client;
        QMargins frame;
        QRect available;
        QRect expected;
    } cases[] = {
        {"as high as the screen, under a title bar: shorter by the frame", {35, 39, 1297, 768}, titleBar, laptop,
         {35, 39, 1297, 728}},
        {"fits already: stays", {100, 100, 1157, 600}, titleBar, laptop, {100, 100, 1157, 600}},
        {"off the bottom right: moved back", {400, 300, 1157, 600}, titleBar, laptop, {208, 167, 1157, 600}},
        {"off the top left: moved in", {-50, -20, 800, 600}, titleBar, laptop, {1, 39, 800, 600}},
        {"larger both ways", {0, 0, 3000, 2000}, titleBar, QRect(0, 32, 1920, 1048), {1, 71, 1918, 1008}},
        {"no frame yet", {0, 0, 1400, 900}, QMargins(), laptop, {0, 0, 1366, 768}},
        {"no screen: unchanged", {5, 5, 3000, 2000}, titleBar, QRect(), {5, 5, 3000, 2000}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fittedClientGeometry(c.client, c.frame, c.available), c.expected) << c.name;
}

// The states are flags that combine, so the active bit must neither prevent recording nor hide the
// full screen bit beside it.
TEST(WindowGeometry, OnlyTheNormalGeometryIsRecorded)
{
    EXPECT_TRUE(recordsWindowSize(Qt::WindowNoState));
    EXPECT_TRUE(recordsWindowSize(Qt::WindowActive));
    EXPECT_FALSE(recordsWindowSize(Qt::WindowMaximized));
    EXPECT_FALSE(recordsWindowSize(Qt::WindowFullScreen | Qt::WindowActive));
    EXPECT_FALSE(recordsWindowSize(Qt::WindowMinimized));
}

} // namespace
