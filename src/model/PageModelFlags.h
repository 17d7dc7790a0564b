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
    // Raised once start-up has built every controller; no refresh happens before.
    bool startupFinished = false;
    // Clear: the next re-flow only recomputes frame rectangles and angles (an edit that
    // changed sizes, not the flow). Every re-flow sets it again.
    bool flowPassEnabled = true;
    // The next re-flow gives every cell a new frame angle.
    bool frameAnglesNeedReset = false;
    // Raised while pages are added or removed and the pages table reloads, so that the
    // table's own selection handling holds back.
    bool pagesUpdating = false;
};

} // namespace vellora::model
