#pragma once

#include "render/FrameDrawing.h"
#include "render/Thumbnails.h"

#include <optional>

namespace vellora::model {
class Globals;
class Output;
} // namespace vellora::model
namespace vellora::render {
class ImageCache;
}

// The placement a picture shows with automatic placement, written back into its cell
// and, for an auto-flow picture, into its list entry, so that switching the frame to
// manual placement starts from what the preview shows and the picture keeps it when it
// flows into another cell. Only values are written: the document is not marked changed.

namespace vellora::workspace {

struct AutomaticPlacement
{
    float offsetX = 0;      // frame's left edge to the picture's left edge, points
    float offsetY = 0;      // frame's top edge down to the picture's top edge
    float scalePercent = 0; // of the picture's natural size at its own resolution
};

// The values for a cell of automatic placement whose picture has `info`; none for manual
// placement or a picture without size.
std::optional<AutomaticPlacement> automaticPlacement(const render::FrameCell &cell,
                                                     const render::FrameDrawingSettings &settings,
                                                     const render::ImageInfo &info);

// Writes the values of every picture cell of page `pageIndex` whose file exists; reads
// only the files' headers (through the cache). Main thread.
void writeBackAutomaticPlacement(model::Globals &globals, model::Output &output, render::ImageCache &cache,
                                 qint64 pageIndex);

// Copies the offsets, angle, scale and flip of every auto-flow picture of page
// `pageIndex` that is positioned by hand into its list entry, where the next flow takes
// them from: typed, nudged, dragged and undone values all travel with the picture.
// Entries are rewritten only when a value differs; no change of the document is recorded.
void keepManualPlacementInList(model::Globals &globals, const model::Output &output, qint64 pageIndex);

} // namespace vellora::workspace
