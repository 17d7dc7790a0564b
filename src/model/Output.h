#pragma once

#include "model/AutoFlow.h"
#include "model/Globals.h"
#include "model/ItemSelection.h"
#include "model/LayoutGeometry.h"
#include "model/ModelPorts.h"
#include "model/PageArray.h"
#include "model/PageModel.h"
#include "model/PageOperations.h"
#include "model/Port.h"
#include "model/SettingsAccess.h"
#include "model/SharedInstance.h"

#include <QCoreApplication>
#include <QRectF>
#include <QVariantList>
#include <optional>

namespace vellora::model {

enum class AddPagesPlace : int;

// The output controller's model half: single values of the "Output" area, the live page
// model (one PageInfo per page, one PageItem per grid cell), the item selection, the
// auto-flow, the page operations and the layout geometry of the current document. The
// page model, the selection, the flow and the page operations are parts it owns
// (PageArray, ItemSelection, AutoFlow, PageOperations); its functions forward to them.
//
// Main thread only. Export and printing work on a snapshot of the page array.
class Output : public SharedInstance<Output>, public SettingsReaders<Output>
{
    Q_DECLARE_TR_FUNCTIONS(Output)
public:
    // `undoStack` null: the page operations push no undo steps.
    explicit Output(Globals &globals = Globals::instance(), QUndoStack *undoStack = nullptr);
    // The add-pages sheet and the alerts of the page commands.
    void setPorts(const ModelPorts &ports) { m_ports = ports; }
    const ModelPorts &ports() const { return m_ports; }

    // The parts, for code that works with one of them alone.
    PageArray &pageArray() { return m_pageArray; }
    const PageArray &pageArray() const { return m_pageArray; }
    ItemSelection &itemSelection() { return m_itemSelection; }
    AutoFlow &autoFlow() { return m_autoFlow; }
    PageOperations &pageOperations() { return m_pageOperations; }

    // See AutoFlow::updatePreviewNow.
    bool updatePreviewNow() { return m_autoFlow.updatePreviewNow(); }

    // The 1-based number of the page the preview shows; the preview keeps it current.
    int previewPageNumber() const { return m_previewPageNumber; }
    void setPreviewPageNumber(int number) { m_previewPageNumber = number; }

    // The value under the key in the "Output" area; invalid when absent.
    QVariant getGlobal(const QString &key) const;
    // Stores the value under the key (a QColor is kept as it is) and records a change.
    void setGlobal(const QVariant &value, const QString &key);

    // --- Page model (PageArray) ---

    int rowCount() const { return m_pageArray.rowCount(); }
    int columnCount() const { return m_pageArray.columnCount(); }

    QVariantMap newPageItemForPageInfo() const { return newPageItem(); }
    QVariantMap newRegularPageInfo() const { return makeRegularPageInfo(); }

    void recreatePageInfoArrayInMemory() { m_pageArray.recreatePageInfoArrayInMemory(); }
    const QVariantList &inMemoryPageArray() const { return m_pageArray.pages(); }
    // Replaces the whole page array (undo of page changes, tests); numberOfPages is the
    // caller's to update.
    void setInMemoryPageArray(const QVariantList &pages) { m_pageArray.setPages(pages); }
    qint64 pageCount() const { return m_pageArray.pageCount(); }
    QVariantMap pageInfo(qint64 pageIndex) const { return m_pageArray.pageInfo(pageIndex); }

    QVariant getPageItemObject(const QString &key, qint64 pageIndex, qint64 row, qint64 column) const
    {
        return m_pageArray.getPageItemObject(key, pageIndex, row, column);
    }
    void setPageItemObject(const QVariant &value, const QString &key, qint64 pageIndex, qint64 row, qint64 column)
    {
        m_pageArray.setPageItemObject(value, key, pageIndex, row, column);
    }
    QVariantMap pageItemDictionaryForItem(qint64 pageIndex, qint64 row, qint64 column) const
    {
        return m_pageArray.pageItemDictionaryForItem(pageIndex, row, column);
    }
    void setPageItemDictionaryForItem(const QVariantMap &item, qint64 pageIndex, qint64 row, qint64 column)
    {
        m_pageArray.setPageItemDictionaryForItem(item, pageIndex, row, column);
    }
    QString firstImageOnPageIndex(qint64 pageIndex) const { return m_pageArray.firstImageOnPageIndex(pageIndex); }

