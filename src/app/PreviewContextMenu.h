#pragma once

class QMenu;
class QWidget;

namespace vellora::app {

class Menu;

// The page preview's context menu. Each item has its own title and does what its twin
// in the menu bar does (the tag's command), enabled and ticked as the twin is, so that
// the page-item inspector's enabling reaches both. Items by position:
//   0 Place & Embed Image…   1 Place & Embed Multiple Images…   2 Add Images to Auto-Flow…
//   4 Show in File Manager   5 Open with Default App            6 Show Image Info
//   8 Show Image Previews    9 Show Guides and Markers          10 Show Auto-Flow Links
//   12 Zoom In               13 Zoom Out                        14 Fit to Window
//   16 Select All Cells on Page
// with separators at 3, 7, 11 and 15.
QMenu *installPreviewContextMenu(Menu &menu, QWidget &pageView);

} // namespace vellora::app
