/*
 * Reads and writes the four placement values as entries of a page cell's item map, under one key
 * each. The cell is not remembered between calls: reading looks it up through shownCell() and
 * writing through the stricter target(), so a change of selection or page takes effect at once.
 * Field edits and nudges both go through a NumericEntry whose callbacks lead back to read() and
 * write(). Writes run inside oneChange(), where two shared flags let the first one take the undo
 * copy and the outermost call do the single refresh.
 */
#include "workspace/ManualPlacement.h"

#include "model/ModelRoot.h"
#include "model/PageModel.h"
#include "model/SettingEnums.h"
#include "model/Units.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PreferencesKeys.h"

#include <utility>

namespace vellora::workspace {

namespace item = model::keys::pageItem;

namespace {

const QString &keyOf(PlacementValue value)
{
    switch (value) {
    case PlacementValue::Angle:
        return item::imageCustomAngle;
    case PlacementValue::OffsetX:
        return item::imageCustomOffsetX;
    case PlacementValue::OffsetY:
        return item::imageCustomOffsetY;
    case PlacementValue::Scale:
        break;
    }
    return item::imageCustomScale;
}

} // namespace

ManualPlacement::ManualPlacement(model::ModelRoot &model) : m_model(model) {}

std::optional<GridCell> ManualPlacement::shownCell() const
{
    const model::Output &output = m_model.output();
    // With several pages selected a notice stands in place of a page.
    const qint64 page = output.previewPageNumber() - 1;
    // The preview page number counts from 1: 3 becomes index 2, while 0 becomes -1 and is turned
    // away here, as is an index past the last page.
    if (output.numberOfSelectedPages() > 1 || page < 0 || page >= output.pageCount())
        return std::nullopt;
    std::optional<GridCell> found;
    for (const QVariant &entry : output.itemSelectionArray()) {
        const QVariantMap map = entry.toMap();
        if (map.value(model::keys::selection::pageIndex).toLongLong() != page)
            continue;
        // A second selected frame on this page leaves no single cell to show; entries on other
        // pages were passed over above.
        if (found)
            return std::nullopt;
        found = GridCell{page, map.value(model::keys::selection::rowIndex).toInt(),
                         map.value(model::keys::selection::columnIndex).toInt()};
    }
    if (!found)
        return std::nullopt;
    // The default of -1 matters: type 0 is an auto-flow picture, so a cell without a type would
    // otherwise count as holding one.
    const QVariantMap *cell = output.pageArray().pageItem(found->page, found->row, found->column);
    if (!cell || !model::itemTypeHoldsPicture(cell->value(item::itemType, -1).toLongLong()))
        return std::nullopt;
    return found;
}

std::optional<GridCell> ManualPlacement::target() const
{
    const std::optional<GridCell> cell = shownCell();
    if (!cell
        || m_model.output().getPageItemObject(item::placementType, cell->page, cell->row, cell->column).toInt()
               != model::toInt(model::PlacementType::Manual))
        return std::nullopt;
    return cell;
}

int ManualPlacement::unitsType() const
{
    return m_model.globals().getPreferencesValue().value(model::keys::preferences::unitsType).toInt();
}

model::NumericFormat ManualPlacement::format(PlacementValue value, int unitsType)
{
    switch (value) {
    case PlacementValue::Angle:
        return {model::NumericKind::Integer, -kAngleLimit, kAngleLimit, QStringLiteral("º"), 1};
    case PlacementValue::Scale:
        return {model::NumericKind::Float, kScaleMinimum, kScaleMaximum, QStringLiteral("%"), 1};
    case PlacementValue::OffsetX:
    case PlacementValue::OffsetY:
        break;
    }
    // The limit is kept in points and converted, so the offsets cover the same distance whichever
    // unit is displayed.
    const double limit = model::convertedMeasure(kOffsetLimitPoints, unitsType);
    return {model::NumericKind::Length, -limit, limit, {}, 1};
}

model::NumericEntry ManualPlacement::entry(PlacementValue value)
{
    // These callbacks hold `this`, so the entry must not outlive this object. The unit is asked
    // for again through its callback, but the range passed in is that of the unit at this moment.
    model::NumericEntry::Store store{[this, value] { return read(value); },
                                     [this, value](double stored) { write(value, stored); }};
    model::NumericEntry entry(format(value, unitsType()), std::move(store), [this] { return unitsType(); });
    entry.setChangeScope([this](const std::function<void()> &change) { oneChange(change); });
    return entry;
}

void ManualPlacement::nudge(PlacementValue value, double steps)
{
    if (target())
        entry(value).step(steps);
}

double ManualPlacement::read(PlacementValue value) const
{
    const std::optional<GridCell> cell = shownCell();
    // Stands in both when no cell is shown and when the cell lacks the value: full size, no turn,
    // no shift.
    const double fallback = value == PlacementValue::Scale ? 100 : 0;
    if (!cell)
        return fallback;
    const QVariant stored = m_model.output().getPageItemObject(keyOf(value), cell->page, cell->row, cell->column);
    return stored.isValid() ? stored.toDouble() : fallback;
}

void ManualPlacement::write(PlacementValue value, double stored)
{
    oneChange([&] {
        // Returning here leaves m_changed unset, so a write without a target causes neither an
        // undo step nor a refresh.
        const std::optional<GridCell> cell = target();
        if (!cell)
            return;
        model::Output &output = m_model.output();
        if (!m_changed) {
            // The cell as it was before the whole change, so one undo takes all of it back.
            output.prepareUndoForPageItem(cell->page, cell->row, cell->column);
            m_changed = true;
        }
        const auto set = [&](const QVariant &v, const QString &key) {
            output.setPageItemObject(v, key, cell->page, cell->row, cell->column);
        };
        // The angle being replaced must be saved first, since read() takes it from the cell: with
        // 30 stored and 45.4 coming in, the previous angle becomes 30 and the custom one 45. The
        // other order would save 45 as both.
        if (value == PlacementValue::Angle) {
            set(QVariant(int(read(PlacementValue::Angle))), item::imagePreviousAngle);
            set(QVariant(int(qRound64(stored))), item::imageCustomAngle);
        } else {
            set(QVariant(float(stored)), keyOf(value));
        }
    });
}

void ManualPlacement::oneChange(const std::function<void()> &change)
{
    // A nested call leaves m_changed alone, so its writes share the outer undo copy and the outer
    // call does the refresh.
    if (m_changeOpen) {
        change();
        return;
    }
    m_changeOpen = true;
    m_changed = false;
    change();
    // Closed before the refresh, so a change started in response to it counts as a new one with
    // its own undo copy.
    m_changeOpen = false;
    if (!std::exchange(m_changed, false))
        return;
    model::Globals &globals = m_model.globals();
    globals.recordGlobalChange();
    m_model.output().updatePreviewNow();
    // The inspector's fields and the overlay follow the cell.
    globals.events().announcePages(model::PageChange::Items);
}

} // namespace vellora::workspace