    // The pages' selected flags (PageArray).
    void removeAllPageInfoSelectedFlag() { m_pageArray.removeAllPageInfoSelectedFlag(); }
    void setPageInfoSelectedFlag(bool flag, qint64 pageIndex) { m_pageArray.setPageInfoSelectedFlag(flag, pageIndex); }
    bool getPageInfoSelectedFlagForPageIndex(qint64 pageIndex) const
    {
        return m_pageArray.getPageInfoSelectedFlagForPageIndex(pageIndex);
    }
    QList<int> selectedPageIndexes() const { return m_pageArray.selectedPageIndexes(); }
    int numberOfSelectedPages() const { return int(selectedPageIndexes().size()); }
    bool pageItemInGrid(qint64 pageIndex, qint64 row, qint64 column) const
    {
        return m_pageArray.pageItemInGrid(pageIndex, row, column);
    }

    // --- Item selection (ItemSelection) ---

    void createItemSelectionArray() { m_itemSelection.createItemSelectionArray(); }
    const QVariantList &itemSelectionArray() const { return m_itemSelection.itemSelectionArray(); }
    void setItemSelectionArray(const QVariantList &entries) { m_itemSelection.setItemSelectionArray(entries); }
    QVariant selectionPageItemObjectWithKey(const QString &key) const
    {
        return m_itemSelection.selectionPageItemObjectWithKey(key);
    }
    void setSelectionPageItemObject(const QVariant &value, const QString &key)
    {
        m_itemSelection.setSelectionPageItemObject(value, key);
    }
    qint64 pageIndexForSelectionPageItem() const { return m_itemSelection.pageIndexForSelectionPageItem(); }
    qint64 rowIndexForSelectionPageItem() const { return m_itemSelection.rowIndexForSelectionPageItem(); }
    qint64 colIndexForSelectionPageItem() const { return m_itemSelection.colIndexForSelectionPageItem(); }

    // --- Layout geometry (OutputGeometry.cpp); page numbers are 1-based ---

    // The geometry of the live "Document" and "Captions" areas.
    LayoutGeometry layoutGeometry() const;
    QRectF calculateFirstPictureBoxBounds(qint64 pageNumber) const;
    // Recomputes the gutters; the auto-flow does so on every run, the frame renderers read them.
    void calculateGutters();
    float horizontalGutter() const { return m_gutters.horizontal; }
    float verticalGutter() const { return m_gutters.vertical; }
    QRectF calculateHeaderBounds(qint64 pageNumber) const;
    QRectF calculateFooterBounds(qint64 pageNumber) const;
    // Placement 1 takes the frame being drawn (setCurrentPictureBoxRect).
    QRectF calculateWatermarkBounds(qint64 pageNumber) const;
    void setCurrentPictureBoxRect(const QRectF &rect) { m_currentPictureBoxRect = rect; }
    QRectF currentPictureBoxRect() const { return m_currentPictureBoxRect; }

    // --- Auto-flow (AutoFlow) ---

    void updatePageInfoArray() { m_autoFlow.updatePageInfoArray(); }
    bool newAutoFlowPageBreakByFolderNeededForFileIndex(qsizetype index) const
    {
        return m_autoFlow.newAutoFlowPageBreakByFolderNeededForFileIndex(index);
    }

