#pragma once

#include <QStringList>

namespace vellora::exporting {
class OutputExport;
}
namespace vellora::model {
class Output;
}

namespace vellora::app {

// What the export window's page pop-ups show: one item a page ("1", "2", …) and the
// selected index of each, -1 for none.
struct PagePopUps
{
    QStringList items;
    int fromIndex = -1;
    int toIndex = -1;
    // The pop-ups and the "to" label take input only for a From–To range.
    bool enabled = false;
};

// The export page range behind the export window's "All" and "From:" buttons and its two
// page pop-ups, without widgets: the window calls an action for what the user did, then
// shows popUps(). The range lives in the export run (OutputExport) and is 0-based.
// Main thread only.
class ExportPageRange
{
public:
    // `output` holds the current document's pages.
    ExportPageRange(exporting::OutputExport &run, const model::Output &output);

    // All pages, from the first page to the first page: at start-up and for every document.
    void resetExportPagesType();
    // "All" (0) or "From:" (1) chosen; the range is made valid again.
    void exportRadioButtonAction(int pagesType);
    // A page chosen in the From pop-up: a To page before it follows it.
    void fromPagePopUpAction(int index);
    // A page chosen in the To pop-up: a From page after it follows it.
    void toPageAction(int index);
    // The pop-ups' items and selection for the range as it stands.
    PagePopUps loadExportPagePopUps() const;

    int pagesType() const;

private:
    exporting::OutputExport &m_run;
    const model::Output &m_output;
};

} // namespace vellora::app
