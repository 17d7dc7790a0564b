/*
 * Lists the document's pages and keeps the selected rows and the pages' selected flags in step, in
 * both directions. A selection made by the user enters at onSelectionChanged, which writes the
 * flags through updatePagesTable, clears the undo stack, announces the change and refreshes the
 * preview. A change announced by the model enters at onPagesChanged, which copies the flags back
 * into the rows. Both directions share m_following: it is set while this class changes the rows or
 * announces its own selection, so that neither handler answers the other. Wheel events are caught
 * before the list sees them and turn pages instead.
 */
#include "workspace/PagesTable.h"

#include "controls/Appearance.h"
#include "model/ModelRoot.h"
#include "model/Output.h"
#include "workspace/Preview.h"

#include <QAction>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

namespace vellora::workspace {

namespace {

// A sheet with a folded corner: filled while selected, outlined otherwise.
QIcon pageIcon(bool selected, bool dark)
{
    QColor tint = dark ? QColor(230, 230, 230) : QColor(128, 128, 128);
    if (!selected)
        tint.setAlphaF(dark ? 0.55f : 0.6f);
    QIcon icon;
    // The sheet is laid out on a 16-unit grid and scaled for each size, so at 32 pixels the scale
    // is 2 and the one-unit pen draws two pixels wide.
    for (const int side : {16, 32}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(side / 16.0, side / 16.0);
        QPainterPath sheet;
        // The half coordinates put a one-unit pen on whole pixels: a line at 3.5 covers 3 to 4 and
        // stays sharp under antialiasing.
        sheet.moveTo(3.5, 1.5);
        sheet.lineTo(9.5, 1.5);
        sheet.lineTo(12.5, 4.5);
        sheet.lineTo(12.5, 14.5);
        sheet.lineTo(3.5, 14.5);
        sheet.closeSubpath();
        if (selected)
            painter.fillPath(sheet, tint);
        painter.setPen(QPen(tint, 1.0));
        painter.drawPath(sheet);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

PagesListModel::PagesListModel(model::Output &output, QObject *parent) : QAbstractListModel(parent), m_output(output) {}

int PagesListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows, so a page's own index reports no children.
    if (parent.isValid())
        return 0;
    return int(std::clamp<qint64>(m_output.pageCount(), 0, INT_MAX));
}

QVariant PagesListModel::data(const QModelIndex &index, int role) const
{
    // After this check the row lies within the current row count, so the flag lookups below are
    // not asked about a page beyond it.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return tr("Page %1").arg(row + 1);
    case Qt::DecorationRole: {
        const bool selected = m_output.getPageInfoSelectedFlagForPageIndex(row);
        const int dark = controls::Appearance::isRunningDarkMode() ? 1 : 0;
        // The appearance is read on every call and picks the slot, so a switch between light and
        // dark needs no clearing of icons already made.
        QIcon &icon = m_icons[dark][selected ? 1 : 0];
        if (icon.isNull())
            icon = pageIcon(selected, dark != 0);
        return icon;
    }
    case Qt::FontRole: {
        QFont font;
        font.setBold(m_output.getPageInfoSelectedFlagForPageIndex(row));
        return font;
    }
    default:
        return {};
    }
}

void PagesListModel::reload()
{
    // A reset makes attached views drop their selection and current row; whoever calls this has to
    // put the selection back, as reloadPagesTableView does.
    beginResetModel();
    endResetModel();
}

void PagesListModel::restyle()
{
    const int rows = rowCount();
    // With no rows, index(rows - 1) would be invalid. Only the icon and the font depend on the
    // flags, so the text is not announced.
    if (rows > 0)
        Q_EMIT dataChanged(index(0), index(rows - 1), {Qt::DecorationRole, Qt::FontRole});
}

PagesTable::PagesTable(model::ModelRoot &model, Preview &preview, QWidget *parent)
    : QWidget(parent), m_model(model), m_preview(preview)
{
    m_list = new PagesListModel(model.output(), this);
    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("pagesTable"));
    m_view->setModel(m_list);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setUniformItemSizes(true);
    // Qt delivers wheel events to the viewport or the scroll bar under the pointer, so the filter
    // has to sit on both.
    m_view->viewport()->installEventFilter(this);
    m_view->verticalScrollBar()->installEventFilter(this);
    // The selection model is the one setModel installed above. Connecting before that call, or
    // setting another model later, would leave this handler on the wrong object.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &PagesTable::onSelectionChanged);

    m_addButton = new QToolButton(this);
    m_addButton->setText(QStringLiteral("+"));
    m_addButton->setToolTip(tr("Add Pages"));
    m_addButton->setAutoRaise(true);
    m_removeButton = new QToolButton(this);
    m_removeButton->setText(QStringLiteral("\u2212"));
    m_removeButton->setToolTip(tr("Remove Pages"));
    m_removeButton->setAutoRaise(true);
    m_actionsButton = new QToolButton(this);
    m_actionsButton->setText(QStringLiteral("\u22EF"));
    m_actionsButton->setPopupMode(QToolButton::InstantPopup);
    m_actionsButton->setAutoRaise(true);
    auto *menu = new QMenu(m_actionsButton);
    m_removeEmpty = menu->addAction(tr("Remove Empty Pages"));
    m_actionsButton->setMenu(menu);

