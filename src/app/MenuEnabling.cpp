/*
 * Answers from the tag and the given facts alone, so the menus and the commands get the same
 * result for the same facts. Two conditions, nothing covering or running and the export window
 * closed, are worked out first and combined with an open document; the switch then picks what a
 * group of tags needs.
 */
#include "app/MenuEnabling.h"

#include "app/MenuTags.h"

namespace vellora::app {

bool isMenuItemEnabled(int tag, const MenuFacts &facts)
{
    const bool free = !facts.sheetShown && !facts.outputRunning;
    const bool closed = !facts.exportWindowOpen;
    const bool document = facts.documentOpen && free && closed;

    switch (tag) {
    case About:
    case Preferences:
    case CheckForUpdates:
    case Quit:
        return free;
    case Undo:
        return document && facts.canUndo;
    case Redo:
        return document && facts.canRedo;
    case New:
    case Open:
    case OpenRecent:
        return free && closed;
    case Close:
    case Save:
    case SaveAs:
    case Export:
    case Print:
        return document;
    // No open document is asked for here; exportAgainAvailable stands in its place.
    case ExportAgain:
        return facts.exportAgainAvailable && free && closed;
    case ManualPositioningLabel:
        return false;
    case PlaceAndEmbedMultiple:
    case AddToAutoFlow:
    case BatchPositioning:
    case LockPageAutoFlow:
    case LockDocumentAutoFlow:
    case BatchImageType:
    case BatchCaptions:
        return document;
    case PlaceAndEmbed:
    case Replace:
    case Remove:
    case FitToFrame:
    case FillFrame:
    case Center:
    case ActualSize:
    case ScaleUp:
    case ScaleDown:
    case RotateLeft:
    case RotateRight:
    case FlipHorizontally:
    case SkipFrames:
    case AutomaticPositioning:
    case ManualPositioning:
    case AutomaticCaption:
    case EditableCaption:
    case AutoFlowImage:
    case EmbeddedImage:
    case ShowPictureInFileManager:
    case OpenPicture:
    case ShowInfo:
        return document && facts.inspectorWanted.value(tag, false);
    case EnterFullScreen:
    case ZoomIn:
    case ZoomOut:
    case FitToWindow:
    case ShowImagePreviews:
    case ShowGuidesAndMarkers:
    case ShowAutoFlowLinks:
    case SelectAllCellsOnPage:
        return document;
    // Minimize, Zoom and the user's guide land here. So does a new tag that is given no case,
    // which would then be enabled even during an export.
    default:
        return true;
    }
}

} // namespace vellora::app
