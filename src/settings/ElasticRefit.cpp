#include "settings/ElasticRefit.h"

#include "model/Globals.h"
#include "model/Output.h"
#include "model/PageModel.h"
#include "model/Schema.h"
#include "model/SettingsAccess.h"

#include <algorithm>

namespace vellora::settings {

namespace doc = model::schema::document;
namespace cap = model::schema::captions;
namespace info = model::schema::pageInfo;
using model::access::get;

namespace {

float atLeastMinimum(float side)
{
    // A NaN from a damaged setting ends at the minimum too.
    return side >= kMinimumFrameSide ? side : kMinimumFrameSide;
}

void scaleHeights(FrameSizes &frames, float ratio)
{
    frames.pictureHeight *= ratio;
    frames.textHeight *= ratio;
    frames.textOffset *= ratio;
}

// The input returns to the grid the recorded re-fit left, with the sizes, the grid the
// pages were built for and the area as that re-fit left them.
bool goesBackOver(const GridRefitRecord &last, const RefitInput &input)
{
    const float allowance = input.captionAllowance > 0 ? last.newFrames.textHeight + last.newFrames.textOffset : 0;
    return input.rows == last.rows && input.columns == last.columns && input.savedRows == last.newRows
           && input.savedColumns == last.newColumns && input.frames == last.newFrames
           && input.availableWidth == last.availableWidth && input.availableHeight == last.availableHeight
           && input.captionAllowance == allowance && (last.rows != last.newRows || last.columns != last.newColumns);
}

GridRefitRecord record(const RefitInput &input, const RefitResult &result)
{
    return {input.savedRows, input.savedColumns, input.frames,         input.rows,
            input.columns,   result.frames,      input.availableWidth, input.availableHeight};
}

} // namespace

RefitResult elasticRefit(const RefitInput &input)
{
    RefitResult result{
        input.frames, input.lastAvailableWidth, input.lastAvailableHeight, input.lastCaptionHeight, false, std::nullopt,
        std::nullopt};
    if (!input.elastic)
        return result;
    if (input.lastGridRefit && goesBackOver(*input.lastGridRefit, input)) {
        result.frames = input.lastGridRefit->frames;
        result.gridRefit = true;
        result.gridRefitRecord = record(input, result);
        return result;
    }
    FrameSizes &frames = result.frames;
    const FrameSizes stored = input.frames;
    if (input.unheldFrames)
        frames = *input.unheldFrames;
    const FrameSizes before = frames;

    float width = input.availableWidth;
    if (input.lastAvailableWidth > 0 && width != input.lastAvailableWidth) {
        width = std::max(kMinimumFrameSide, width);
        frames.pictureWidth *= width / input.lastAvailableWidth;
        frames.textWidth = frames.pictureWidth;
        result.lastAvailableWidth = width;
    }
    if (input.columns != input.savedColumns && input.columns > 0 && input.savedColumns > 0) {
        frames.pictureWidth =
            input.columns == 1 ? width : frames.pictureWidth * float(input.savedColumns) / float(input.columns);
        frames.textWidth = frames.pictureWidth;
        result.gridRefit = true;
    }

    float height = input.availableHeight;
    if (input.lastAvailableHeight > 0 && height != input.lastAvailableHeight) {
        height = std::max(kMinimumFrameSide, height);
        scaleHeights(frames, height / input.lastAvailableHeight);
        result.lastAvailableHeight = height;
    }
    const float allowance = input.captionAllowance;
    if (input.lastCaptionHeight >= 0 && allowance != input.lastCaptionHeight) {
        const float caption = frames.textHeight + frames.textOffset;
        frames.pictureHeight += allowance == 0 ? caption : -caption;
        result.lastCaptionHeight = allowance;
    }
    if (input.rows != input.savedRows && input.rows > 0 && input.savedRows > 0) {
        if (input.rows == 1)
            frames.pictureHeight = height - allowance;
        else
            scaleHeights(frames, float(input.savedRows) / float(input.rows));
        result.gridRefit = true;
    }

    // Only what a step changed (or what the minimum held before) is held at the minimum;
    // a size stored smaller by hand stays.
    const FrameSizes unheld = frames;
    for (auto side :
         {&FrameSizes::pictureWidth, &FrameSizes::pictureHeight, &FrameSizes::textWidth, &FrameSizes::textHeight}) {
        if (frames.*side != before.*side || frames.*side != stored.*side)
            frames.*side = atLeastMinimum(frames.*side);
    }
    if (frames != unheld)
        result.unheldFrames = unheld;
    if (result.gridRefit)
        result.gridRefitRecord = record(input, result);
    // The caption room is remembered as the steps left it, so that a second re-fit before
    // the next layout does not take it from the pictures again.
    if (result.lastCaptionHeight >= 0 && allowance > 0)
        result.lastCaptionHeight = frames.textHeight + frames.textOffset;
    return result;
}

float availableWidth(const QVariantMap &document)
{
    return get(document, doc::width) - get(document, doc::leftMargin) - get(document, doc::rightMargin);
}

float availableHeight(const QVariantMap &document)
{
    float height = get(document, doc::height) - get(document, doc::topMargin) - get(document, doc::bottomMargin);
    if (get(document, doc::headersOn))
        height -= get(document, doc::headersHeight);
    if (get(document, doc::footersOn))
        height -= get(document, doc::footersHeight);
    return height;
}

float captionAllowance(const QVariantMap &captions)
{
    const auto positioning = get(captions, cap::positioning);
    if (!get(captions, cap::addCaptions)
        || (positioning != model::CaptionPositioning::Above && positioning != model::CaptionPositioning::Below))
        return 0;
    return get(captions, cap::textFrameHeight) + get(captions, cap::textFrameOffset);
}

RefitInput refitInputFromSettings(const model::Globals &globals, const model::Output &output)
{
    const QVariantMap &document = globals.getDocumentValue();
    const QVariantMap &captions = globals.getCaptionsValue();
    const QVariantMap &pageInfo = globals.getPageInfoValue();
    RefitInput input;
    input.elastic = get(document, doc::layoutType) == 0;
    input.availableWidth = availableWidth(document);
    input.availableHeight = availableHeight(document);
    input.captionAllowance = captionAllowance(captions);
    input.lastAvailableWidth = output.previousContentWidth();
    input.lastAvailableHeight = output.previousContentHeight();
    input.lastCaptionHeight = output.previousCaptionBlockHeight();
    const model::BoundedGrid grid =
        model::boundedGrid(document.value(doc::rowCount.name()), document.value(doc::columnCount.name()),
                           std::max<qint64>(1, output.pageCount()), output.pageModelLimits());
    input.rows = int(grid.grid.rows);
    input.columns = int(grid.grid.columns);
    input.savedRows = int(get(pageInfo, info::pageInfoSavedRows));
    input.savedColumns = int(get(pageInfo, info::pageInfoSavedColumns));
    input.frames = {get(document, doc::pictureFrameWidth), get(document, doc::pictureFrameHeight),
                    get(captions, cap::textFrameWidth), get(captions, cap::textFrameHeight),
                    get(captions, cap::textFrameOffset)};
    return input;
}

void applyRefit(model::Globals &globals, model::Output &output, const RefitResult &result)
{
    const FrameSizes &frames = result.frames;
    if (frames.pictureWidth != globals.get(doc::pictureFrameWidth))
        globals.set(doc::pictureFrameWidth, frames.pictureWidth);
    if (frames.pictureHeight != globals.get(doc::pictureFrameHeight))
        globals.set(doc::pictureFrameHeight, frames.pictureHeight);
    // The caption frame follows the picture frame without a change of its own recorded.
    QVariantMap &captions = globals.getCaptionsValue();
    captions.insert(cap::textFrameWidth.name(), QVariant(frames.textWidth));
    captions.insert(cap::textFrameHeight.name(), QVariant(frames.textHeight));
    captions.insert(cap::textFrameOffset.name(), QVariant(frames.textOffset));
    output.setPreviousContentSize(result.lastAvailableWidth, result.lastAvailableHeight, result.lastCaptionHeight);
}

} // namespace vellora::settings
