// Adding and removing pages, the pages' selected flags, template stripping, and the two
// undo steps of the page model ("Item Change" and "Page Change").
#include "model/AddPagesSheet.h"
#include "model/Output.h"
#include "model/PageModel.h"
#include "model/UndoStack.h"
#include "model/UserInteraction.h"
#include "model/VariantAccess.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PageInfoKeys.h"
#include "model/keys/PageKeys.h"

#include <QCoreApplication>
#include <QUndoCommand>
#include <algorithm>
#include <cmath>

namespace vellora::model {

namespace {

namespace item = keys::pageItem;
namespace pageKeys = keys::pageInfo;

// Calls the function with every cell of the page that lies in the grid.
template <typename Page, typename Call>
void forEachCellInGrid(Page &page, qint64 rows, qint64 columns, Call &&call)
{
    for (auto it = page.begin(); it != page.end(); ++it) {
        const auto position = cellOfPageItemKey(it.key());
        if (position && position->first < rows && position->second < columns)
            call(it.value());
    }
}

bool pageHoldsPicture(const QVariantMap &page, qint64 rows, qint64 columns)
{
    bool holds = false;
    forEachCellInGrid(page, rows, columns, [&holds](const QVariant &value) {
        if (const QVariantMap *cell = constMapIn(value))
            holds = holds || itemTypeHoldsPicture(cell->value(item::itemType).toLongLong());
    });
    return holds;
}

// Both steps are pushed after their snapshot was taken and before (or after) the change
// they undo, so the redo that QUndoStack::push runs at once must do nothing. From then on
// each undo or redo restores the state it holds and keeps the state it replaced, which
// the opposite step restores.
class ItemChange final : public QUndoCommand
{
public:
    ItemChange(QVariantMap snapshot, qint64 page, qint64 row, qint64 column)
        : QUndoCommand(Output::tr("Item Change")), m_snapshot(std::move(snapshot)), m_page(page), m_row(row),
          m_column(column)
    {
    }

    void undo() override { swap(); }
    void redo() override
    {
        if (m_pushed)
            swap();
        m_pushed = true;
    }

private:
    void swap()
    {
        // A step left behind by a closed set of controllers does nothing.
        Output *output = Output::instancePointer();
        if (!output)
            return;
        // A cell that is gone (a smaller grid, fewer pages) is left alone, and so is the
        // opposite step that follows: there is nothing for it to reverse.
        if (m_skipNext) {
            m_skipNext = false;
            return;
        }
        if (!output->pageItemInGrid(m_page, m_row, m_column)) {
            m_skipNext = true;
            return;
        }
        m_snapshot = output->undoOrRedoPageItemChanges(m_snapshot, m_page, m_row, m_column);
    }

    std::optional<QVariantMap> m_snapshot;
    qint64 m_page, m_row, m_column;
    bool m_pushed = false;
    bool m_skipNext = false;
};

class PageArrayChange final : public QUndoCommand
{
public:
    explicit PageArrayChange(std::optional<QVariantList> snapshot)
        : QUndoCommand(Output::tr("Page Change")), m_snapshot(std::move(snapshot))
    {
    }

    void undo() override { swap(); }
    void redo() override
    {
        if (m_pushed)
            swap();
        m_pushed = true;
    }

private:
    void swap()
    {
        if (Output *output = Output::instancePointer())
            m_snapshot = output->undoOrRedoPageInfoArrayChanges(m_snapshot);
    }

