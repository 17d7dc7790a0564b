// Adding and removing pages, template stripping, and the two undo steps of the page
// model ("Item Change" and "Page Change").
#include "model/PageOperations.h"

#include "model/AddPagesSheet.h"
#include "model/Port.h"
#include "model/UndoCommand.h"
#include "model/UserInteraction.h"
#include "model/VariantAccess.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/PageKeys.h"

#include <algorithm>
#include <cmath>

namespace vellora::model {

namespace {

namespace item = keys::pageItem;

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
// they undo. Each undo or redo restores the state it holds and keeps the state it
// replaced, which the opposite step restores.
class ItemChange final : public UndoCommand
{
public:
    ItemChange(PageOperations &operations, const PageArray &pages, QVariantMap snapshot, qint64 page, qint64 row,
               qint64 column)
        : UndoCommand(PageOperations::tr("Item Change"))
        , m_operations(operations)
        , m_pages(pages)
        , m_snapshot(std::move(snapshot))
        , m_page(page)
        , m_row(row)
        , m_column(column)
    {
    }

protected:
    void undoStep() override { swap(); }
    void redoStep() override { swap(); }

private:
    void swap()
    {
        // A cell that is gone (a smaller grid, fewer pages) is left alone, and so is the
        // opposite step that follows: there is nothing for it to reverse.
        if (m_skipNext) {
            m_skipNext = false;
            return;
        }
        if (!m_pages.pageItemInGrid(m_page, m_row, m_column)) {
            m_skipNext = true;
            return;
        }
        m_snapshot = m_operations.undoOrRedoPageItemChanges(m_snapshot, m_page, m_row, m_column);
    }

    PageOperations &m_operations;
    const PageArray &m_pages;
    std::optional<QVariantMap> m_snapshot;
    qint64 m_page, m_row, m_column;
    bool m_skipNext = false;
};

class PageArrayChange final : public UndoCommand
{
public:
    PageArrayChange(PageOperations &operations, std::optional<QVariantList> snapshot)
        : UndoCommand(PageOperations::tr("Page Change")), m_operations(operations), m_snapshot(std::move(snapshot))
    {
    }

protected:
    void undoStep() override { swap(); }
    void redoStep() override { swap(); }

private:
    void swap() { m_snapshot = m_operations.undoOrRedoPageInfoArrayChanges(m_snapshot); }

    PageOperations &m_operations;
    std::optional<QVariantList> m_snapshot;
};

} // namespace

UserInteraction &PageOperations::userInteraction() const
{
    return requirePort(m_ports.userInteraction, "user interaction");
}

void PageOperations::clearUndoStack()
{
    if (m_undoStack)
        m_undoStack->clear();
}

// --- Adding pages ---

QString PageOperations::additionalPagesHint() const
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
    const qint64 cellsPerPage = qint64(m_pages.rowCount()) * qint64(m_pages.columnCount());
    if (overflowing <= 0 || cellsPerPage <= 0)
        return {};
    const double pages = std::ceil(double(overflowing) / double(cellsPerPage));
    return tr("Additional pages to fit all Auto-Flow images: %1").arg(pages, 0, 'f', 0);
}

void PageOperations::addPagesButtonAction(qint64 shownPageNumber)
{
    AddPagesSheetSetup setup;
    setup.currentPagePlacesEnabled = m_pages.selectedPageIndexes().size() < 2;
    setup.hint = additionalPagesHint();
    const std::optional<AddPagesChoice> choice = requirePort(m_ports.addPagesSheet, "add pages").run(setup);
    if (!choice)
        return;
    AddPagesPlace place = choice->place;
    if (!setup.currentPagePlacesEnabled
        && (place == AddPagesPlace::AfterCurrentPage || place == AddPagesPlace::BeforeCurrentPage))
        place = AddPagesPlace::EndOfDocument;
    addPages(choice->count, place, shownPageNumber);
}

bool PageOperations::addPages(qint64 count, AddPagesPlace place, qint64 shownPageNumber)
{
    // Checked before the undo stack is touched: a refused count leaves everything as it was.
    // Room by the page count and by the cells all pages may hold with the grid as it is set.
    const QVariantMap &document = m_globals.getDocumentValue();
    const PageGrid grid = boundedGrid(document.value(keys::document::rowCount),
                                      document.value(keys::document::columnCount), m_pages.pageCount(), m_limits)
                              .grid;
    const qint64 room = maximumPagesForGrid(grid.rows, grid.columns, m_limits) - m_pages.pageCount();
    const qint64 adding = std::min(count, room);
    if (adding < 1) {
        if (count >= 1)
            userInteraction().beep(); // the document holds the most pages it may
        return false;
    }

    clearUndoStack();
    prepareUndoForPageInfoArray();
    PageModelFlags &flags = m_globals.pageModelFlags();
    flags.pagesUpdating = true;

    qint64 at = m_pages.pageCount();
    switch (place) {
    case AddPagesPlace::EndOfDocument:
        break;
    case AddPagesPlace::BeginningOfDocument:
        at = 0;
        break;
    case AddPagesPlace::AfterCurrentPage:
        at = shownPageNumber;
        break;
    case AddPagesPlace::BeforeCurrentPage:
        at = shownPageNumber - 1;
        break;
    }
    m_pages.insertPages(at, adding);

    m_pages.syncNumberOfPages();
    m_globals.events().announcePages(PageChange::Count | PageChange::Selection);
    flags.frameAnglesNeedReset = true;
    flags.fileListChanged = true;
    m_flow.updatePreviewNow();
    flags.pagesUpdating = false;
    return true;
}

