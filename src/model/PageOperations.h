#pragma once

#include "model/AutoFlow.h"
#include "model/Globals.h"
#include "model/ModelPorts.h"
#include "model/PageArray.h"
#include "model/PageModel.h"

#include <QCoreApplication>
#include <QUndoStack>
#include <optional>

namespace vellora::model {

enum class AddPagesPlace : int;
class UserInteraction;

// Adding and removing pages, template stripping, and the two undo steps of the page
// model ("Item Change" and "Page Change"), pushed on the undo stack it is given (none:
// no steps, as in a tool run without a window). A refresh after a change runs through
// the auto-flow it is given.
//
// Main thread only.
class PageOperations
{
    Q_DECLARE_TR_FUNCTIONS(Output)
public:
    PageOperations(Globals &globals, PageArray &pages, AutoFlow &flow, const PageModelLimits &limits,
                   const ModelPorts &ports, QUndoStack *undoStack)
        : m_globals(globals), m_pages(pages), m_flow(flow), m_limits(limits), m_ports(ports), m_undoStack(undoStack)
    {
    }
    PageOperations(const PageOperations &) = delete;
    PageOperations &operator=(const PageOperations &) = delete;

    // Opens the add-pages sheet and adds the pages it asks for; `shownPageNumber` is the
    // 1-based page the preview shows.
    void addPagesButtonAction(qint64 shownPageNumber);
    // Adds count new pages at the place as one undoable "Page Change" (the undo stack is
    // emptied first), never beyond kMaximumPageCount pages nor the cells the page model may
    // hold; false when nothing was added.
    bool addPages(qint64 count, AddPagesPlace place, qint64 shownPageNumber);
    // Removes the selected pages after a confirmation; the last page always stays.
    // Answers the number of pages removed.
    qint64 removePagesButtonAction();
    // Removes every page without a picture cell, after the same confirmation, and reports.
    void removeEmptyPagesAction();
    // The hint of the add-pages sheet: "" when every picture found a cell.
    QString additionalPagesHint() const;

    // Empties the picture cells (types 0 and 4) of the current grid in every page of the
    // array, in place, keeping the cell layout; answers the array.
    QVariantList &pageInfoArrayStrippingContentForTemplate(QVariantList &pages) const;

    // Pushes "Item Change" for the cell (nothing when the cell does not exist).
    void prepareUndoForPageItem(qint64 pageIndex, qint64 row, qint64 column);
    // Restores the snapshot into the cell and answers the cell as it was, for the
    // opposite step. A cell that no longer exists is left alone (the snapshot comes back).
    std::optional<QVariantMap> undoOrRedoPageItemChanges(const std::optional<QVariantMap> &snapshot, qint64 pageIndex,
                                                         qint64 row, qint64 column);
    // Pushes "Page Change" with a snapshot of the page array.
    void prepareUndoForPageInfoArray();
    // Puts the page array back to the snapshot (nothing but the refreshes without one)
    // and answers the array as it was, for the opposite step.
    std::optional<QVariantList> undoOrRedoPageInfoArrayChanges(const std::optional<QVariantList> &snapshot);

private:
    UserInteraction &userInteraction() const;
    void clearUndoStack();

    Globals &m_globals;
    PageArray &m_pages;
    AutoFlow &m_flow;
    const PageModelLimits &m_limits;
    const ModelPorts &m_ports;
    QUndoStack *m_undoStack;
};

} // namespace vellora::model
