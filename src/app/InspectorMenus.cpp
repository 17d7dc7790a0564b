/*
 * Mirrors the inspector's state in the menu, writing the whole set of wanted flags again on each
 * state change. The preview's signals go to the inspector, not to the menu, which hears of their
 * effect only through the inspector's own signal. The flip tick is not pushed this way but asked
 * of the inspector through a callback.
 */
#include "app/InspectorMenus.h"

#include "app/Menu.h"
#include "app/MenuTags.h"
#include "workspace/InspectorPanel.h"
#include "workspace/Preview.h"

#include <QAction>

namespace vellora::app {

namespace {

void applyWanted(Menu &menu, const workspace::InspectorState &state)
{
    menu.setInspectorWanted(MenuTag::PlaceAndEmbed, state.placeAndEmbedEnabled);
    menu.setInspectorWanted(MenuTag::Replace, state.replaceCommandEnabled);
    menu.setInspectorWanted(MenuTag::Remove, state.removeCommandEnabled);
    // These nine tags share one flag, so they are wanted or unwanted together.
    for (const int tag :
         {FitToFrame, FillFrame, Center, ActualSize, ScaleUp, ScaleDown, RotateLeft, RotateRight, FlipHorizontally})
        menu.setInspectorWanted(tag, state.manualCommandsEnabled);
    menu.setInspectorWanted(MenuTag::SkipFrames, state.skipEnabled);
    // The label follows the state too; without an action for the tag only the text is skipped.
    if (QAction *skip = menu.actionForTag(MenuTag::SkipFrames))
        skip->setText(state.skipLabel);
    // Both items of a choice get the same flag: when the image type is not enabled, neither
    // alternative is wanted, whichever is in force.
    menu.setInspectorWanted(MenuTag::AutoFlowImage, state.imageType.enabled);
    menu.setInspectorWanted(MenuTag::EmbeddedImage, state.imageType.enabled);
    menu.setInspectorWanted(MenuTag::AutomaticPositioning, state.positioning.enabled);
    menu.setInspectorWanted(MenuTag::ManualPositioning, state.positioning.enabled);
    menu.setInspectorWanted(MenuTag::AutomaticCaption, state.captionType.enabled);
    menu.setInspectorWanted(MenuTag::EditableCaption, state.captionType.enabled);
    menu.setInspectorWanted(MenuTag::ShowPictureInFileManager, state.contextEnabled.value(workspace::ContextReveal));
    menu.setInspectorWanted(MenuTag::OpenPicture, state.contextEnabled.value(workspace::ContextOpen));
    // The report, or the reason there is none; nothing to show for other frames.
    menu.setInspectorWanted(MenuTag::ShowInfo, state.imageInfo != workspace::ImageInfoStatus::DisableAll);
}

} // namespace

void followInspector(Menu &menu, workspace::InspectorPanel &inspector, workspace::Preview &preview)
{
    // With the menu as context object, the connection ends when either the menu or the inspector
    // is destroyed, so the captured menu reference is not used after its end.
    QObject::connect(&inspector, &workspace::InspectorPanel::stateChanged, &menu,
                     [&menu](const workspace::InspectorState &state) { applyWanted(menu, state); });
    menu.setCommand(MenuTag::ShowInfo, [&inspector] { inspector.toggleImageInfo(); });
    menu.setCheckedState(MenuTag::FlipHorizontally, [&inspector] { return inspector.state().flipTicked; });
    QObject::connect(&preview, &workspace::Preview::pageChanged, &inspector,
                     &workspace::InspectorPanel::setPageItemButtonsStatus);
    QObject::connect(&preview, &workspace::Preview::togglesChanged, &inspector,
                     &workspace::InspectorPanel::setPageItemButtonsStatus);
    // A new connection does not replay earlier signals, so the present state is applied once by
    // hand; otherwise the flags would wait for the next change.
    applyWanted(menu, inspector.state());
}

} // namespace vellora::app