// --- Removing pages ---

qint64 PageOperations::removePagesButtonAction()
{
    QList<int> selected = m_pages.selectedPageIndexes();
    if (m_pages.pageCount() <= 1 || selected.isEmpty()) {
        userInteraction().beep();
        return 0;
    }
    if (!userInteraction().displayCautionAlertTwoButtons(tr("Are you sure you want to remove the selected pages?"),
                                                         QString(), tr("Remove"), tr("Cancel")))
        return 0;

    clearUndoStack();
    prepareUndoForPageInfoArray();
    PageModelFlags &flags = m_globals.pageModelFlags();
    flags.pagesUpdating = true;

    // From the highest selected page down; the last page left always stays.
    std::sort(selected.begin(), selected.end(), std::greater<int>());
    qint64 removed = 0;
    for (int index : selected) {
        if (m_pages.pageCount() <= 1)
            break;
        m_pages.removePage(index);
        ++removed;
    }

    m_pages.syncNumberOfPages();
    m_globals.events().announcePages(PageChange::Count);
    m_pages.selectPages({0});
    flags.fileListChanged = true;
    m_flow.updatePreviewNow();
    flags.pagesUpdating = false;
    return removed;
}

void PageOperations::removeEmptyPagesAction()
{
    const qint64 rows = m_pages.rowCount();
    const qint64 columns = m_pages.columnCount();
    QList<int> empty;
    for (qint64 i = 0; i < m_pages.pageCount(); ++i) {
        const QVariantMap *page = constMapIn(m_pages.pages().at(i));
        if (!page || !pageHoldsPicture(*page, rows, columns))
            empty.append(int(i));
    }
    const QString ok = tr("OK");
    if (empty.size() == m_pages.pageCount()) {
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
    m_pages.selectPages(empty);
    const qint64 removed = removePagesButtonAction();
    flags.pagesUpdating = false;
    // The table shows its first row selected either way; the flags follow it.
    m_pages.selectPages({0});
    if (removed > 0)
        userInteraction().showModalAlert(tr("%1 page(s) were removed.").arg(removed), QString(), ok);
}

// --- Templates ---

QVariantList &PageOperations::pageInfoArrayStrippingContentForTemplate(QVariantList &pages) const
{
    const qint64 rows = m_pages.rowCount();
    const qint64 columns = m_pages.columnCount();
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
            cell->insert(item::itemType, toInt(ItemType::EmptyAutoFlow));
            cell->insert(item::imageSequence, int(-1));
            cell->insert(item::captionType, toInt(CaptionType::None));
            cell->insert(item::captionText, QString());
        });
    }
    return pages;
}

// --- Undo steps ---

void PageOperations::prepareUndoForPageItem(qint64 pageIndex, qint64 row, qint64 column)
{
    const QVariantMap *cell = m_pages.pageItem(pageIndex, row, column);
    if (!m_undoStack || !cell)
        return;
    // Qt's containers copy on write: this copy stays as it is whatever happens to the cell.
    m_undoStack->push(new ItemChange(*this, m_pages, *cell, pageIndex, row, column));
}

std::optional<QVariantMap> PageOperations::undoOrRedoPageItemChanges(const std::optional<QVariantMap> &snapshot,
                                                                     qint64 pageIndex, qint64 row, qint64 column)
{
    if (!m_pages.pageItemInGrid(pageIndex, row, column))
        return snapshot;
    const QVariantMap present = m_pages.pageItemDictionaryForItem(pageIndex, row, column);
    if (snapshot) {
        // A changed type or span changes which cells take pictures: the pictures must
        // flow again, or one picture would show in two cells.
        for (const QString &key : {item::itemType, item::horizontalSpan, item::verticalSpan}) {
            if (snapshot->value(key).toLongLong() != present.value(key).toLongLong())
                m_globals.pageModelFlags().fileListChanged = true;
        }
        m_pages.setPageItemDictionaryForItem(*snapshot, pageIndex, row, column);
    }
    m_flow.updatePreviewNow();
    m_globals.events().announcePages(PageChange::Items);
    return present;
}

void PageOperations::prepareUndoForPageInfoArray()
{
    // Qt's containers copy on write, so a plain copy is already a snapshot that no later
    // edit of the live array reaches; copying through an archive would cost about a
    // second for a large document on every page operation.
    if (m_undoStack)
        m_undoStack->push(new PageArrayChange(*this, m_pages.pages()));
}

std::optional<QVariantList> PageOperations::undoOrRedoPageInfoArrayChanges(const std::optional<QVariantList> &snapshot)
{
    std::optional<QVariantList> present = m_pages.pages();
    // The copy on write keeps the snapshot itself unchanged by later edits of the array.
    if (snapshot)
        m_pages.setPages(*snapshot);
    m_pages.syncNumberOfPages();
    m_globals.events().announcePages(PageChange::Count);
    m_pages.selectPages({0});
    m_globals.pageModelFlags().fileListChanged = true;
    m_flow.updatePreviewNow();
    m_globals.events().announcePages(PageChange::Items);
    return present;
}

} // namespace vellora::model
