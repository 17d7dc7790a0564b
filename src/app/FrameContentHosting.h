#pragma once

namespace vellora::model {
class ModelRoot;
class UserInteraction;
} // namespace vellora::model

namespace vellora::workspace {
class FrameSelection;
class InspectorPanel;
class PageItemTypeChanges;
} // namespace vellora::workspace

namespace vellora::app {

class Menu;

// The frame content commands for the inspector (Replace / Place, Remove, the span buttons
// and the flip button) and the Image menu (Place & Embed, Replace, Remove, fit, fill,
// centre, actual size, flip). The commands live as long as the inspector; the menu items
// are enabled as the inspector enables its controls (followInspector).
void hostFrameContentCommands(Menu &menu, workspace::InspectorPanel &inspector, model::ModelRoot &model,
                              workspace::FrameSelection &frames, workspace::PageItemTypeChanges &changes,
                              model::UserInteraction &user);

} // namespace vellora::app
