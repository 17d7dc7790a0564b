#pragma once

namespace vellora::model {

// The flags through which changes of the picture list, the layout and the page list
// ask the preview for work. Held once by the settings store (Globals::pageModelFlags).
struct PageModelFlags
{
    // The next preview refresh re-flows the pictures into the cells.
    bool fileListChanged = false;
    // The next re-flow may append pages for pictures that found no cell.
    bool autoAddPagesRequested = false;
    // While set, a preview refresh does nothing.
    bool suppressPreviewUpdate = false;
};

} // namespace vellora::model