    std::optional<QVariantList> m_snapshot;
    bool m_pushed = false;
};

} // namespace

void setPageInfoSelectedFlag(bool flag, qint64 pageIndex)
{
    Output::instance().setPageInfoSelectedFlag(flag, pageIndex);
}

bool getPageInfoSelectedFlag(qint64 pageIndex)
{
    return Output::instance().getPageInfoSelectedFlagForPageIndex(pageIndex);
}

// --- Selected flags ---

void Output::removeAllPageInfoSelectedFlag()
{
    for (qint64 i = 0; i < m_inMemoryPageArray.size(); ++i)
        setPageInfoSelectedFlag(false, i);
}

void Output::setPageInfoSelectedFlag(bool flag, qint64 pageIndex)
{
    if (QVariantMap *page = mutablePage(pageIndex))
        page->insert(pageKeys::pageInfoIsSelected, flag);
}

bool Output::getPageInfoSelectedFlagForPageIndex(qint64 pageIndex) const
{
    return pageInfo(pageIndex).value(pageKeys::pageInfoIsSelected).toBool();
}

QList<int> Output::selectedPageIndexes() const
{
    QList<int> indexes;
    for (qint64 i = 0; i < m_inMemoryPageArray.size(); ++i) {
        const QVariantMap *page = constMapIn(m_inMemoryPageArray.at(i));
        if (page && page->value(pageKeys::pageInfoIsSelected).toBool())
            indexes.append(int(i));
    }
    return indexes;
}

void Output::selectPages(const QList<int> &pageIndexes)
{
    removeAllPageInfoSelectedFlag();
    for (int index : pageIndexes)
        setPageInfoSelectedFlag(true, index);
    announce(PageChange::Selection);
}

// --- Adding pages ---

QString Output::additionalPagesHint() const
{
    qint64 overflowing = 0;
    for (const QVariant &value : m_globals.getFolderFileListValue()) {
        const QVariantMap *entry = constMapIn(value);
        if (!entry)
            continue;
        const auto it = entry->constFind(keys::fileList::picturePageIndex);
        if (it != entry->constEnd() && it.value().toLongLong() == -1)
            ++overflowing;
    }
    const qint64 cellsPerPage = qint64(rowCount()) * qint64(columnCount());
    if (overflowing <= 0 || cellsPerPage <= 0)
        return {};
    const double pages = std::ceil(double(overflowing) / double(cellsPerPage));
    return tr("Additional pages to fit all Auto-Flow images: %1").arg(pages, 0, 'f', 0);
}

void Output::addPagesButtonAction()
{
    AddPagesSheetSetup setup;
    setup.currentPagePlacesEnabled = numberOfSelectedPages() < 2;
    setup.hint = additionalPagesHint();
    const std::optional<AddPagesChoice> choice = requirePort(m_ports.addPagesSheet, "add pages").run(setup);
    if (!choice)
        return;
    AddPagesPlace place = choice->place;
    if (!setup.currentPagePlacesEnabled
        && (place == AddPagesPlace::AfterCurrentPage || place == AddPagesPlace::BeforeCurrentPage))
        place = AddPagesPlace::EndOfDocument;
    addPages(choice->count, place);
}

bool Output::addPages(qint64 count, AddPagesPlace place)
{
    // Checked before the undo stack is touched: a refused count leaves everything as it was.
    // Room by the page count and by the cells all pages may hold with the grid as it is set.
    const PageGrid grid = boundedGrid(m_globals.getDocumentValue().value(keys::document::rowCount),
                                      m_globals.getDocumentValue().value(keys::document::columnCount), pageCount(),
                                      m_pageModelLimits)
                              .grid;
    const qint64 room = maximumPagesForGrid(grid.rows, grid.columns, m_pageModelLimits) - pageCount();
    const qint64 adding = std::min(count, room);
    if (adding < 1) {
        if (count >= 1)
            userInteraction().beep(); // the document holds the most pages it may
        return false;
    }

    clearUndoStackNow();
    prepareUndoForPageInfoArray();
    PageModelFlags &flags = m_globals.pageModelFlags();
    flags.pagesUpdating = true;

    const qint64 shown = m_previewPageNumber;
    qint64 at = pageCount();
    switch (place) {
    case AddPagesPlace::EndOfDocument:
        break;
    case AddPagesPlace::BeginningOfDocument:
        at = 0;
        break;
    case AddPagesPlace::AfterCurrentPage:
        at = shown;
        break;
    case AddPagesPlace::BeforeCurrentPage:
        at = shown - 1;
        break;
    }
    at = std::clamp<qint64>(at, 0, pageCount());
    for (qint64 i = 0; i < adding; ++i)
        m_inMemoryPageArray.insert(at, newRegularPageInfo());

    syncNumberOfPages();
    announce(PageChange::Count | PageChange::Selection);
    flags.frameAnglesNeedReset = true;
    flags.fileListChanged = true;
    updatePreviewNow();
    flags.pagesUpdating = false;
    return true;
}

// --- Removing pages ---

qint64 Output::removePagesButtonAction()
{
    QList<int> selected = selectedPageIndexes();
    if (pageCount() <= 1 || selected.isEmpty()) {
        userInteraction().beep();
        return 0;
    }
    if (!userInteraction().displayCautionAlertTwoButtons(tr("Are you sure you want to remove the selected pages?"), QString(),
                                       tr("Remove"), tr("Cancel")))
        return 0;

    clearUndoStackNow();
    prepareUndoForPageInfoArray();
    PageModelFlags &flags = m_globals.pageModelFlags();
    flags.pagesUpdating = true;

    // From the highest selected page down; the last page left always stays.
    std::sort(selected.begin(), selected.end(), std::greater<int>());
    qint64 removed = 0;
    for (int index : selected) {
        if (pageCount() <= 1)
            break;
        m_inMemoryPageArray.removeAt(index);
        ++removed;
    }

    syncNumberOfPages();
    announce(PageChange::Count);
    selectPages({0});
    flags.fileListChanged = true;
    updatePreviewNow();
    flags.pagesUpdating = false;
    return removed;
}

void Output::removeEmptyPagesAction()
{
    const qint64 rows = rowCount();
    const qint64 columns = columnCount();
    QList<int> empty;
    for (qint64 i = 0; i < pageCount(); ++i) {
        const QVariantMap *page = constMapIn(m_inMemoryPageArray.at(i));
        if (!page || !pageHoldsPicture(*page, rows, columns))
            empty.append(int(i));
    }
    const QString ok = tr("OK");
    if (empty.size() == pageCount()) {
        empty.removeAll(0);
        if (empty.isEmpty()) {
            userInteraction().showModalAlert(tr("Page 1 is empty but it cannot be removed."), QString(), ok);
            return;
        }
    } else if (empty.isEmpty()) {
        userInteraction().showModalAlert(tr("No empty pages found."), QString(), ok);
        return;
    }

    PageModelFlags &flags = m_globals.pageModelFlags();
    flags.pagesUpdating = true;
    selectPages(empty);
    const qint64 removed = removePagesButtonAction();
    flags.pagesUpdating = false;
    // The table shows its first row selected either way; the flags follow it.
    selectPages({0});
    if (removed > 0)
        userInteraction().showModalAlert(tr("%1 page(s) were removed.").arg(removed), QString(), ok);
}

// --- Templates ---

QVariantList &Output::pageInfoArrayStrippingContentForTemplate(QVariantList &pages) const
{
    const qint64 rows = rowCount();
    const qint64 columns = columnCount();
    for (QVariant &pageValue : pages) {
        QVariantMap *page = mapIn(pageValue);
        if (!page)
            continue;
        forEachCellInGrid(*page, rows, columns, [](QVariant &value) {
            QVariantMap *cell = mapIn(value);
            if (!cell || !itemTypeHoldsPicture(cell->value(item::itemType).toLongLong()))
                return;
            cell->insert(item::pictureFilePath, QString());
            cell->insert(item::pictureIndex, int(-1));
            cell->insert(item::itemType, int(ItemType::EmptyAutoFlow));
            cell->insert(item::imageSequence, int(-1));
            cell->insert(item::captionType, int(0));
            cell->insert(item::captionText, QString());
        });
    }
    return pages;
}

// --- Undo steps ---

bool Output::pageItemInGrid(qint64 pageIndex, qint64 row, qint64 column) const
{
    return row < rowCount() && column < columnCount() && pageItem(pageIndex, row, column);
}

void Output::prepareUndoForPageItem(qint64 pageIndex, qint64 row, qint64 column)
{
    QUndoStack *stack = sharedUndoStack();
    const QVariantMap *cell = pageItem(pageIndex, row, column);
    if (!stack || !cell)
        return;
    // Qt's containers copy on write: this copy stays as it is whatever happens to the cell.
    stack->push(new ItemChange(*cell, pageIndex, row, column));
}

std::optional<QVariantMap> Output::undoOrRedoPageItemChanges(const std::optional<QVariantMap> &snapshot,
                                                             qint64 pageIndex, qint64 row, qint64 column)
{
    if (!pageItemInGrid(pageIndex, row, column))
        return snapshot;
    const QVariantMap present = pageItemDictionaryForItem(pageIndex, row, column);
    if (snapshot) {
        // A changed type or span changes which cells take pictures: the pictures must
        // flow again, or one picture would show in two cells.
        for (const QString &key : {item::itemType, item::horizontalSpan, item::verticalSpan}) {
            if (snapshot->value(key).toLongLong() != present.value(key).toLongLong())
                m_globals.pageModelFlags().fileListChanged = true;
        }
        setPageItemDictionaryForItem(*snapshot, pageIndex, row, column);
    }
    updatePreviewNow();
    announce(PageChange::Items);
    return present;
}

void Output::prepareUndoForPageInfoArray()
{
    // Qt's containers copy on write, so a plain copy is already a snapshot that no later
    // edit of the live array reaches; copying through an archive would cost about a
    // second for a large document on every page operation.
    if (QUndoStack *stack = sharedUndoStack())
        stack->push(new PageArrayChange(m_inMemoryPageArray));
}

std::optional<QVariantList> Output::undoOrRedoPageInfoArrayChanges(const std::optional<QVariantList> &snapshot)
{
    std::optional<QVariantList> present = m_inMemoryPageArray;
    // The copy on write keeps the snapshot itself unchanged by later edits of the array.
    if (snapshot)
        m_inMemoryPageArray = *snapshot;
    syncNumberOfPages();
    announce(PageChange::Count);
    selectPages({0});
    m_globals.pageModelFlags().fileListChanged = true;
    updatePreviewNow();
    announce(PageChange::Items);
    return present;
}

} // namespace vellora::model
