#pragma once

#include <QVariantMap>
#include <optional>

namespace vellora::model {
class Globals;
class Output;
} // namespace vellora::model

namespace vellora::settings {

// No frame is made smaller than this by a re-fit, and no grid is allowed whose frames
// could not keep it (points).
inline constexpr float kMinimumFrameSide = 10.0f;

// The picture frame and caption frame sizes of a document, in points.
struct FrameSizes
{
    float pictureWidth = 0;
    float pictureHeight = 0;
    float textWidth = 0;
    float textHeight = 0;
    float textOffset = 0;
    bool operator==(const FrameSizes &) const = default;
};

// A grid re-fit as it happened: the grid and the sizes before it, and the grid, the sizes
// and the area after it. Going back to the earlier grid with nothing else changed gives
// back the earlier sizes exactly, whatever the rules of the steps between (one row fills
// the page, the minimum holds a frame, the page model caps the grid).
struct GridRefitRecord
{
    int rows = 0;
    int columns = 0;
    FrameSizes frames;
    int newRows = 0;
    int newColumns = 0;
    FrameSizes newFrames;
    float availableWidth = 0;
    float availableHeight = 0;
};

// What the Elastic re-fit compares: the page's printable area and caption allowance now
// and as the last layout saw them (-1 while unknown), the grid now and as the pages were
// last built for it, and the frame sizes stored.
struct RefitInput
{
    bool elastic = true;
    float availableWidth = 0;   // page width less the left and right margins
    float availableHeight = 0;  // page height less the margins and the header and footer bands
    float captionAllowance = 0; // caption height and offset when captions sit above or below
    float lastAvailableWidth = -1;
    float lastAvailableHeight = -1;
    float lastCaptionHeight = -1;
    int rows = 0;
    int columns = 0;
    int savedRows = 0;
    int savedColumns = 0;
    FrameSizes frames;
    // The sizes an earlier re-fit would have stored had the minimum not held them, given
    // only while the stored frames are still the ones it held. The steps start from them,
    // so that going back to the earlier grid or area gives back the earlier sizes.
    std::optional<FrameSizes> unheldFrames;
    // The last grid re-fit, when there was one.
    std::optional<GridRefitRecord> lastGridRefit;
};

struct RefitResult
{
    FrameSizes frames;
    float lastAvailableWidth = -1;
    float lastAvailableHeight = -1;
    float lastCaptionHeight = -1;
    // The grid changed: the pictures flow again rather than keeping their cells.
    bool gridRefit = false;
    // The sizes before the minimum held any of them; set only when it did.
    std::optional<FrameSizes> unheldFrames;
    // This re-fit, when it re-fitted the grid.
    std::optional<GridRefitRecord> gridRefitRecord;
};

// The Elastic re-fit: frames follow the printable area and the caption allowance in
// proportion, and a grid change shares the old frames' room among the new rows and
// columns. The width, column, height, caption and row steps run in that order, each on
// what the earlier ones left. A Fixed layout keeps every size. The re-fit never makes a
// frame smaller than kMinimumFrameSide, and a proportional step whose remembered size is
// unknown or not positive is skipped. What the minimum held comes back in the result, so
// that the next re-fit can start from it.
RefitResult elasticRefit(const RefitInput &input);

// The re-fit's input as the settings and the last layout pass hold it now. The grid is the
// one the pages will be built with: the rows and columns stored, brought within what the
// page model holds for the document's pages.
RefitInput refitInputFromSettings(const model::Globals &globals, const model::Output &output);
// Stores the result's sizes (picture frame through the document's setters, which record a
// change; caption frame straight into the captions area) and remembers its geometry.
void applyRefit(model::Globals &globals, model::Output &output, const RefitResult &result);

// The printable width and height and the caption allowance of the stored settings.
float availableWidth(const QVariantMap &document);
float availableHeight(const QVariantMap &document);
float captionAllowance(const QVariantMap &captions);

} // namespace vellora::settings
