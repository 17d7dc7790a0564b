/*
 * Ties four menu commands to the inspector's scale and angle fields, one step up or down each.
 */
#include "app/ManualPlacementHosting.h"

#include "app/Menu.h"
#include "app/MenuTags.h"
#include "controls/NumericField.h"
#include "workspace/InspectorPanel.h"
#include "workspace/ManualPlacement.h"

namespace vellora::app {

void hostManualPlacement(Menu &menu, workspace::InspectorPanel &inspector)
{
    using workspace::PlacementValue;
    // The target is looked up when the command runs, not here, so without one the command does
    // nothing. The inspector is held by reference and must outlive the commands.
    const auto nudge = [&inspector](PlacementValue value, int steps) {
        return [&inspector, value, steps] {
            if (inspector.manualPlacement().target())
                inspector.placementField(value)->stepBy(steps);
        };
    };
    menu.setCommand(MenuTag::ScaleUp, nudge(PlacementValue::Scale, 1));
    menu.setCommand(MenuTag::ScaleDown, nudge(PlacementValue::Scale, -1));
    menu.setCommand(MenuTag::RotateLeft, nudge(PlacementValue::Angle, 1));
    menu.setCommand(MenuTag::RotateRight, nudge(PlacementValue::Angle, -1));
}

} // namespace vellora::app
