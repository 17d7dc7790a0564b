#pragma once

namespace vellora::workspace {
class InspectorPanel;
}

namespace vellora::app {

class Menu;

// The Image menu's nudges of a picture positioned by hand: scale up and down by 1 % and
// rotate by 1º (counter-clockwise is the positive angle). Each is a click of the
// inspector's stepper, so typing pending in that field is stored first and the whole
// nudge is one undo step.
void hostManualPlacement(Menu &menu, workspace::InspectorPanel &inspector);

} // namespace vellora::app
