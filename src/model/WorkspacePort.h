#pragma once

#include "model/SharedInstance.h"

#include <QList>

namespace vellora::model {

// What the picture list model asks of the preview, the item selection and the list
// views after it changes the list. The workspace installs its implementation at
// start-up (constructing it makes it the shared instance); tests install a recording
// fake. Every call does nothing here, and nothing happens when no port is installed.
// Main thread only.
class WorkspacePort : public SharedInstance<WorkspacePort>
{
public:
    virtual ~WorkspacePort() = default;

    // Refreshes the preview at once (re-flowing the pictures when fileListChanged is set).
    virtual void updatePreview() {}
    // Reloads the list views from the picture list, selecting the rows whose
    // "rowSelected" is set (after an undo or redo, which no list command started).
    virtual void reloadPictureList() {}
    // Sorts the picture list by its settings (handleSortFileList, keeping the rows
    // whose "rowSelected" is set) and reloads the list views with those rows selected;
    // the folders-and-files view also reloads its folder list, the grid view
    // recomputes its grid.
    virtual void forceFolderFileListUpdate() {}
    // Titles and enables the page-item controls and the inspector.
    virtual void refreshPageItemButtons() {}
    // Empties the selection overlay's items of the shown page.
    virtual void clearSelectionItems() {}
    // Empties the item selection.
    virtual void removeAllItemSelections() {}
    // Rebuilds the selection overlay of the page (0-based) and redraws it.
    virtual void updateItemSelectionsForPage(int pageIndex) { Q_UNUSED(pageIndex); }
    // Selects the frames that hold the pictures of the selected list rows.
    virtual void syncItemSelectionFromPictureList() {}
    // Starts a new preview image cache (the list lost all its pictures).
    virtual void createNewPreviewImageCache() {}
    // The 1-based number of the page the preview shows.
    virtual int previewPageNumber() const { return 1; }
    // Reloads the pages table: one row per page of the page array.
    virtual void reloadPagesTableView() {}
    // Selects exactly these rows (0-based page indexes) of the pages table.
    virtual void selectPagesWithIndexes(const QList<int> &pageIndexes) { Q_UNUSED(pageIndexes); }
    // A document was loaded: the preview shows its guides and pictures again and no
    // auto-flow links (the preferences are written without recording a change), and the
    // page is fitted to the view.
    virtual void resetGuidesShowing() {}
    virtual void resetImagesShowing() {}
    virtual void resetFlowImagesShowing() {}
    virtual void fitPreview() {}

protected:
    WorkspacePort() = default;
};

// For commands that change the list outside the list views (pictures put back from
// frames, the add-files command): the installed port's forceFolderFileListUpdate.
inline void picturesForceFolderListUpdate()
{
    if (WorkspacePort *port = WorkspacePort::instancePointer())
        port->forceFolderFileListUpdate();
}

} // namespace vellora::model
