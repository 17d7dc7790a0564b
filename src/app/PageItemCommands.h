#pragma once

class QWidget;

namespace vellora::workspace {
class InspectorPanel;
class PageItemTypeChanges;
class SelectedPictureFile;
} // namespace vellora::workspace

namespace vellora::app {

class Menu;

// The inspector's Skip button, its positioning and caption pull-downs and its path
// control, and the Image menu's items of the same commands (with the batch positioning
// sheet over `window`), carried out by the type changes and the selected picture's file.
// The menu items follow the inspector's every refresh: enabled as it enables its own
// controls, Skip titled "Unskip" when it is, the type items ticked as its pull-downs.
void hostPageItemCommands(Menu &menu, workspace::InspectorPanel &inspector, workspace::PageItemTypeChanges &changes,
                          workspace::SelectedPictureFile &file, QWidget &window);

} // namespace vellora::app
