#pragma once

#include <QString>

namespace vellora::exporting {

// What the export run shows, as the export window and the main window read it whenever
// the run announces a change (OutputExport::runStateChanged). The history table itself
// follows the history model's own signals.
struct ExportRunState
{
    // An export or print run is under way.
    bool running = false;

    // The export window's Start and Cancel buttons.
    bool startEnabled = true;
    bool cancelShown = false;
    // The history's Done, Save, Clear, "Open Selected Files" and "Reveal in Finder"
    // buttons may be used: off during a run. When on, Save and Clear still need rows in
    // the history and the last two a selection of files; the "No export history" text
    // shows only when the history is empty and no run is under way.
    bool historyButtonsEnabled = true;

    // The spinning indicator and the progress bar, shown and turning together.
    bool progressShown = false;
    bool progressDeterminate = true;
    int progressMaximum = 0;
    // The pages done, 1-based.
    int progressValue = 0;
    bool statusShown = false;
    QString statusText;

    // The main window's Export and Print buttons.
    bool exportAndPrintEnabled = true;
    // The "Exporting Again" sheet over the main window.
    bool exportAgainSheetShown = false;
    // Export Again has a run to repeat.
    bool exportAgainAvailable = false;
    // The export window is visible (the window tells the run).
    bool exportWindowOpen = false;

    friend bool operator==(const ExportRunState &, const ExportRunState &) = default;
};

} // namespace vellora::exporting
