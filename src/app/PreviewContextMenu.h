#pragma once

class QMenu;
class QWidget;

namespace vellora::app {

class Menu;

// The page preview's context menu: the menu bar's own items for the frame under the
// selection (Place & Embed, Replace, Remove; the picture's file: show, open, information)
// and the three view toggles, so that titles, enabling and ticks are those of the menu bar.
// Items by position: 0 Place & Embed…, 4 Show in File Manager, 5 Open, 6 Show Info,
// 8 Show Image Previews, 9 Show Guides, 10 Show Links.
QMenu *installPreviewContextMenu(Menu &menu, QWidget &pageView);

} // namespace vellora::app
