#pragma once

class QWidget;

namespace vellora::workspace {
class ImageTypeChanges;
class InspectorPanel;
class PageItemTypeChanges;
class SelectedPictureFile;
} // namespace vellora::workspace

namespace vellora::app {

class Menu;

// The inspector's Skip button, its image type, positioning and caption pull-downs (with
// the locks and the batch sheets) and its path control, and the Image menu's items of
// the same commands (the batch sheets over `window`), carried out by the type changes
// and the selected picture's file.
// The type items are ticked as its pull-downs; their enabling follows the inspector
// (followInspector).
void hostPageItemCommands(Menu &menu, workspace::InspectorPanel &inspector, workspace::PageItemTypeChanges &changes,
                          workspace::ImageTypeChanges &imageTypes, workspace::SelectedPictureFile &file,
                          QWidget &window);

} // namespace vellora::app