    model::Output &output = model.output();
    // The lambdas hold a reference to the model's output, which must therefore outlive this
    // widget; with the widget as context, the connections end when it is destroyed.
    connect(m_addButton, &QToolButton::clicked, this, [&output] { output.addPagesButtonAction(); });
    connect(m_removeButton, &QToolButton::clicked, this, [&output] { output.removePagesButtonAction(); });
    connect(m_removeEmpty, &QAction::triggered, this, [&output] { output.removeEmptyPagesAction(); });

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 2, 4, 2);
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_removeButton);
    buttons->addStretch(1);
    buttons->addWidget(m_actionsButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    setMinimumWidth(110);
    setMaximumWidth(160);

    connect(&model.globals().events(), &model::ModelEvents::pagesChanged, this, &PagesTable::onPagesChanged);
    reloadPagesTableView();
}

PagesTable::~PagesTable() = default;

QList<int> PagesTable::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model returns rows in no promised order; sorting lets followSelectedPages
    // compare them with the flagged pages as plain lists.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PagesTable::selectPagesWithIndexes(const QList<int> &pageIndexes)
{
    const int rows = m_list->rowCount();
    if (rows == 0)
        return;
    QItemSelection selection;
    int first = INT_MAX;
    // Pages without a row are skipped: with five rows, {7, 2, -1} selects row 2 alone. If none is
    // left, the empty selection still clears the table, and the current row stays as it was.
    for (const int page : pageIndexes) {
        if (page < 0 || page >= rows)
            continue;
        selection.select(m_list->index(page), m_list->index(page));
        first = std::min(first, page);
    }
    QScopedValueRollback following(m_following, true);
    QItemSelectionModel *model = m_view->selectionModel();
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    if (first != INT_MAX) {
        // NoUpdate moves the current row without touching the selection just made.
        model->setCurrentIndex(m_list->index(first), QItemSelectionModel::NoUpdate);
        m_view->scrollTo(m_list->index(first));
    }
}

void PagesTable::updatePagesTable()
{
    model::Output &output = m_model.output();
    // Read before the flags are cleared, because the branch for an empty table selection has
    // nothing else to restore from.
    const QList<int> flagged = output.selectedPageIndexes();
    output.removeAllPageInfoSelectedFlag();
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        // The table takes its selection back from the pages.
        selectPagesWithIndexes(flagged);
        // The rows are read again rather than taking the old list, so a flagged page that has no
        // row does not get its flag back.
        for (const int row : selectedRows())
            output.setPageInfoSelectedFlag(true, row);
    } else {
        for (const int row : rows)
            output.setPageInfoSelectedFlag(true, row);
    }
    m_list->restyle();
}

void PagesTable::reloadPagesTableView()
{
    {
        // Covers the reset alone. The flag falls back at the end of the block, and
        // selectPagesWithIndexes raises it again for its own change.
        QScopedValueRollback following(m_following, true);
        m_list->reload();
    }
    followSelectedPages();
}

void PagesTable::followSelectedPages()
{
    // Selecting the same rows again would move the current row, the anchor of a shift-click.
    const QList<int> pages = m_model.output().selectedPageIndexes();
    if (pages != selectedRows())
        selectPagesWithIndexes(pages);
    m_list->restyle();
}

void PagesTable::onPagesChanged(model::PageChanges changes)
{
    if (m_following)
        return;
    // The changes may arrive combined, and the widest one decides. Nothing is lost by taking one
    // branch, since a reload also ends in followSelectedPages.
    if (changes & model::PageChange::Geometry) {
        // Another document: its first page is shown.
        reloadPagesTableView();
        if (selectedRows().isEmpty()) {
            // This selection is made under m_following, so onSelectionChanged ignores it and the
            // flags must be written by the explicit call that follows. In an empty table both
            // calls leave nothing selected.
            selectPagesWithIndexes({0});
            updatePagesTable();
        }
    } else if (changes & model::PageChange::Count) {
        reloadPagesTableView();
    } else if (changes & model::PageChange::Selection) {
        followSelectedPages();
    }
}

void PagesTable::onSelectionChanged()
{
    if (m_following || m_model.globals().pageModelFlags().pagesUpdating)
        return;
    // The flags come first, since the listeners and the preview refresh below work from them. If
    // the user cleared the last row, this call also restores the former selection.
    updatePagesTable();
    // No undo step or item selection carries from one page to another.
    m_model.undoStack().clear();
    model::Output &output = m_model.output();
    output.createItemSelectionArray();
    model::ModelEvents &events = m_model.globals().events();
    {
        // The announcement includes Selection and so comes back to onPagesChanged, which returns
        // at once while this is set.
        QScopedValueRollback following(m_following, true);
        events.announcePages(model::PageChange::ItemSelection | model::PageChange::Selection);
    }
    m_preview.updatePreview();
}

bool PagesTable::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_view->viewport() || watched == m_view->verticalScrollBar()) && event->type() == QEvent::Wheel) {
        // The table follows the pages; the wheel turns them and never scrolls it.
        const WheelTurn turn = m_wheel.feed(*static_cast<QWheelEvent *>(event));
        // The gesture has already been fed to m_wheel, so its state stays current even when
        // several pages are selected and no page is turned.
        if (m_model.output().numberOfSelectedPages() < 2) {
            if (turn == WheelTurn::Previous)
                m_preview.previousPage();
            else if (turn == WheelTurn::Next)
                m_preview.nextPage();
        }
        // Consumed whether or not a page was turned; passing it on would let the list scroll.
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vellora::workspace
