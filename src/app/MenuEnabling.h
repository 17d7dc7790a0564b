#pragma once

#include <QHash>

namespace vellora::app {

// What the enabling of the menu items depends on, gathered afresh whenever one of
// these changes and whenever a menu opens.
struct MenuFacts
{
    bool documentOpen = false;
    // A sheet covers the main window: the splash, the Preferences, an alert, the
    // "Exporting Again" sheet or any other modal dialog.
    bool sheetShown = false;
    bool outputRunning = false;
    bool exportWindowOpen = false;
    bool exportAgainAvailable = false;
    bool canUndo = false;
    bool canRedo = false;
    // The frame commands as the page-item inspector last left them (tag → enabled);
    // a tag it never set is off.
    QHash<int, bool> inspectorWanted;
};

// Whether the item of the tag may be chosen. The one rule for the menus and for every
// command handler, so that a shortcut can do nothing its menu item would not allow:
// while an export or print runs, while the export window is open or while a sheet
// covers the window, nothing that could change, open or close a document can be chosen.
// Tags this program does not govern (the Window and Help menus) are always enabled.
bool isMenuItemEnabled(int tag, const MenuFacts &facts);

} // namespace vellora::app
