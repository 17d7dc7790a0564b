#pragma once

namespace vellora::workspace {
class InspectorPanel;
class Preview;
} // namespace vellora::workspace

namespace vellora::app {

class Menu;

// The Image menu's frame commands follow the inspector's every refresh (their enabling
// under the menu rule, and the flip tick); the inspector refreshes when the preview
// turns to another page or switches its toggles.
void followInspector(Menu &menu, workspace::InspectorPanel &inspector, workspace::Preview &preview);

} // namespace vellora::app
