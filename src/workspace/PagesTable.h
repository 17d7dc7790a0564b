#pragma once

#include "model/ModelEvents.h"
#include "workspace/WheelPaging.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QList>
#include <QWidget>

class QListView;
class QToolButton;

namespace vellora::model {
class ModelRoot;
class Output;
} // namespace vellora::model

namespace vellora::workspace {

class Preview;

// One row per page of the document: "Page n", with a page icon, bold while the page is
// selected. The selected flags of the pages are the truth; the rows show them.
class PagesListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit PagesListModel(model::Output &output, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The page count may have changed.
    void reload();
    // The selected flags may have changed.
    void restyle();

private:
    model::Output &m_output;
    // By appearance (light, dark) and state (not selected, selected), made when first shown.
    mutable QIcon m_icons[2][2];
};

// The pages table beside the preview, with the add and remove buttons and the pages
// pull-down ("Remove Empty Pages") below it.
//
// The table's selection is mirrored into the pages' selected flags, which the preview
// reads. A selection the user makes ends the page's undo steps and item selection and
// refreshes the preview; a selection the model announces (PageChange::Selection) is only
// shown. A reload (PageChange::Count) keeps the selection the flags hold.
//
// The wheel over the table turns pages (one per gesture, WheelPaging) while at most one
// page is selected; the table itself never scrolls by wheel, it follows the page shown.
//
// Hosting: beside the preview panel, with the panel's controller:
//     new workspace::PagesTable(model, previewPanel->preview());
//
// Main thread only.
class PagesTable final : public QWidget
{
    Q_OBJECT

public:
    PagesTable(model::ModelRoot &model, Preview &preview, QWidget *parent = nullptr);
    ~PagesTable() override;

    QListView *view() const { return m_view; }
    PagesListModel *listModel() const { return m_list; }
    QToolButton *addButton() const { return m_addButton; }
    QToolButton *removeButton() const { return m_removeButton; }
    QAction *removeEmptyPagesAction() const { return m_removeEmpty; }

    // The table's selected rows, ascending.
    QList<int> selectedRows() const;
    // Selects exactly these rows (none with an empty table), without the handling of a
    // selection the user makes.
    void selectPagesWithIndexes(const QList<int> &pageIndexes);
    // Mirrors the table's selection into the flags; with no row selected, the table
    // takes its selection back from the flags.
    void updatePagesTable();
    void reloadPagesTableView();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onPagesChanged(model::PageChanges changes);
    void onSelectionChanged();
    void followSelectedPages();

    model::ModelRoot &m_model;
    Preview &m_preview;
    PagesListModel *m_list = nullptr;
    QListView *m_view = nullptr;
    QToolButton *m_addButton = nullptr;
    QToolButton *m_removeButton = nullptr;
    QToolButton *m_actionsButton = nullptr;
    QAction *m_removeEmpty = nullptr;
    WheelPaging m_wheel;
    // Set while the table is changed to show the model; its selection changes are no
    // user's then.
    bool m_following = false;
};

} // namespace vellora::workspace
