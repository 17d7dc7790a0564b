#pragma once

#include "model/Globals.h"
#include "model/LayoutGeometry.h"
#include "model/ModelPorts.h"
#include "model/PageModel.h"
#include "model/Port.h"
#include "model/SettingsAccess.h"
#include "model/SharedInstance.h"

#include <QCoreApplication>
#include <QRectF>
#include <QVariantList>
#include <functional>
#include <optional>
#include <random>

namespace vellora::model {

enum class AddPagesPlace : int;

// The caption composition the auto-flow calls (composeCaptionForPicture of Captions.h
// fits): the caption of a picture from the caption template, given the picture's path,
// its 1-based sequence number in the document and the 1-based number of its page.
using CaptionHook =
    std::function<QString(const QString &picturePath, qint64 sequenceNumber, qint64 pageNumber)>;

// The output controller's model half: single values of the "Output" area, the live page
// model (one PageInfo per page, one PageItem per grid cell), the item selection and the
// layout geometry of the current document.
//
// Main thread only. Export and printing work on a snapshot of the page array.
class Output : public SharedInstance<Output>, public SettingsReaders<Output>
{
    Q_DECLARE_TR_FUNCTIONS(Output)
public:
    explicit Output(Globals &globals = Globals::instance());
    // The add-pages sheet and the alerts of the page commands.
    void setPorts(const ModelPorts &ports) { m_ports = ports; }
    const ModelPorts &ports() const { return m_ports; }

    // The model's half of the one refresh after any change: nothing while refreshes are
    // held back, before start-up has finished or without pages; otherwise, when the
    // picture list, the layout or the pages changed (fileListChanged), the pictures flow
    // into the cells again (the one trigger of a re-flow), and then the pages are
    // announced changed so that the preview draws them. True when it ran.
    bool updatePreviewNow();

    // The 1-based number of the page the preview shows; the preview keeps it current.
    int previewPageNumber() const { return m_previewPageNumber; }
    void setPreviewPageNumber(int number) { m_previewPageNumber = number; }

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

    // --- Auto-flow (AutoFlow.cpp) ---

    // Walks every page, row and column: gives each auto-flow cell the next picture of the
    // list with its placement and caption, empties the rest, numbers the pictures, clamps
    // spans, lays out every frame (and, when asked, turns it), drops cells outside the
    // grid, appends pages for pictures left over when asked to, and writes each picture's
    // page back into its list entry. With flowPassEnabled clear it only recomputes the
    // frame rectangles and angles. Leaves the page-model flags at rest.
    void updatePageInfoArray();
    // Whether entry index starts a new folder that should start a new page.
    bool newAutoFlowPageBreakByFolderNeededForFileIndex(qsizetype index) const;

    // How large the page model may grow: the flow brings the grid within it (writing the
    // reduced grid back and telling the user) and adds no page beyond it; so does adding pages.
    const PageModelLimits &pageModelLimits() const { return m_pageModelLimits; }
    void setPageModelLimits(const PageModelLimits &limits) { m_pageModelLimits = limits; }

    // The caption composition the flow calls; without one, captions compose to "".
    void setCaptionComposer(CaptionHook composer) { m_captionComposer = std::move(composer); }
    // Random frame angles come from this generator; tests fix its start for repeatable runs.
    void restartFrameAngleRandom(quint32 start) { m_random = std::mt19937(start); }

    // What the last run saw, for the Elastic re-fit: the content width and height and the
    // caption block between rows (-1 before the first run).
    float previousContentWidth() const { return m_previousContentWidth; }
    float previousContentHeight() const { return m_previousContentHeight; }
    float previousCaptionBlockHeight() const { return m_previousCaptionBlockHeight; }

    // --- Pages, templates and undo steps (PageOperations.cpp) ---

