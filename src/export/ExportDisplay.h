#pragma once

#include "model/SharedInstance.h"

#include <QString>

namespace vellora::exporting {

// What an export run shows: the export window's controls (Start, Cancel, the history
// buttons, the status text, the progress bar and spinner), the main window's Export and
// Print buttons, and the "Exporting Again" sheet. The windows install their
// implementation at start-up (constructing one makes it the shared instance); tests
// install a recording fake. Every call does nothing here, and nothing happens when no
// display is installed.
//
// Thread contract: called on the main thread only; the export thread's steps reach it
// through queued calls, in the order the run made them.
class ExportDisplay : public model::SharedInstance<ExportDisplay>
{
public:
    virtual ~ExportDisplay() = default;

    // A run begins: the history's Done, Save, Clear, "Open Selected Files" and "Reveal in
    // Finder" buttons disabled, the "No export history" text hidden, the spinner shown and
    // turning, the progress bar determinate, shown, at 0 with this maximum, the status
    // field shown (its text follows); with `redrawNow` the window is drawn at once.
    virtual void prepareExportUI(int progressMaximum, bool redrawNow)
    {
        Q_UNUSED(progressMaximum);
        Q_UNUSED(redrawNow);
    }
    // The run is under way: Cancel shown, Start disabled.
    virtual void showRunning() {}
    virtual void setProgressMaximum(int maximum) { Q_UNUSED(maximum); }
    // The bar's value (the page count done, 1-based).
    virtual void setProgressValue(int value) { Q_UNUSED(value); }
    virtual void setStatusText(const QString &text) { Q_UNUSED(text); }
    // The history table shows rows added or changed.
    virtual void reloadHistory() {}
    // The run has ended: Start enabled (as soon as the run is over, before the files open).
    virtual void enableStart() {}
    // The controls after a run: Done enabled, Cancel hidden, Save and Clear enabled only
    // when the history has rows, status text, progress bar and spinner hidden and stopped,
    // the table scrolled to its last row and the buttons that follow the selection refreshed.
    virtual void showRunEnded(bool historyHasRows) { Q_UNUSED(historyHasRows); }
    // The main window's Export and Print buttons.
    virtual void setExportAndPrintEnabled(bool enabled) { Q_UNUSED(enabled); }
    // The sheet "Exporting Again" on the main window, and its closing.
    virtual void showExportAgainSheet() {}
    virtual void closeExportAgainSheet() {}
    // Whether the export window is visible.
    virtual bool isExportWindowOpen() const { return false; }

protected:
    ExportDisplay() = default;
};

} // namespace vellora::exporting
