#include "settings/ElasticRefit.h"

#include "model/Globals.h"
#include "model/LayoutGeometry.h"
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

void scaleHeights(FrameSizes &frames, float ratio)
{
    frames.pictureHeight *= ratio;
    frames.textHeight *= ratio;
    frames.textOffset *= ratio;
}

} // namespace

RefitResult elasticRefit(const RefitInput &input)
{
    RefitResult result{input.frames, input.lastAvailableWidth, input.lastAvailableHeight, input.lastCaptionHeight,
                       false};
    if (!input.elastic)
        return result;
    FrameSizes &frames = result.frames;
    const float allowance = input.captionAllowance;
    // The caption's room as the frames stand now; a proportion keeps a caption inside the
    // picture inside it and one beside it beside it.
    const auto roomNow = [&] {
        const float block = frames.textHeight + frames.textOffset;
        return allowance > 0 && block > 0 ? block : 0.0f;
    };

    float width = input.availableWidth;
    if (input.lastAvailableWidth > 0 && input.availableWidth != input.lastAvailableWidth) {
        width = std::max(kMinimumFrameSide, input.availableWidth);
        frames.pictureWidth *= width / input.lastAvailableWidth;
        frames.textWidth = frames.pictureWidth;
        result.lastAvailableWidth = width;
    }
    if (input.columns != input.savedColumns && input.columns > 0 && (input.columns == 1 || input.savedColumns > 0)) {
        // One column takes the whole width; any other count shares the old columns' room.
        if (input.columns == 1)
            frames.pictureWidth = std::max(kMinimumFrameSide, width);
        else
            frames.pictureWidth *= float(input.savedColumns) / float(input.columns);
        frames.textWidth = frames.pictureWidth;
        result.gridRefit = true;
    }

    float height = input.availableHeight;
    float heightRatio = 1;
    if (input.lastAvailableHeight > 0 && input.availableHeight != input.lastAvailableHeight) {
        height = std::max(kMinimumFrameSide, input.availableHeight);
        heightRatio = height / input.lastAvailableHeight;
        scaleHeights(frames, heightRatio);
        result.lastAvailableHeight = height;
    }
    if (input.lastCaptionHeight >= 0 && allowance != input.lastCaptionHeight) {
        // The row keeps its height: the picture takes back the room the caption had and
        // gives up the room it has now. Turning captions off and on are exact opposites,
        // and a caption inside the picture, which has no room, changes nothing.
        const float before = input.lastCaptionHeight * heightRatio;
        const float after = roomNow();
        if (frames.pictureHeight + before > after) {
            frames.pictureHeight += before - after;
        } else if (frames.pictureHeight + before > 0) {
            // The picture cannot give the caption its room: picture and caption share the
            // row's height in proportion, which captions taken away again give back.
            scaleHeights(frames, (frames.pictureHeight + before) / (frames.pictureHeight + after));
        }
    }
    if (input.rows != input.savedRows && input.rows > 0 && (input.rows == 1 || input.savedRows > 0)) {
        const float room = roomNow();
        const float whole = std::max(kMinimumFrameSide, height);
        // One row takes the whole height less its caption's room, the caption as it was;
        // any other count shares the old rows' room.
        if (input.rows == 1 && whole > room)
            frames.pictureHeight = whole - room;
        else if (input.rows == 1 && frames.pictureHeight + room > 0)
            scaleHeights(frames, whole / (frames.pictureHeight + room)); // a caption as high as the page
        else if (input.rows != 1)
            scaleHeights(frames, float(input.savedRows) / float(input.rows));
        result.gridRefit = true;
    }

    // The caption room is remembered as the steps left it, so that a second re-fit before
    // the next layout does not take it from the pictures again.
    if (result.lastCaptionHeight >= 0)
        result.lastCaptionHeight = roomNow();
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
    return model::captionRoom(captions);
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

void applyRefit(model::Globals &globals, model::Output &output, const RefitInput &input, const RefitResult &result)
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
    if (input.rows > 0 && input.columns > 0) {
        QVariantMap &pageInfo = globals.getPageInfoValue();
        pageInfo.insert(info::pageInfoSavedRows.name(), QVariant(input.rows));
        pageInfo.insert(info::pageInfoSavedColumns.name(), QVariant(input.columns));
    }
}

} // namespace vellora::settings
