/*
 * Turns a snapshot of the selection, the page array and some settings into the values the
 * inspector's controls show. inspectorState() first fills in the values for no selection, then
 * narrows the selection to the cells of the shown page and lets setSeveral() overwrite them for
 * two or more cells, or setOne() for a single one. setPullDowns() runs before that branch and
 * counts over the pictures among the cells. A field a helper leaves alone keeps its earlier value,
 * so the order of the calls matters.
 */
#include "workspace/InspectorState.h"

#include "model/PageModel.h"
#include "model/VariantAccess.h"
#include "model/keys/PageKeys.h"

#include <QFileInfo>
#include <optional>

namespace vellora::workspace {

namespace {

namespace item = model::keys::pageItem;
namespace sel = model::keys::selection;
using model::ItemType;
using model::toInt;

// Gives the free functions here a tr() in the translation context InspectorPanel; renaming the
// context would detach these texts from translations stored under it.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(InspectorPanel)
};

// One selected cell with its own copy of the values, which Qt's implicit sharing makes cheap. A
// cell without an item type has type -1, and a number missing from the values reads as 0.
struct Cell
{
    int row = 0;
    int column = 0;
    int type = -1;
    QVariantMap values;

    bool holdsPicture() const { return model::itemTypeHoldsPicture(type); }
    int intValue(const QString &key) const { return values.value(key).toInt(); }
};

// Looks up a cell's values, with indexes counted from 0. Null comes back for a negative index, a
// page out of range, a page entry that is no map, and a position the page has no cell for, so
// callers can probe past the edges of the grid.
const QVariantMap *cellMap(const QVariantList &pages, qint64 page, qint64 row, qint64 column)
{
    if (page < 0 || page >= pages.size() || row < 0 || column < 0)
        return nullptr;
    const QVariantMap *pageMap = model::constMapIn(pages.at(page));
    if (!pageMap)
        return nullptr;
    const auto it = pageMap->constFind(model::pageItemKey(row, column));
    return it == pageMap->cend() ? nullptr : model::constMapIn(it.value());
}

// The selected cells of the page, in selection order; entries naming no cell are left out.
QList<Cell> cellsOnPage(const InspectorInput &input, qint64 page)
{
    QList<Cell> cells;
    for (const QVariant &entry : input.selection) {
        const QVariantMap *map = model::constMapIn(entry);
        if (!map || map->value(sel::pageIndex, -1).toLongLong() != page)
            continue;
        const int row = map->value(sel::rowIndex, -1).toInt();
        const int column = map->value(sel::columnIndex, -1).toInt();
        if (const QVariantMap *values = cellMap(input.pages, page, row, column))
            cells.append({row, column, values->value(item::itemType, -1).toInt(), *values});
    }
    return cells;
}

StyledLabel noneLabel()
{
    return {Texts::tr("None"), LabelStyle::Muted, InspectorMark::None};
}

void noPicturePullDown(PullDownState &pullDown)
{
    pullDown = {false, noneLabel(), 0};
}

// Over the pictures: the first kind, the second kind, or a mix of them.
struct KindCount
{
    int first = 0;
    int second = 0;
};

void setPullDowns(InspectorState &s, const QList<Cell> &cells)
{
    KindCount image;
    KindCount positioning; // manual, automatic
    KindCount caption;     // editable, automatic
    for (const Cell &cell : cells) {
        if (!cell.holdsPicture())
            continue;
        (cell.type == toInt(ItemType::AutoFlowPicture) ? image.first : image.second)++;
        const int placement = cell.intValue(item::placementType);
        positioning.first += placement == toInt(model::PlacementType::Manual);
        positioning.second += placement == toInt(model::PlacementType::Automatic);
        const int captionType = cell.intValue(item::captionType);
        caption.first += captionType == toInt(model::CaptionType::Custom);
        caption.second += captionType == toInt(model::CaptionType::Automatic);
    }
    if (image.first + image.second == 0) {
        noPicturePullDown(s.imageType);
        noPicturePullDown(s.positioning);
        noPicturePullDown(s.captionType);
        return;
    }
    // Chooses label and tick from the two counts. Counts of 3 and 0 give the first label with item
    // 1 ticked, 0 and 3 the second with item 2, and 2 and 1 the mixed text with no tick.
    const auto pick = [](const KindCount &count, StyledLabel first, StyledLabel second, const QString &mixed) {
        if (count.first > 0 && count.second == 0)
            return PullDownState{true, std::move(first), 1};
        if (count.second > 0 && count.first == 0)
            return PullDownState{true, std::move(second), 2};
        // The tests above leave just 0 and 0 for this case: there are pictures, but none has
        // either value. The pull-down shows None yet stays enabled.
        if (count.first == 0)
            return PullDownState{true, noneLabel(), 0};
        return PullDownState{true, {mixed, LabelStyle::Mixed, InspectorMark::None}, 0};
    };
    s.imageType = pick(image, {Texts::tr("Auto-Flow"), LabelStyle::Accent, InspectorMark::AutoFlow},
                       {Texts::tr("Embedded"), LabelStyle::Accent, InspectorMark::Embedded}, Texts::tr("Mixed types"));
    // The pull-downs' first item is the automatic one.
    s.positioning = pick(positioning, {Texts::tr("Manual"), LabelStyle::Accent, InspectorMark::Manual},
                         {Texts::tr("Auto"), LabelStyle::Accent, InspectorMark::Automatic}, Texts::tr("Mixed"));
    // pick() numbers manual as 1 and automatic as 2, the reverse of the menu. Taking the number
    // from 3 swaps them, so manual goes from 1 to 2; 0 means no tick and must stay 0, or item 3
    // would result.
    s.positioning.tickedItem = s.positioning.tickedItem == 0 ? 0 : 3 - s.positioning.tickedItem;
    s.captionType = pick(caption, {Texts::tr("Editable"), LabelStyle::Accent, InspectorMark::Editable},
                         {Texts::tr("Auto"), LabelStyle::Accent, InspectorMark::Automatic}, Texts::tr("Mixed"));
    s.captionType.tickedItem = s.captionType.tickedItem == 0 ? 0 : 3 - s.captionType.tickedItem;
}

// Handles two or more cells of the page. Three skipped cells give Unskip, two auto-flow pictures
// and an empty cell give Skip; a cell of another type ends the loop early and leaves Skip
// disabled.
void setSeveral(InspectorState &s, const QList<Cell> &cells)
{
    s.typeText = Texts::tr("Multiple Selection");
    s.captionNoSelectionShown = true;
    s.captionNoSelectionText = Texts::tr("Multiple Selection");
    s.imageInfo = ImageInfoStatus::MultipleSelection;
    int skippable = 0;
    int skipped = 0;
    for (const Cell &cell : cells) {
        if (cell.type == toInt(ItemType::AutoFlowPicture) || cell.type == toInt(ItemType::EmptyAutoFlow))
            ++skippable;
        else if (cell.type == toInt(ItemType::Skipped))
            ++skipped;
        else
            return;
    }
    // A mix of skipped and skippable cells leaves Skip off.
    if (skipped == 0 || skippable == 0) {
        s.skipEnabled = true;
        s.unskip = skippable == 0;
        s.skipLabel = s.unskip ? Texts::tr("Unskip") : Texts::tr("Skip");
    }
}

// A cell a span may grow over: an auto-flow, skipped or empty cell that spans nothing.
bool spanMayCover(const InspectorInput &input, qint64 page, int row, int column)
{
    const QVariantMap *cell = cellMap(input.pages, page, row, column);
    if (!cell)
        return false;
    const int type = cell->value(item::itemType, -1).toInt();
    // The range test depends on the numeric order of ItemType, so a new type numbered between
    // these two would count as coverable.
    return type >= toInt(ItemType::AutoFlowPicture) && type <= toInt(ItemType::EmptyAutoFlow)
           && cell->value(item::horizontalSpan).toInt() == 0 && cell->value(item::verticalSpan).toInt() == 0;
}

// Fills in the spans of the one cell and the directions in which they can change. A span counts
// the extra columns or rows: a cell in column 1 with a horizontal span of 1 takes up columns 1 and
// 2, and growing right needs column 3.
void setSpans(InspectorState &s, const InspectorInput &input, qint64 page, const Cell &cell)
{
    const int h = cell.intValue(item::horizontalSpan);
    const int v = cell.intValue(item::verticalSpan);
    s.spanAmountsShown = true;
    s.columnSpan = h;
    s.rowSpan = v;
    s.spanLeftEnabled = h > 0;
    s.spanUpEnabled = v > 0;
    const int nextColumn = cell.column + std::max(h, 0) + 1;
    const int nextRow = cell.row + std::max(v, 0) + 1;
    s.spanRightEnabled = nextColumn < input.columnCount;
    // Growing right takes the next column along the cell's whole height, so with row 2 and a
    // vertical span of 1, rows 2 and 3 are checked. The loop ends at the first cell that cannot be
    // covered, since its condition tests the flag it sets.
    for (int row = cell.row; s.spanRightEnabled && row < nextRow; ++row)
        s.spanRightEnabled = spanMayCover(input, page, row, nextColumn);
    s.spanDownEnabled = nextRow < input.rowCount;
    for (int column = cell.column; s.spanDownEnabled && column < nextColumn; ++column)
        s.spanDownEnabled = spanMayCover(input, page, nextRow, column);
}

void setOnePicture(InspectorState &s, const InspectorInput &input, const Cell &cell)
{
    const bool autoFlow = cell.type == toInt(ItemType::AutoFlowPicture);
    s.captionTextShown = true;
    s.captionButtonsEnabled = true;
    s.captionWarningShown = cell.intValue(item::captionType) == toInt(model::CaptionType::Automatic);
    s.contextEnabled[ContextReveal] = true;
    s.contextEnabled[ContextOpen] = true;
    s.removeEnabled = true;
    s.replaceEnabled = true;
    s.replaceSymbol = InspectorMark::Replace;
    s.replaceLabel = {Texts::tr("Replace"), LabelStyle::Accent,
                      autoFlow ? InspectorMark::AutoFlow : InspectorMark::Embedded};

    const QString path = cell.values.value(item::pictureFilePath).toString();
    s.thumbnailPath = path;
    s.captionForPictureName = Texts::tr("Caption for: '%1'").arg(QFileInfo(path).fileName());
    s.pathShown = true;
    s.path = path;
    // The empty path is tested first so that fileExists is not called with one. Without a
    // fileExists function the picture counts as missing.
    s.pathMissing = path.isEmpty() || !input.fileExists || !input.fileExists(path);
    s.pathNote = s.pathMissing ? Texts::tr(" ⚠️ Missing Image") : QString();
    s.pathText = path + s.pathNote;
    s.typeText = autoFlow ? Texts::tr("Auto-Flow image") : Texts::tr("Embedded image");

    s.placementValuesShown = true;
    s.angle = cell.intValue(item::imageCustomAngle);
    // A picture without a stored scale shows 100, where the other placement values fall back to 0.
    s.scale = cell.values.value(item::imageCustomScale, 100.0).toDouble();
    s.offsetX = cell.values.value(item::imageCustomOffsetX).toDouble();
    s.offsetY = cell.values.value(item::imageCustomOffsetY).toDouble();
    s.flipped = cell.values.value(item::imageCustomHasHorFlip).toBool();
    s.flipTicked = s.flipped;
    s.placementEnabled = cell.intValue(item::placementType) == toInt(model::PlacementType::Manual);
    s.manualCommandsEnabled = s.placementEnabled;
    s.replaceCommandEnabled = true;
    s.removeCommandEnabled = true;
    s.imageInfo = ImageInfoStatus::Picture;
}

// Expects the caller to have cleared the no-selection texts, and sets them again for empty and
// skipped cells. A type that matches no branch leaves the texts empty and imageInfo at DisableAll,
// but the skip and span fields are still set.
void setOne(InspectorState &s, const InspectorInput &input, qint64 page, const Cell &cell)
{
    const int t = cell.type;
    if (t == toInt(ItemType::AutoFlowPicture) || t == toInt(ItemType::EmptyAutoFlow)
        || t == toInt(ItemType::Embedded)) {
        s.placeAndEmbedEnabled = true;
        s.contextEnabled[ContextPlaceAndEmbed] = true;
    }
    if (cell.holdsPicture()) {
        setOnePicture(s, input, cell);
    } else if (t == toInt(ItemType::EmptyAutoFlow)) {
        s.captionNoSelectionShown = true;
        s.captionNoSelectionText = Texts::tr("Empty cell");
        s.typeText = Texts::tr("Empty cell");
        s.imageInfo = ImageInfoStatus::EmptyFrame;
        s.replaceEnabled = true;
        s.replaceSymbol = InspectorMark::Place;
        s.replaceLabel = {Texts::tr("Place"), LabelStyle::Accent, InspectorMark::Embedded};
    } else if (t == toInt(ItemType::Skipped)) {
        s.captionNoSelectionShown = true;
        s.captionNoSelectionText = Texts::tr("Skipped cell");
        s.typeText = Texts::tr("Skipped cell");
        s.imageInfo = ImageInfoStatus::SkippedFrame;
    }
    s.unskip = t == toInt(ItemType::Skipped);
    s.skipLabel = s.unskip ? Texts::tr("Unskip") : Texts::tr("Skip");
    // The lower bound leaves out -1, the type of a cell without one; the upper bound relies on the
    // order of the ItemType values.
    s.skipEnabled = t >= 0 && t <= toInt(ItemType::EmptyAutoFlow);
    setSpans(s, input, page, cell);
}

} // namespace

