#pragma once

#include "model/SettingEnums.h"
#include "workspace/FrameSelection.h"

#include <QCoreApplication>
#include <QString>
#include <QVariantList>
#include <memory>

namespace vellora::model {
class ModelRoot;
}

namespace vellora::workspace {

// The page array and the picture list as they stood at one moment. Qt's containers copy
// on write and every edit of the model replaces what it changes, so holding these copies
// costs two references, and no later edit reaches them.
struct PageSnapshot
{
    QVariantList pages;
    QVariantList fileList;
};

// What a snapshot step undoes; each kind has its action name (the Edit menu's "Undo …").
enum class SnapshotKind { PositioningType, CaptionType, ImageType, RemoveImage };

// Which pages a batch change reaches.
enum class BatchScope { ShownPage, AllPages };

// What a batch caption change makes of every picture's caption: composed from the
// template, or kept as typed text, either the text shown now or none.
enum class BatchCaptionMode { Automatic, KeepShownText, KeepEmptyText };

// The frame edits that change where a picture is placed (automatically by the layout, or
// by hand) and where its caption comes from (the template, or typed text), for the frames
// selected on the shown page or, for positioning, for every picture of the shown page or
// the document; and Skip / Unskip of the selected cells.
//
// Each edit empties the undo stack and registers one step that puts back whole snapshots
// of the page array and the picture list (the image type changes and the removal of
// pictures use the same step). Skip registers one "Item Change" step holding every cell
// it changed. Every edit ends the same way: the pictures flow again, the preview and the
// inspector refresh, and the picture list selects the rows of the selected frames.
//
// Where a picture's positioning and caption type live: an auto-flow picture (type 0)
// keeps them in its picture-list entry, so they travel with the picture when the list
// flows again; an embedded picture (4) in its cell; other cells have none.
//
// Hosting: one instance, made by the composition root with the model and the frame
// selection; the inspector's pull-downs, the Image menu and the batch sheet call it.
// Main thread only. No widgets.
class PageItemTypeChanges
{
    Q_DECLARE_TR_FUNCTIONS(PageItemTypeChanges)
public:
    PageItemTypeChanges(model::ModelRoot &model, FrameSelection &selection);
    PageItemTypeChanges(const PageItemTypeChanges &) = delete;
    PageItemTypeChanges &operator=(const PageItemTypeChanges &) = delete;

    static QString actionName(SnapshotKind kind);

    // --- one cell (no undo step, no refresh) ---

    // Writes the value where the cell's picture keeps it; cells without a picture are left
    // alone. Records a change of the document when something was written.
    void setPlacementType(model::PlacementType value, qint64 page, qint64 row, qint64 column);
    void setCaptionType(model::CaptionType value, qint64 page, qint64 row, qint64 column);

    // --- the selected frames of the shown page (one undo step each) ---

    void changeSelectionPositioningToAutomatic() { changeSelectionPositioning(model::PlacementType::Automatic); }
    void changeSelectionPositioningToManual() { changeSelectionPositioning(model::PlacementType::Manual); }
    void changeSelectionCaptionTypeToAutomatic();
    // The caption shown now becomes the typed text of the frames that composed it.
    void changeSelectionCaptionTypeToManual();

    // Every picture of the shown page or of every page to the positioning; answers how
    // many pictures changed. Registers its undo step and refreshes even when none did.
    int batchChangePositioning(model::PlacementType value, BatchScope scope);
    // The batch sheet's result line for that count.
    static QString batchResultText(int changed);

    // Every picture of the shown page or of the document to the caption mode; answers
    // how many pictures changed. Registers its undo step and refreshes even when none did.
    int batchChangeCaptions(BatchCaptionMode mode, BatchScope scope);
    static QString batchCaptionsResultText(int changed);

    // Skip / Unskip: every selected cell of the shown page that is skipped becomes an
    // empty auto-flow cell, every other one (but a covered cell) a skipped cell.
    void skipSelectedCells();

    // --- the snapshot step, for every edit of this kind ---

    // Empties the undo stack before a batch over many pictures. The snapshots it drops
    // are let go of here rather than on a worker: the batch then reuses their memory at
    // once, where a worker freeing it meanwhile would hold the allocator against this
    // thread and leave the batch fresh pages to fault in.
    void clearUndoStackForBatch();
    // Set while the snapshots dropped are let go of on this thread; shared with the undo
    // steps, which may outlive this object.
    std::shared_ptr<const bool> snapshotReleaseFlag() const { return m_releaseHere; }

    PageSnapshot takeSnapshot() const;
    // Pushes the step that brings back `before` (taken before the change) and, redone,
    // the state as it is now. Call once the change is made.
    void registerSnapshotChange(SnapshotKind kind, PageSnapshot before);
    // Puts the page array and the picture list back to the snapshot and refreshes. Pass
    // the snapshot in (moved) where nothing else keeps it: the refresh then changes the
    // restored pages in place rather than copying them.
    void restoreSnapshot(PageSnapshot snapshot);
    // The end of every edit: the pictures flow again, the preview and the inspector
    // refresh, and the picture list follows the selected frames.
    void finishChange();

    // The cells a batch change visits, row-major page by page, on the pages that exist.
    QList<GridCell> cellsInScope(BatchScope scope) const;
    // 0-based index of the page shown in the preview.
    qint64 shownPage() const;

private:
    void changeSelectionPositioning(model::PlacementType value);
    // Where the cell's picture keeps a value: its list entry (auto-flow) and the cell.
    void setPictureValue(int value, const QString &entryKey, const QString &cellKey, qint64 page, qint64 row,
                         qint64 column);
    // The selected cells of the shown page, in selection order.
    template <typename Call>
    void forEachSelectedCellOnShownPage(Call &&call) const;
    // Writes the typed caption text where the cell's picture keeps it.
    void setCaptionText(const QString &text, qint64 page, qint64 row, qint64 column);

    model::ModelRoot &m_model;
    FrameSelection &m_selection;
    std::shared_ptr<bool> m_releaseHere = std::make_shared<bool>(false);
};

} // namespace vellora::workspace
