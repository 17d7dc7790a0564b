#pragma once

#include <QVariantMap>

namespace vellora::model {
class Globals;
class Output;
} // namespace vellora::model

namespace vellora::settings {

// The smallest side the frame fields and sliders take, and the smallest printable width
// or height the re-fit scales to (points).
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

// What the Elastic re-fit compares: the page's printable area and caption allowance now
// and as the last layout saw them (-1 while unknown), the grid now and the grid the frame
// sizes were last fitted to, and the frame sizes stored.
struct RefitInput
{
    bool elastic = true;
    float availableWidth = 0;   // page width less the left and right margins
    float availableHeight = 0;  // page height less the margins and the header and footer bands
    float captionAllowance = 0; // the caption's room beside the picture (model::captionRoom)
    float lastAvailableWidth = -1;
    float lastAvailableHeight = -1;
    float lastCaptionHeight = -1;
    int rows = 0;
    int columns = 0;
    int savedRows = 0;
    int savedColumns = 0;
    FrameSizes frames;
};

struct RefitResult
{
    FrameSizes frames;
    float lastAvailableWidth = -1;
    float lastAvailableHeight = -1;
    float lastCaptionHeight = -1;
    // The grid changed: the pictures flow again rather than keeping their cells.
    bool gridRefit = false;
};

// The Elastic re-fit: frames follow the printable area and the caption allowance, and a
// grid change shares the old rows' (columns') room among the new ones, each in
// proportion. The width, column, height, caption and row steps run in that order, each on
// what the earlier ones left. One column takes the whole printable width; one row takes
// the whole printable height less its caption's room, the caption keeping its size. Any
// other grid step is a proportion that keeps the room all rows (columns) take together, so
// frames that fitted the page keep fitting; frames may end below kMinimumFrameSide where
// the grid asks for it. Captions turned off give their room to the picture and turned on
// take it back, the row keeping its height; a caption inside the picture has no room and
// changes nothing. A Fixed layout keeps every size. A proportional step whose remembered
// size is unknown or not positive is skipped.
RefitResult elasticRefit(const RefitInput &input);

// The re-fit's input as the settings and the last layout pass hold it now. The grid is the
// one the pages will be built with: the rows and columns stored, brought within what the
// page model holds for the document's pages.
RefitInput refitInputFromSettings(const model::Globals &globals, const model::Output &output);
// Stores the result's sizes (picture frame through the document's setters, which record a
// change; caption frame straight into the captions area), remembers its geometry, and
// keeps the input's grid as the one the frames are now fitted to, so that a second re-fit
// before the pages are built again does not scale them twice.
void applyRefit(model::Globals &globals, model::Output &output, const RefitInput &input, const RefitResult &result);

// The printable width and height and the caption allowance of the stored settings; the
// allowance is the room the layout gives the caption (model::captionRoom).
float availableWidth(const QVariantMap &document);
float availableHeight(const QVariantMap &document);
float captionAllowance(const QVariantMap &captions);

} // namespace vellora::settings
