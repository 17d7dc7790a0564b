/*
 * Connects two front ends, the inspector's controls and the menu's items, to the same operations
 * on the selected page items and picture file. Where both offer a choice, they end in the same
 * call on the type-change objects, so neither holds logic of its own. Tick marks run the other
 * way: the menu reads them from the inspector's state.
 */
#include "app/PageItemCommands.h"

#include "app/Menu.h"
#include "app/MenuTags.h"
#include "workspace/BatchCaptionsSheet.h"
#include "workspace/BatchImageTypeSheet.h"
#include "workspace/BatchPositioningSheet.h"
#include "workspace/ImageTypeChanges.h"
#include "workspace/InspectorPanel.h"
#include "workspace/PageItemTypeChanges.h"
#include "workspace/SelectedPictureFile.h"

namespace vellora::app {

// The closures capture the services, the inspector and the window by reference, so those objects
// must outlive any use of the commands stored here.
void hostPageItemCommands(Menu &menu, workspace::InspectorPanel &inspector, workspace::PageItemTypeChanges &changes,
                          workspace::ImageTypeChanges &imageTypes, workspace::SelectedPictureFile &file,
                          QWidget &window)
{
    // True means embedded and false means auto-flow; the two image type items of the menu pass
    // these values, and the inspector passes its own.
    const auto setImageType = [&imageTypes](bool embedded) {
        embedded ? imageTypes.changeSelectionImageTypeToEmbedded() : imageTypes.changeSelectionImageTypeToAutoFlow();
    };
    const auto lockPage = [&imageTypes] { imageTypes.lockFlowImagesOnPage(); };
    const auto lockDocument = [&imageTypes] { imageTypes.lockFlowImagesInDocument(); };
    const auto batchImageType = [&imageTypes, &window] {
        workspace::BatchImageTypeSheet::showOver(imageTypes, &window);
    };
    const auto batchCaptions = [&changes, &window] { workspace::BatchCaptionsSheet::showOver(changes, &window); };

    // This must be a reference: filling a copy would leave the inspector's own commands unset.
    workspace::InspectorCommands &commands = inspector.commands();
    commands.skip = [&changes] { changes.skipSelectedCells(); };
    commands.setImageType = setImageType;
    commands.lockPage = lockPage;
    commands.lockDocument = lockDocument;
    commands.batchImageType = batchImageType;
    commands.batchCaptions = batchCaptions;
    // True selects manual positioning, just as true selects the editable caption below, which the
    // changes object calls manual.
    commands.setPositioning = [&changes](bool manual) {
        manual ? changes.changeSelectionPositioningToManual() : changes.changeSelectionPositioningToAutomatic();
    };
    commands.setCaptionType = [&changes](bool editable) {
        editable ? changes.changeSelectionCaptionTypeToManual() : changes.changeSelectionCaptionTypeToAutomatic();
    };
    commands.openPath = [&file](const QString &path) { file.openPathComponent(path); };

    menu.setCommand(SkipFrames, [&changes] { changes.skipSelectedCells(); });
    menu.setCommand(AutoFlowImage, [setImageType] { setImageType(false); });
    menu.setCommand(EmbeddedImage, [setImageType] { setImageType(true); });
    menu.setCommand(LockPageAutoFlow, lockPage);
    menu.setCommand(LockDocumentAutoFlow, lockDocument);
    menu.setCommand(BatchImageType, batchImageType);
    menu.setCommand(BatchCaptions, batchCaptions);
    menu.setCommand(AutomaticPositioning, [&changes] { changes.changeSelectionPositioningToAutomatic(); });
    menu.setCommand(ManualPositioning, [&changes] { changes.changeSelectionPositioningToManual(); });
    menu.setCommand(AutomaticCaption, [&changes] { changes.changeSelectionCaptionTypeToAutomatic(); });
    menu.setCommand(EditableCaption, [&changes] { changes.changeSelectionCaptionTypeToManual(); });
    // Batch positioning is hosted in the menu alone; the inspector gets only the batch sheets for
    // image types and captions.
    menu.setCommand(BatchPositioning,
                    [&changes, &window] { workspace::BatchPositioningSheet::showOver(changes, &window); });
    menu.setCommand(ShowPictureInFileManager, [&file] { file.showInFileManager(); });
    menu.setCommand(OpenPicture, [&file] { file.openWithDefaultApplication(); });
    // The type items are ticked as the inspector's pull-downs are (item 1 automatic or
    // auto-flow, 2 the other).
    menu.setCheckedState(AutoFlowImage, [&inspector] { return inspector.state().imageType.tickedItem == 1; });
    // A function is handed over instead of a value, so the state is read when the tick is asked
    // for. With tickedItem 2 this item is ticked and auto-flow is not; with any value other than 1
    // or 2, neither is.
    menu.setCheckedState(EmbeddedImage, [&inspector] { return inspector.state().imageType.tickedItem == 2; });
    menu.setCheckedState(AutomaticPositioning, [&inspector] { return inspector.state().positioning.tickedItem == 1; });
    menu.setCheckedState(ManualPositioning, [&inspector] { return inspector.state().positioning.tickedItem == 2; });
    menu.setCheckedState(AutomaticCaption, [&inspector] { return inspector.state().captionType.tickedItem == 1; });
    menu.setCheckedState(EditableCaption, [&inspector] { return inspector.state().captionType.tickedItem == 2; });
}

} // namespace vellora::app
