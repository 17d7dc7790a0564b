#pragma once

#include "model/Globals.h"
#include "model/LayoutGeometry.h"
#include "model/SettingsAccess.h"
#include "model/SharedInstance.h"

#include <QRectF>
#include <QVariantList>

namespace vellora::model {

// The output controller's model half: single values of the "Output" area, the live page
// model (one PageInfo per page, one PageItem per grid cell), the item selection and the
// layout geometry of the current document.
//
// Main thread only. Export and printing work on a snapshot of the page array.
class Output : public SharedInstance<Output>, public SettingsReaders<Output>
{
public:
    explicit Output(Globals &globals = Globals::instance());

    // The value under the key in the "Output" area; invalid when absent.
    QVariant getGlobal(const QString &key) const;
    // Stores the value under the key (a QColor is kept as it is) and records a change.
    void setGlobal(const QVariant &value, const QString &key);

    // --- Page model (PageModel.cpp) ---

    // The grid of every page, from the "Document" area.
    int rowCount() const;
    int columnCount() const;

    QVariantMap newPageItemForPageInfo() const;
    QVariantMap newRegularPageInfo() const;

    // Rebuilds the page array from the "Page Info" area: numberOfPages pages (brought into
    // [1, kMaximumPageCount] and written back when it was outside), the stored pages
    // copied one level deep, missing ones added as regular pages (to the stored array too).
    void recreatePageInfoArrayInMemory();
    const QVariantList &inMemoryPageArray() const { return m_inMemoryPageArray; }
    // Replaces the whole page array (undo of page changes, tests); numberOfPages is the
    // caller's to update.
    void setInMemoryPageArray(const QVariantList &pages) { m_inMemoryPageArray = pages; }
    qint64 pageCount() const { return m_inMemoryPageArray.size(); }
    // One page; an empty map for an index outside the array.
    QVariantMap pageInfo(qint64 pageIndex) const;

    // Cell accessors. A page, row or column that names no existing cell reads as
    // nothing (an invalid value, an empty map, "") and writes nothing.
    QVariant getPageItemObject(const QString &key, qint64 pageIndex, qint64 row, qint64 column) const;
    // Sets one key of one cell; records no change.
    void setPageItemObject(const QVariant &value, const QString &key, qint64 pageIndex, qint64 row, qint64 column);
    // A copy of the whole cell.
    QVariantMap pageItemDictionaryForItem(qint64 pageIndex, qint64 row, qint64 column) const;
    // Every key the stored cell holds takes the given dictionary's value; keys only in the
    // given dictionary are not added, and a key it lacks keeps its stored value.
    void setPageItemDictionaryForItem(const QVariantMap &item, qint64 pageIndex, qint64 row, qint64 column);

    // The item selection: SelectionEntry dictionaries, kept by the preview's selection.
    void createItemSelectionArray() { m_itemSelectionArray.clear(); }
    const QVariantList &itemSelectionArray() const { return m_itemSelectionArray; }
    void setItemSelectionArray(const QVariantList &entries) { m_itemSelectionArray = entries; }
    // The cell of the first selection entry; nothing when the selection is empty.
    QVariant selectionPageItemObjectWithKey(const QString &key) const;
    void setSelectionPageItemObject(const QVariant &value, const QString &key);
    // The fields of the first selection entry; -1 when the selection is empty.
    qint64 pageIndexForSelectionPageItem() const;
    qint64 rowIndexForSelectionPageItem() const;
    qint64 colIndexForSelectionPageItem() const;

    // The picture path of the page's first cell of type 0 or 4 in the current grid,
    // rows first then columns; "" when there is none.
    QString firstImageOnPageIndex(qint64 pageIndex) const;

    // Files are reached by their paths on this platform: nothing to keep.
    void setSandboxBookmarkPageItemObject(const QVariant &, qint64, qint64, qint64) {}
    void providePersistentAccessToPageItemObject(qint64, qint64, qint64) {}

    // --- Layout geometry (OutputGeometry.cpp); page numbers are 1-based ---

    // The geometry of the live "Document" and "Captions" areas.
    LayoutGeometry layoutGeometry() const;
    QRectF calculateFirstPictureBoxBounds(qint64 pageNumber) const;
    // Recomputes the gutters; the auto-flow runs it first, the frame renderers read them.
    void calculateGutters();
    float horizontalGutter() const { return m_gutters.horizontal; }
    float verticalGutter() const { return m_gutters.vertical; }
    QRectF calculateHeaderBounds(qint64 pageNumber) const;
    QRectF calculateFooterBounds(qint64 pageNumber) const;
    // Placement 1 takes the frame being drawn (setCurrentPictureBoxRect).
    QRectF calculateWatermarkBounds(qint64 pageNumber) const;
    void setCurrentPictureBoxRect(const QRectF &rect) { m_currentPictureBoxRect = rect; }
    QRectF currentPictureBoxRect() const { return m_currentPictureBoxRect; }

private:
    // The page or cell, changeable in place; null when the index names none (or holds
    // something other than a dictionary). The page operations build on these.
    const QVariantMap *pageItem(qint64 pageIndex, qint64 row, qint64 column) const;
    QVariantMap *pageItem(qint64 pageIndex, qint64 row, qint64 column);
    QVariantMap *mutablePage(qint64 pageIndex);
    QVariantMap firstSelectionEntry() const;

    Globals &m_globals;
    QVariantList m_inMemoryPageArray;
    QVariantList m_itemSelectionArray;
    Gutters m_gutters;
    QRectF m_currentPictureBoxRect;
};

} // namespace vellora::model
