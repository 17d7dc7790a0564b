#pragma once

#include "model/SharedInstance.h"

#include <QStringList>

namespace vellora::model {

// What the document buttons of the main window show: one button per open document,
// in record order, the current one with the selected look, and the add button after
// the last of them.
struct DocumentButtonsState
{
    QStringList titles;      // the file name of each open document (also its tool tip)
    int selectedIndex = -1;  // the button with the selected look; -1 none
    bool addButtonVisible = false;

    bool operator==(const DocumentButtonsState &) const = default;
};

// What the open-document manager asks of the application shell: the document buttons,
// the panels' per-document controls, the empty state, the splash and the window's
// edited mark. The shell installs its implementation at start-up (constructing it makes
// it the shared instance); tests install a recording fake. Every call does nothing
// here, and nothing happens when no port is installed. Main thread only.
class AppDocumentsPort : public SharedInstance<AppDocumentsPort>
{
public:
    virtual ~AppDocumentsPort() = default;

    // Shows the buttons as the state says (button i shows titles[i]; buttons past the
    // last title are hidden; the add button sits after the last shown button).
    virtual void showDocumentButtons(const DocumentButtonsState &state) { Q_UNUSED(state); }

    // Reloads the controls of every panel for the current document, in this order: export
    // settings, layout settings, picture list, caption settings, file naming, preview
    // (pages table, first page selected) and the list scroll synchroniser.
    virtual void loadControlsForAppDocument() {}
    // Hides or shows the preview, export and caption controls for "no document open".
    virtual void hideDocumentControls(bool hide) { Q_UNUSED(hide); }
    // Hides or shows the empty-state view over the preview (laid out when shown).
    virtual void setEmptyStateHidden(bool hidden) { Q_UNUSED(hidden); }
    // Enables the main window's close button only while a document is open.
    virtual void refreshMainWindowCloseButton(bool documentOpen) { Q_UNUSED(documentOpen); }
    // The main window's edited mark.
    virtual void setDocumentEdited(bool edited) { Q_UNUSED(edited); }

    // Another document became current: "Export Again" is no longer available and the
    // export page range goes back to all pages.
    virtual void resetExportStateForDocument() {}
    // An export or print runs (the modified-document check holds back meanwhile).
    virtual bool isOutputInProgress() const { return false; }

    // The new-document splash as a sheet on the main window, its page count at 1.
    virtual void showSplashWindow() {}
    virtual void closeSplashWindow() {}

protected:
    AppDocumentsPort() = default;
};

} // namespace vellora::model