    // Opens the add-pages sheet and adds the pages it asks for.
    void addPagesButtonAction();
    // Adds count new pages at the place as one undoable "Page Change" (the undo stack is
    // emptied first), never beyond kMaximumPageCount pages nor the cells the page model may
    // hold; false when nothing was added.
    bool addPages(qint64 count, AddPagesPlace place);
    // Removes the selected pages after a confirmation; the last page always stays.
    // Answers the number of pages removed.
    qint64 removePagesButtonAction();
    // Removes every page without a picture cell, after the same confirmation, and reports.
    void removeEmptyPagesAction();
    // The hint of the add-pages sheet: "" when every picture found a cell.
    QString additionalPagesHint() const;

    // The pages' selected flags, mirroring the pages table; an index outside the array
    // changes nothing and reads as not selected.
    void removeAllPageInfoSelectedFlag();
    void setPageInfoSelectedFlag(bool flag, qint64 pageIndex);
    bool getPageInfoSelectedFlagForPageIndex(qint64 pageIndex) const;
    QList<int> selectedPageIndexes() const;
    int numberOfSelectedPages() const { return int(selectedPageIndexes().size()); }

    // Empties the picture cells (types 0 and 4) of the current grid in every page of the
    // array, in place, keeping the cell layout; answers the array.
    QVariantList &pageInfoArrayStrippingContentForTemplate(QVariantList &pages) const;

    // Pushes "Item Change" for the cell (nothing when the cell does not exist); call it
    // before changing a single cell.
    void prepareUndoForPageItem(qint64 pageIndex, qint64 row, qint64 column);
    // Whether the cell exists and lies in the current grid.
    bool pageItemInGrid(qint64 pageIndex, qint64 row, qint64 column) const;
    // Restores the snapshot into the cell and answers the cell as it was, for the
    // opposite step. A cell that no longer exists is left alone (the snapshot comes back).
    std::optional<QVariantMap> undoOrRedoPageItemChanges(const std::optional<QVariantMap> &snapshot,
                                                         qint64 pageIndex, qint64 row, qint64 column);
    // Pushes "Page Change" with a deep copy of the page array.
    void prepareUndoForPageInfoArray();
    // Puts the page array back to the snapshot (nothing but the refreshes without one)
    // and answers a deep copy of the array as it was, for the opposite step.
    std::optional<QVariantList> undoOrRedoPageInfoArrayChanges(const std::optional<QVariantList> &snapshot);

private:
    // Sets numberOfPages to the page count (recording a change).
    void syncNumberOfPages();
    // The grid of the settings within the page model's limits; a grid that had to be
    // reduced is written back (recording a change). True when it was reduced.
    bool boundGridSettings();
    // Runs over one page of the flow; see AutoFlow.cpp.
    struct FlowRun;
    void flowPage(FlowRun &run, qint64 pageIndex);
    // Replaces the selection flags by exactly these pages, in the model and the table.
    void selectPages(const QList<int> &pageIndexes);

    // The page or cell, changeable in place; null when the index names none (or holds
    // something other than a dictionary). The page operations build on these.
    const QVariantMap *pageItem(qint64 pageIndex, qint64 row, qint64 column) const;
    QVariantMap *pageItem(qint64 pageIndex, qint64 row, qint64 column);
    QVariantMap *mutablePage(qint64 pageIndex);
    QVariantMap firstSelectionEntry() const;

    UserInteraction &userInteraction() const;
    void announce(PageChanges changes) const { m_globals.events().announcePages(changes); }

    Globals &m_globals;
    ModelPorts m_ports;
    int m_previewPageNumber = 1;
    QVariantList m_inMemoryPageArray;
    QVariantList m_itemSelectionArray;
    Gutters m_gutters;
    QRectF m_currentPictureBoxRect;
    CaptionHook m_captionComposer;
    PageModelLimits m_pageModelLimits;
    std::mt19937 m_random{std::random_device{}()};
    float m_previousContentWidth = -1.0f;
    float m_previousContentHeight = -1.0f;
    float m_previousCaptionBlockHeight = -1.0f;
};

// Runs the auto-flow of the shared output controller.
void updatePageInfoArrayNow();
// The pages' selected flags through the shared output controller.
void setPageInfoSelectedFlag(bool flag, qint64 pageIndex);
bool getPageInfoSelectedFlag(qint64 pageIndex);

} // namespace vellora::model
