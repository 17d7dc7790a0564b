/*
 * Carries out the commands on the one selected frame: growing or shrinking its span, placing a
 * picture positioned by hand, and embedding, replacing or removing its picture. Each command first
 * resolves the single target and returns without a change when there is none or its type does not
 * suit. Changes are written into the page's cells and, for an auto-flow picture, into the picture
 * list too; then the pages are refreshed, by finishPlacementChange for placements and by
 * PageItemTypeChanges for changes of content. Undo steps are prepared before the writes they
 * cover, so the order inside each command matters.
 */
#include "workspace/FrameContentCommands.h"

#include "model/ModelRoot.h"
#include "model/PageModel.h"
#include "model/Schema.h"
#include "model/UserInteraction.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/PageKeys.h"
#include "platform/RectString.h"
#include "render/FrameGeometry.h"
#include "render/Thumbnails.h"
#include "workspace/EmbedPlacement.h"
#include "workspace/PageItemTypeChanges.h"

#include <QFileInfo>
#include <QScopedValueRollback>
#include <QUndoStack>
#include <utility>
#include <vector>

namespace vellora::workspace {

namespace {

namespace item = model::keys::pageItem;
using model::ItemType;
using model::toInt;

// The cells one span step changes and what they become.
struct SpanPlan
{
    // Either the horizontal or the vertical span; one step changes only one of them.
    QString key; // the span that changes
    // The new value, counting the columns or rows beyond the frame's own cell: 0 is a frame of one
    // cell.
    int span = 0;
    // Covered cells when the frame grows; empty auto-flow cells when it shrinks and gives them
    // back.
    ItemType cellType = ItemType::CoveredBySpan;
    std::vector<std::pair<int, int>> cells; // row, column
};

// A cell a span may grow over: an auto-flow, skipped or empty cell that spans nothing.
bool mayCover(const model::Output &output, qint64 page, int row, int column)
{
    if (!output.pageItemInGrid(page, row, column))
        return false;
    const QVariantMap cell = output.pageItemDictionaryForItem(page, row, column);
    const qint64 type = cell.value(item::itemType, -1).toLongLong();
    // The range test relies on the order of ItemType, where the skipped type lies between these
    // two. Reordering the enum would change which cells a span may take.
    return type >= toInt(ItemType::AutoFlowPicture) && type <= toInt(ItemType::EmptyAutoFlow)
           && cell.value(item::horizontalSpan).toInt() == 0 && cell.value(item::verticalSpan).toInt() == 0;
}

// The step for the frame at `cell`, or none when it is not possible.
std::optional<SpanPlan> spanPlan(const model::Output &output, const GridCell &cell, SpanStep step)
{
    // Only plans and writes nothing, so a step that turns out to be impossible halfway leaves no
    // cell changed. A covered cell is no frame of its own and cannot be resized.
    const QVariantMap frame = output.pageItemDictionaryForItem(cell.page, cell.row, cell.column);
    if (frame.isEmpty() || frame.value(item::itemType).toLongLong() == toInt(ItemType::CoveredBySpan))
        return std::nullopt;
    // A negative span counts as none, which keeps the cell arithmetic below inside the frame.
    const int h = std::max(0, frame.value(item::horizontalSpan).toInt());
    const int v = std::max(0, frame.value(item::verticalSpan).toInt());
    const bool growing = step == SpanStep::Right || step == SpanStep::Down;
    const bool sideways = step == SpanStep::Right || step == SpanStep::Left;
    SpanPlan plan;
    plan.key = sideways ? item::horizontalSpan : item::verticalSpan;
    const int present = sideways ? h : v;
    if (!growing && present == 0)
        return std::nullopt;
    plan.span = growing ? present + 1 : present - 1;
    plan.cellType = growing ? ItemType::CoveredBySpan : ItemType::EmptyAutoFlow;
    // The column or row that joins or leaves the frame.
    const int line = (sideways ? cell.column : cell.row) + (growing ? present + 1 : present);
    // The joining or leaving line is as long as the frame is in the other direction. A frame at
    // row 2, column 1 with both spans 1 covers rows 2 to 3 and columns 1 to 2. A step to the right
    // takes column 3, so cells (2,3) and (3,3), and makes the span 2; a step to the left gives
    // back column 2, so cells (2,2) and (3,2), and makes it 0.
    const int first = sideways ? cell.row : cell.column;
    const int last = first + (sideways ? v : h);
    for (int other = first; other <= last; ++other) {
        const int row = sideways ? other : line;
        const int column = sideways ? line : other;
        // One cell that cannot be covered refuses the whole step, as a frame has to stay a
        // rectangle.
        if (growing && !mayCover(output, cell.page, row, column))
            return std::nullopt;
        if (!growing && !output.pageItemInGrid(cell.page, row, column))
            return std::nullopt;
        plan.cells.emplace_back(row, column);
    }
    return plan;
}

} // namespace

FrameContentCommands::FrameContentCommands(model::ModelRoot &model, FrameSelection &selection,
                                           PageItemTypeChanges &changes, model::UserInteraction &user)
    : m_model(model), m_selection(selection), m_changes(changes), m_user(user)
{
}

QVariant FrameContentCommands::valueOf(const GridCell &cell, const QString &key) const
{
    return m_model.output().getPageItemObject(key, cell.page, cell.row, cell.column);
}

// The type of the cell, or -1 for a position outside the grid, so that callers can compare types
// without checking the position first.
qint64 FrameContentCommands::itemTypeOf(const GridCell &cell) const
{
    if (!m_model.output().pageItemInGrid(cell.page, cell.row, cell.column))
        return -1;
    return valueOf(cell, item::itemType).toLongLong();
}

// --- spans ---

bool FrameContentCommands::span(SpanStep step)
{
    const std::optional<GridCell> target = m_selection.singleTarget();
    if (!target)
        return false;
    model::Output &output = m_model.output();
    // The inspector offers only possible steps; a stale button must still not break the grid.
    const std::optional<SpanPlan> plan = spanPlan(output, *target, step);
    if (!plan)
        return false;
    // The macro joins the frame and the cells of the line into one step: undoing only some of them
    // would leave a span that does not match its covered cells. Each cell is prepared before it is
    // written, while it still has its old content.
    QUndoStack &stack = m_model.undoStack().stack();
    stack.beginMacro(QCoreApplication::translate("Output", "Item Change"));
    output.prepareUndoForPageItem(target->page, target->row, target->column);
    output.setPageItemObject(plan->span, plan->key, target->page, target->row, target->column);
    for (const auto &[row, column] : plan->cells) {
        output.prepareUndoForPageItem(target->page, row, column);
        output.setPageItemObject(toInt(plan->cellType), item::itemType, target->page, row, column);
    }
    stack.endMacro();
    model::Globals &globals = m_model.globals();
    globals.recordGlobalChange();
    // The step changed how many cells the auto-flow pictures can fill, so the flag is raised
    // before the preview is updated.
    globals.pageModelFlags().fileListChanged = true;
    output.updatePreviewNow();
    globals.events().announcePages(model::PageChange::Items);
    return true;
}

// --- placement of a picture positioned by hand ---

std::optional<FrameContentCommands::ManualTarget> FrameContentCommands::manualTarget() const
{
    // Gathers what the placement commands calculate with: the cell, the area the picture is placed
    // in and the picture's unscaled size. For the Polaroid shape the area is the inner rectangle
    // instead of the whole picture box.
    const std::optional<GridCell> target = m_selection.singleTarget();
    if (!target)
        return std::nullopt;
    const model::Output &output = m_model.output();
    ManualTarget found{*target, platform::rectFromString(valueOf(*target, item::pictureBoxRect).toString()), {}};
    if (m_model.globals().get(model::schema::document::pictureShapeType) == model::PictureShapeType::Polaroid)
        found.area = render::polaroidInnerRectFromPictureBoxRect(
            found.area, valueOf(*target, item::verticalSpan).toInt(), output.verticalGutter());
    const QString path = valueOf(*target, item::pictureFilePath).toString();
    // Only the header is read: the size and resolution, never the pixels.
    const render::ImageInfo info = path.isEmpty() ? render::ImageInfo() : render::readImageInfo(path);
    // These sizes are divided by and scaled with later, so zero or negative values end the command
    // here with a beep. Written as a negated comparison, the test would refuse a NaN as well.
    if (!(info.width > 0) || !(info.height > 0) || !(info.ppi > 0)) {
        m_user.beep();
        return std::nullopt;
    }
    // Pixels become points, 72 to the inch: 3000 pixels at 300 ppi are 720 points.
    found.picture = QSizeF(info.width * 72.0 / info.ppi, info.height * 72.0 / info.ppi);
    return found;
}

// The stack is emptied first and the cell prepared second; the other way round, the step just
// prepared would be lost. Call this before the first writePlacement, while the cell still has its
// old values.
void FrameContentCommands::beginFrameEdit(const GridCell &cell)
{
    m_selection.clearUndoStack();
    m_model.output().prepareUndoForPageItem(cell.page, cell.row, cell.column);
}

// Writes one value into the cell and, for an auto-flow picture, into its list entry as well, so
// that both hold the same placement. An embedded picture has no list row and keeps its placement
// in the cell alone. No undo step is prepared here.
void FrameContentCommands::writePlacement(const GridCell &cell, const QString &key, const QVariant &value)
{
    m_model.output().setPageItemObject(value, key, cell.page, cell.row, cell.column);
    // The list entry keeps no previous angle.
    if (itemTypeOf(cell) == toInt(ItemType::AutoFlowPicture) && key != item::imagePreviousAngle)
        m_model.pictures().setFolderFileListGlobal(value, key, valueOf(cell, item::pictureIndex).toLongLong());
    m_model.globals().recordGlobalChange();
}

void FrameContentCommands::finishPlacementChange()
{
    model::Globals &globals = m_model.globals();
    m_model.output().updatePreviewNow();
    globals.events().announcePages(model::PageChange::Items);
    // The pages are up to date by now, so syncing the list's selection is kept from updating the
    // preview again. The flag gets its former value back when the method returns.
    const QScopedValueRollback suppressed(globals.pageModelFlags().suppressPreviewUpdate, true);
    m_selection.syncPictureListSelections();
}

// Works out the scale first and then centres the picture at that scale. The calculation is for an
// unturned picture, which is why both angles are reset to 0 along with it.
void FrameContentCommands::fitOrFill(Fitting fitting)
{
    const std::optional<ManualTarget> target = manualTarget();
    if (!target)
        return;
    const auto w = float(target->picture.width());
    const auto h = float(target->picture.height());
    const float s = render::automaticImageScaleForRect(
        target->area, w, h,
        fitting == Fitting::Fit ? model::PictureFittingType::ScaleToFit : model::PictureFittingType::ScaleToFill, 100);
    const QPointF offset =
        render::automaticImagePositioningForRect(target->area, w * s, h * s, model::ImagePositioningType::Centred);
    beginFrameEdit(target->cell);
    // The calculation uses a factor while the cell keeps a percentage: 0.5 is stored as 50, and a
    // picture of 720 by 480 points is then centred as 360 by 240.
    writePlacement(target->cell, item::imageCustomScale, float(s * 100));
    writePlacement(target->cell, item::imageCustomAngle, 0);
    writePlacement(target->cell, item::imagePreviousAngle, 0);
    writePlacement(target->cell, item::imageCustomOffsetX, float(offset.x()));
    writePlacement(target->cell, item::imageCustomOffsetY, float(offset.y()));
    finishPlacementChange();
}

void FrameContentCommands::fitManualImage()
{
    fitOrFill(Fitting::Fit);
}

void FrameContentCommands::fillManualImage()
{
    fitOrFill(Fitting::Fill);
}

void FrameContentCommands::centerManualImage()
{
    const std::optional<ManualTarget> target = manualTarget();
    if (!target)
        return;
    // Scale and angle stay as they are; only the offset is worked out anew, from the size the
    // picture has with both applied. A stored 50 becomes the factor 0.5.
    const double s = valueOf(target->cell, item::imageCustomScale).toDouble() / 100.0;
    const int angle = valueOf(target->cell, item::imageCustomAngle).toInt();
    QSizeF size = target->picture * s;
    // A turned picture is centred by its bounding box.
    if (angle != 0)
        size = render::rotatedRectByDegrees(angle, QRectF(QPointF(0, 0), size)).size();
    const QPointF offset = render::automaticImagePositioningForRect(
        target->area, float(size.width()), float(size.height()), model::ImagePositioningType::Centred);
    beginFrameEdit(target->cell);
    writePlacement(target->cell, item::imageCustomOffsetX, float(offset.x()));
    writePlacement(target->cell, item::imageCustomOffsetY, float(offset.y()));
    // The new offset belongs to the present angle, so that angle is recorded with it.
    writePlacement(target->cell, item::imagePreviousAngle, angle);
    finishPlacementChange();
}

// Changes the scale alone; offset and angle stay. At 100 percent the picture has the size in
// points that its pixels and resolution give. The target is looked up through manualTarget, so an
// unreadable file ends in a beep here too.
void FrameContentCommands::actualSizeImage()
{
    const std::optional<ManualTarget> target = manualTarget();
    if (!target)
        return;
    beginFrameEdit(target->cell);
    writePlacement(target->cell, item::imageCustomScale, float(100));
    finishPlacementChange();
}

// Asks only for a frame that holds a picture: nothing is calculated from the picture's size, so
// its file is not read. A flip value not yet set reads as false, and the first call turns it on.
void FrameContentCommands::flipHorizontally()
{
    const std::optional<GridCell> target = m_selection.singleTarget();
    if (!target || !model::itemTypeHoldsPicture(itemTypeOf(*target)))
        return;
    m_selection.clearUndoStack();
    writePlacement(*target, item::imageCustomHasHorFlip, !valueOf(*target, item::imageCustomHasHorFlip).toBool());
    finishPlacementChange();
}

// --- embedding, replacing, removing ---

void FrameContentCommands::embedChosenFile()
{
    const std::optional<GridCell> target = m_selection.singleTarget();
    if (!target)
        return;
    const qint64 type = itemTypeOf(*target);
    // The type is tested before the dialog opens, so nobody chooses a file for a frame that cannot
    // take one.
    if (type != toInt(ItemType::AutoFlowPicture) && type != toInt(ItemType::EmptyAutoFlow)
        && type != toInt(ItemType::Embedded))
        return;
    const QString chosen = m_user.chooseImageFile(tr("\rSelect an image file to place and embed:\r"));
    if (chosen.isEmpty())
        return;
    // The cell is checked again inside writeEmbeddedFile, after the dialog has closed; when it no
    // longer exists, nothing is written and nothing refreshed.
    if (EmbedPlacement::writeEmbeddedFile(m_model, QFileInfo(chosen).absoluteFilePath(), target->page, target->row,
                                          target->column))
        m_changes.finishChange();
}

// Picks the command by the frame's type: an auto-flow picture is exchanged in the list, while an
// empty or embedded frame gets a file of its own. Other types are left alone.
void FrameContentCommands::importOrReplace()
{
    const std::optional<GridCell> target = m_selection.singleTarget();
    if (!target)
        return;
    const qint64 type = itemTypeOf(*target);
    if (type == toInt(ItemType::AutoFlowPicture))
        replaceAutoFlowImage();
    else if (type == toInt(ItemType::EmptyAutoFlow) || type == toInt(ItemType::Embedded))
        embedChosenFile();
}

void FrameContentCommands::replaceAutoFlowImage()
{
    const std::optional<GridCell> target = m_selection.singleTarget();
    if (!target || itemTypeOf(*target) != toInt(ItemType::AutoFlowPicture))
        return;
    const qsizetype index = valueOf(*target, item::pictureIndex).toLongLong();
    model::Globals &globals = m_model.globals();
    // The row is used for both removing and inserting, so it has to name an existing entry.
    if (index < 0 || index >= globals.getFolderFileListValue().size())
        return;
    const QString chosen = m_user.chooseImageFile(tr("\rSelect an image to replace current Auto-Flow image:\r"));
    if (chosen.isEmpty())
        return;
    model::Pictures &pictures = m_model.pictures();
    // Taking out the old picture and inserting nothing would move every later picture.
    if (pictures.fileIsAlreadyInList(chosen)) {
        m_user.presentSingleAlertSheet(
            tr("“%1” is already in the picture list, so it cannot replace the picture of this frame.")
                .arg(QFileInfo(chosen).fileName()));
        return;
    }
    // Noted before the entry is exchanged, as it decides below whether the new picture starts with
    // the automatic caption.
    const bool uncaptioned = valueOf(*target, item::captionType).toLongLong() == toInt(model::CaptionType::None);
    m_selection.clearUndoStack();
    // Only the frame's own entry goes: other selected rows of the list stay.
    pictures.removeSelectedFiles({int(index)});
    // Inserted at the row just freed, so the later pictures keep their places. With five entries
    // and index 2, the removal moves the last two to rows 2 and 3, and the insertion moves them
    // back to 3 and 4.
    pictures.insertOneFile(chosen, index);
    // The new file stands where the old one did, whatever its name or date, so the list can no
    // longer count as sorted by an attribute.
    globals.set(model::schema::pictures::fileListSortAttribute, model::SortManual);
    if (globals.get(model::schema::pictures::listType) == model::ListType::Files)
        globals.set(model::schema::pictures::folderListSortAttribute, model::SortManual);
    if (uncaptioned)
        m_changes.setCaptionType(model::CaptionType::Automatic, target->page, target->row, target->column);
    m_changes.finishChange();
}

// Empties an embedded frame in its cell, but takes an auto-flow picture out of the list, after
// which the flow decides what the frame shows. The undo stack is emptied before the new step is
// registered, so this removal is the step left on it.
void FrameContentCommands::removeImage()
{
    const std::optional<GridCell> target = m_selection.singleTarget();
    if (!target)
        return;
    const qint64 type = itemTypeOf(*target);
    if (!model::itemTypeHoldsPicture(type))
        return;
    m_selection.clearUndoStack();
    // Taken before either branch changes anything, since it is the state an undo goes back to.
    PageSnapshot before = m_changes.takeSnapshot();
    if (type == toInt(ItemType::Embedded)) {
        model::Output &output = m_model.output();
        const auto write = [&](const QVariant &value, const QString &key) {
            output.setPageItemObject(value, key, target->page, target->row, target->column);
        };
        // The cell becomes an ordinary empty auto-flow frame, which the flow may fill again. Spans
        // and caption are not written here and stay in the cell.
        write(QString(), item::pictureFilePath);
        write(toInt(ItemType::EmptyAutoFlow), item::itemType);
        write(-1, item::pictureIndex);
        write(-1, item::imageSequence);
        m_model.globals().recordGlobalChange();
    } else {
        // Only the frame's own entry: a picture selected in the list besides it stays.
        m_model.pictures().removeSelectedFiles({valueOf(*target, item::pictureIndex).toInt()});
    }
    // Registered once the change is complete and before the refresh; the snapshot is moved, so
    // `before` must not be used afterwards.
    m_changes.registerSnapshotChange(SnapshotKind::RemoveImage, std::move(before));
    m_changes.finishChange();
}

} // namespace vellora::workspace