    // How large the page model may grow: the flow brings the grid within it (writing the
    // reduced grid back and telling the user) and adds no page beyond it; so does adding pages.
    const PageModelLimits &pageModelLimits() const { return m_pageModelLimits; }
    void setPageModelLimits(const PageModelLimits &limits) { m_pageModelLimits = limits; }

    // The caption composition the flow calls; without one, captions compose to "".
    void setCaptionComposer(CaptionHook composer, CaptionGenerationHook generation = {},
                            CaptionRunEndHook runEnded = {})
    {
        m_autoFlow.setCaptionComposer(std::move(composer), std::move(generation), std::move(runEnded));
    }
    // Whether a flow leaves the pages that would come out as the last flow left them.
    void setPagesKept(bool kept) { m_autoFlow.setPagesKept(kept); }
    qint64 pagesKeptByLastFlow() const { return m_autoFlow.pagesKeptByLastRun(); }
    // Random frame angles come from this generator; tests fix its start for repeatable runs.
    void restartFrameAngleRandom(quint32 start) { m_autoFlow.restartFrameAngleRandom(start); }

    // What the last run saw, for the Elastic re-fit: the content width and height and the
    // caption block between rows (-1 before the first run).
    float previousContentWidth() const { return m_autoFlow.previousContentWidth(); }
    float previousContentHeight() const { return m_autoFlow.previousContentHeight(); }
    float previousCaptionBlockHeight() const { return m_autoFlow.previousCaptionBlockHeight(); }
    void setPreviousContentSize(float width, float height, float captionBlock)
    {
        m_autoFlow.setPreviousContentSize(width, height, captionBlock);
    }

    // --- Pages, templates and undo steps (PageOperations) ---

    void addPagesButtonAction() { m_pageOperations.addPagesButtonAction(m_previewPageNumber); }
    bool addPages(qint64 count, AddPagesPlace place)
    {
        return m_pageOperations.addPages(count, place, m_previewPageNumber);
    }
    qint64 removePagesButtonAction() { return m_pageOperations.removePagesButtonAction(); }
    void removeEmptyPagesAction() { m_pageOperations.removeEmptyPagesAction(); }
    QString additionalPagesHint() const { return m_pageOperations.additionalPagesHint(); }
    QVariantList &pageInfoArrayStrippingContentForTemplate(QVariantList &pages) const
    {
        return m_pageOperations.pageInfoArrayStrippingContentForTemplate(pages);
    }
    // Call before changing a single cell.
    void prepareUndoForPageItem(qint64 pageIndex, qint64 row, qint64 column)
    {
        m_pageOperations.prepareUndoForPageItem(pageIndex, row, column);
    }
    std::optional<QVariantMap> undoOrRedoPageItemChanges(const std::optional<QVariantMap> &snapshot, qint64 pageIndex,
                                                         qint64 row, qint64 column)
    {
        return m_pageOperations.undoOrRedoPageItemChanges(snapshot, pageIndex, row, column);
    }
    void prepareUndoForPageInfoArray() { m_pageOperations.prepareUndoForPageInfoArray(); }
    std::optional<QVariantList> undoOrRedoPageInfoArrayChanges(const std::optional<QVariantList> &snapshot)
    {
        return m_pageOperations.undoOrRedoPageInfoArrayChanges(snapshot);
    }

private:
    Globals &m_globals;
    ModelPorts m_ports;
    int m_previewPageNumber = 1;
    Gutters m_gutters;
    QRectF m_currentPictureBoxRect;
    PageModelLimits m_pageModelLimits;
    // The parts, built after what they refer to.
    PageArray m_pageArray;
    ItemSelection m_itemSelection;
    AutoFlow m_autoFlow;
    PageOperations m_pageOperations;
};

// Runs the auto-flow of the shared output controller.
void updatePageInfoArrayNow();
// The pages' selected flags through the shared output controller.
void setPageInfoSelectedFlag(bool flag, qint64 pageIndex);
bool getPageInfoSelectedFlag(qint64 pageIndex);

} // namespace vellora::model
