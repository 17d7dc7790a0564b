/*
 * Carries picture placement from the cells of one page to where it is needed next. One pass lays
 * out each automatically placed picture, measures the result and stores it in the cell and, for
 * auto-flow pictures, in the file list; the other copies the values of manually placed auto-flow
 * pictures from the cell to the list. Both walk the grid by row and column and reach the list
 * entry through the picture index held in the cell. Both compare before writing, so values that
 * already match cause no write.
 */
#include "workspace/PlacementWriteBack.h"

#include "model/Globals.h"
#include "model/Output.h"
#include "model/PageModel.h"
#include "model/VariantAccess.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/PageKeys.h"
#include "render/ImageCache.h"
#include "render/SettingsValues.h"

#include <QFileInfo>

namespace vellora::workspace {

namespace item = model::keys::pageItem;
namespace entry = model::keys::fileList;

namespace {

// Whether the map holds the value under the key, of the same type.
bool holds(const QVariantMap &map, const QString &key, const QVariant &value)
{
    // The type is compared too because QVariant finds numbers of different types equal: a stored
    // double 12 would pass for the float 12 and keep its type.
    const auto it = map.constFind(key);
    return it != map.cend() && it->typeId() == value.typeId() && *it == value;
}

} // namespace

// Lets render::placePictureInFrame() do the layout and measures the rectangle it returns against
// the picture area, so no layout rule is repeated here.
std::optional<AutomaticPlacement> automaticPlacement(const render::FrameCell &cell,
                                                     const render::FrameDrawingSettings &settings,
                                                     const render::ImageInfo &info)
{
    if (cell.placement.isManual() || !(info.width > 0) || !(info.height > 0))
        return std::nullopt;
    // Without a resolution one pixel counts as one point. With one, 3000 pixels at 300 ppi make
    // 3000 * 72 / 300 = 720 points.
    const double ppi = info.ppi > 0 ? info.ppi : 72.0;
    const QSizeF points(info.width * 72.0 / ppi, info.height * 72.0 / ppi);
    const QRectF area = render::pictureAreaForCell(cell, settings);
    const render::PictureLayout layout = render::placePictureInFrame(area, points, settings.frame, cell.placement);
    if (layout.isEmpty())
        return std::nullopt;
    AutomaticPlacement placement;
    placement.offsetX = float(layout.pictureRect.x() - area.x());
    placement.offsetY = float(layout.pictureRect.y() - area.y());
    // A picture 720 points wide by nature and laid out 360 wide gives 50. The width is above zero
    // here, as pictures without size have returned already.
    placement.scalePercent = float(layout.pictureRect.width() / points.width() * 100.0);
    return placement;
}

void writeBackAutomaticPlacement(model::Globals &globals, model::Output &output, render::ImageCache &cache,
                                 qint64 pageIndex)
{
    // A copy of the page: the cell values written below do not show up in it, so each cell is
    // judged by its state at the start of the pass.
    const QVariantMap page = output.pageInfo(pageIndex);
    if (page.isEmpty())
        return;
    const render::FrameDrawingSettings settings = render::FrameDrawingSettings::fromSettings(
        render::OutputType::Preview, globals.getDocumentValue(), globals.getCaptionsValue(), globals.getOutputValue(),
        globals.getPreferencesValue());
    // A reference, so assigning to an element changes the list held by the globals.
    QVariantList &list = globals.getFolderFileListValue();
    for (qint64 r = 0; r < output.rowCount(); ++r) {
        for (qint64 c = 0; c < output.columnCount(); ++c) {
            const QVariantMap cellItem = page.value(model::pageItemKey(r, c)).toMap();
            const qint64 type = render::numberOr<qint64>(cellItem, item::itemType, -1);
            if (!model::itemTypeHoldsPicture(type))
                continue;
            const render::FrameCell cell = render::FrameCell::fromPageItem(cellItem);
            // Tested before the cache is asked, so that a missing file or a folder never gets that
            // far and the cell keeps the values it had.
            if (cell.isEmpty() || !QFileInfo(cell.filePath).isFile())
                continue;
            const std::optional<AutomaticPlacement> placement =
                automaticPlacement(cell, settings, cache.imageInfoForPath(cell.filePath));
            // Reached by manual cells too, whose own values must not be overwritten.
            if (!placement)
                continue;
            // The values stay floats up to the QVariant, since holds() takes a stored value of
            // another type for a difference.
            const std::pair<QString, float> values[] = {{item::imageCustomOffsetX, placement->offsetX},
                                                        {item::imageCustomOffsetY, placement->offsetY},
                                                        {item::imageCustomScale, placement->scalePercent}};
            for (const auto &[key, value] : values) {
                // Written only when it differs: a page or list left as it was is one the
                // next flow can keep.
                if (!holds(cellItem, key, QVariant(value)))
                    output.setPageItemObject(QVariant(value), key, pageIndex, r, c);
            }
            // Pictures of other types end here with only their cell written. The index comes from
            // the page and may be missing or point past the end of the list, so it is checked
            // before use.
            const qint64 index = render::numberOr<qint64>(cellItem, item::pictureIndex, -1);
            if (type != qint64(model::ItemType::AutoFlowPicture) || index < 0 || index >= list.size())
                continue;
            // Reading through as_const keeps the shared list from being copied just for a look. A
            // null result falls through to the write below.
            const QVariantMap *stored = model::constMapIn(std::as_const(list).at(index));
            if (stored && holds(*stored, entry::pageItemKey_imageCustomOffsetX, QVariant(placement->offsetX))
                && holds(*stored, entry::pageItemKey_imageCustomOffsetY, QVariant(placement->offsetY))
                && holds(*stored, entry::pageItemKey_imageCustomScale, QVariant(placement->scalePercent)))
                continue;
            // In place: the entry keeps the placement; no change of the document is recorded.
            QVariantMap listEntry = list.at(index).toMap();
            listEntry.insert(entry::pageItemKey_imageCustomOffsetX, QVariant(placement->offsetX));
            listEntry.insert(entry::pageItemKey_imageCustomOffsetY, QVariant(placement->offsetY));
            listEntry.insert(entry::pageItemKey_imageCustomScale, QVariant(placement->scalePercent));
            list[index] = listEntry;
        }
    }
}

// Goes from cell to list only and leaves the page untouched. An empty page yields empty cells,
// whose index falls back to -1, so nothing is written.
void keepManualPlacementInList(model::Globals &globals, const model::Output &output, qint64 pageIndex)
{
    const QVariantMap page = output.pageInfo(pageIndex);
    QVariantList &list = globals.getFolderFileListValue();
    // Pairs each cell key with its key in the list entry. Angle and flip are here as well, which
    // the automatic pass does not compute.
    const std::pair<QString, QString> keys[] = {
        {item::imageCustomOffsetX, entry::pageItemKey_imageCustomOffsetX},
        {item::imageCustomOffsetY, entry::pageItemKey_imageCustomOffsetY},
        {item::imageCustomAngle, entry::pageItemKey_imageCustomAngle},
        {item::imageCustomScale, entry::pageItemKey_imageCustomScale},
        {item::imageCustomHasHorFlip, entry::pageItemKey_imageCustomHasHorFlip}};
    for (qint64 r = 0; r < output.rowCount(); ++r) {
        for (qint64 c = 0; c < output.columnCount(); ++c) {
            const QVariantMap cellItem = page.value(model::pageItemKey(r, c)).toMap();
            const qint64 index = render::numberOr<qint64>(cellItem, item::pictureIndex, -1);
            if (render::numberOr<qint64>(cellItem, item::itemType, -1) != qint64(model::ItemType::AutoFlowPicture)
                || render::numberOr<int>(cellItem, item::placementType, 0) != model::toInt(model::PlacementType::Manual)
                || index < 0 || index >= list.size())
                continue;
            QVariantMap listEntry = list.at(index).toMap();
            bool changed = false;
            for (const auto &[cellKey, entryKey] : keys) {
                const auto it = cellItem.constFind(cellKey);
                // A value the cell lacks leaves the one in the entry alone instead of clearing it.
                if (it != cellItem.constEnd() && it.value().isValid() && listEntry.value(entryKey) != it.value()) {
                    listEntry.insert(entryKey, it.value());
                    changed = true;
                }
            }
            // A new entry, never an edit in place: undo snapshots share the old one.
            if (changed)
                list[index] = listEntry;
        }
    }
}

} // namespace vellora::workspace