InspectorState inspectorState(const InspectorInput &input)
{
    InspectorState s;
    s.skipLabel = Texts::tr("Skip");
    for (const int item : {ContextPlaceAndEmbed, ContextReveal, ContextOpen, ContextShowInfo})
        s.contextEnabled.insert(item, false);
    s.contextTicked = {{ContextShowImagePreviews, input.previewImages},
                       {ContextShowGuides, input.previewGuides},
                       {ContextShowLinks, input.showFlowImagesLinkages}};
    noPicturePullDown(s.imageType);
    noPicturePullDown(s.positioning);
    noPicturePullDown(s.captionType);

    const qint64 page = input.previewPageNumber - 1;
    const QList<Cell> cells = cellsOnPage(input, page);
    // Nothing selected, or only frames of other pages: nothing to show of a picture.
    s.typeText = Texts::tr("No Selection");
    s.captionNoSelectionShown = true;
    s.captionNoSelectionText = Texts::tr("No Selection");
    s.imageInfo = ImageInfoStatus::NoSelection;
    if (input.selection.isEmpty())
        return s;

    // Something is selected from here on, though perhaps on other pages. In that case cells is
    // empty, the pull-downs stay disabled at None and the no-selection texts stand, but the
    // caption editor button is enabled.
    s.customCaptionEnabled = true;
    setPullDowns(s, cells);
    if (cells.size() >= 2) {
        setSeveral(s, cells);
    } else if (cells.size() == 1) {
        s.captionNoSelectionShown = false;
        s.captionNoSelectionText.clear();
        s.typeText.clear();
        s.imageInfo = ImageInfoStatus::DisableAll;
        setOne(s, input, page, cells.first());
    }
    // Must come after setPullDowns() and the enabling of the caption button, because it overrides
    // both when captions are switched off.
    if (!input.addCaptions) {
        s.captionType = {false, {Texts::tr("No captions"), LabelStyle::Muted, InspectorMark::None}, 0};
        s.customCaptionEnabled = false;
    }
    return s;
}

} // namespace vellora::workspace
