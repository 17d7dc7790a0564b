#include "app/PageItemCommands.h"

#include "app/Menu.h"
#include "app/MenuTags.h"
#include "workspace/BatchPositioningSheet.h"
#include "workspace/InspectorPanel.h"
#include "workspace/PageItemTypeChanges.h"
#include "workspace/SelectedPictureFile.h"

#include <QAction>

namespace vellora::app {

namespace {

void followState(Menu &menu, const workspace::InspectorState &state)
{
    menu.setInspectorWanted(SkipFrames, state.skipEnabled);
    if (QAction *skip = menu.actionForTag(SkipFrames))
        skip->setText(state.unskip ? Menu::tr("Unskip") : Menu::tr("Skip"));
    menu.setInspectorWanted(AutomaticPositioning, state.positioning.enabled);
    menu.setInspectorWanted(ManualPositioning, state.positioning.enabled);
    menu.setInspectorWanted(AutomaticCaption, state.captionType.enabled);
    menu.setInspectorWanted(EditableCaption, state.captionType.enabled);
    menu.setInspectorWanted(ShowPictureInFileManager, state.contextEnabled.value(workspace::ContextReveal, false));
    menu.setInspectorWanted(OpenPicture, state.contextEnabled.value(workspace::ContextOpen, false));
}

} // namespace

void hostPageItemCommands(Menu &menu, workspace::InspectorPanel &inspector, workspace::PageItemTypeChanges &changes,
                          workspace::SelectedPictureFile &file, QWidget &window)
{
    workspace::InspectorCommands &commands = inspector.commands();
    commands.skip = [&changes] { changes.skipSelectedCells(); };
    commands.setPositioning = [&changes](bool manual) {
        manual ? changes.changeSelectionPositioningToManual() : changes.changeSelectionPositioningToAutomatic();
    };
    commands.setCaptionType = [&changes](bool editable) {
        editable ? changes.changeSelectionCaptionTypeToManual() : changes.changeSelectionCaptionTypeToAutomatic();
    };
    commands.openPath = [&file](const QString &path) { file.openPathComponent(path); };

    menu.setCommand(SkipFrames, [&changes] { changes.skipSelectedCells(); });
    menu.setCommand(AutomaticPositioning, [&changes] { changes.changeSelectionPositioningToAutomatic(); });
    menu.setCommand(ManualPositioning, [&changes] { changes.changeSelectionPositioningToManual(); });
    menu.setCommand(AutomaticCaption, [&changes] { changes.changeSelectionCaptionTypeToAutomatic(); });
    menu.setCommand(EditableCaption, [&changes] { changes.changeSelectionCaptionTypeToManual(); });
    menu.setCommand(BatchPositioning, [&changes, &window] { workspace::BatchPositioningSheet::run(changes, &window); });
    menu.setCommand(ShowPictureInFileManager, [&file] { file.showInFileManager(); });
    menu.setCommand(OpenPicture, [&file] { file.openWithDefaultApplication(); });
    // The type items are ticked as the inspector's pull-downs are (item 1 automatic, 2 the other).
    menu.setCheckedState(AutomaticPositioning, [&inspector] { return inspector.state().positioning.tickedItem == 1; });
    menu.setCheckedState(ManualPositioning, [&inspector] { return inspector.state().positioning.tickedItem == 2; });
    menu.setCheckedState(AutomaticCaption, [&inspector] { return inspector.state().captionType.tickedItem == 1; });
    menu.setCheckedState(EditableCaption, [&inspector] { return inspector.state().captionType.tickedItem == 2; });

    QObject::connect(&inspector, &workspace::InspectorPanel::stateChanged, &menu,
                     [&menu](const workspace::InspectorState &state) { followState(menu, state); });
    followState(menu, inspector.state());
}

} // namespace vellora::app
