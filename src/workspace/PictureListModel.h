#pragma once

#include "platform/FileAttributes.h"
#include "workspace/PictureListText.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QHash>
#include <QImage>
#include <optional>

namespace vellora::model {
class Pictures;
}
namespace vellora::render {
class ImageCache;
}

namespace vellora::workspace {

// What the picture list's cells read from their models besides the name (display
// role), the path (tool tip) and the thumbnail (decoration).
enum PictureListRole {
    EntryRole = Qt::UserRole + 1, // the entry's dictionary
    EntryIndexRole,               // its position in the list
    FileStateRole,                // what is at its path: an int of ListFileState
    SelectedRole,                 // its "rowSelected" flag
    FolderPathRole,               // a folder row's folder
    FileCountRole,                // a folder row's number of files
};

// How the rows of the picture list go from one list to the next: the files before
// `first` and the last ones stand as they were; in between, `removed` rows of the old
// list give way to `inserted` rows of the new one. Of the rows that stay, those from
// changedFirst to changedLast (rows of the new list; -1 for none) may show other values
// of the same file, such as its page. `reset` when the lists differ throughout.
struct ListRowsChange
{
    bool reset = false;
    int first = 0;
    int removed = 0;
    int inserted = 0;
    int changedFirst = -1;
    int changedLast = -1;
    bool structural() const { return reset || removed > 0 || inserted > 0; }
};
// Entries still shared count as unchanged, others by their file.
ListRowsChange listRowsChange(const QVariantList &before, const QVariantList &after);

// The entries of the picture list, one row each, read live from the list controller.
// Thumbnails come from the image cache: the placeholder until one arrives (or while the
// list scrolls), then the cached image. Dragged rows travel as their list positions
// (PictureListDrag); dropped files are added to the list. The panel resets the model
// when the list's entries or order change.
class PictureListFileModel : public QAbstractListModel
{
    Q_OBJECT

public:
    PictureListFileModel(model::Pictures &pictures, render::ImageCache &cache, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // The entries are read afresh (the list changed).
    void reload();
    // The rows follow the list as it is now from the one shown last: rows removed and
    // inserted where the files differ, the rows of entries changed in place redrawn, a
    // list that differs throughout reloaded. What changed is returned.
    ListRowsChange update();
    void setRowHeight(int height);
    int rowHeight() const { return m_rowHeight; }
    // While set, no thumbnail is made: uncached rows show the placeholder.
    void setScrollPaused(bool paused);
    bool scrollPaused() const { return m_scrollPaused; }
    // The rows of the path show its thumbnail now (the cache tells when one arrives).
    void thumbnailArrived(const QString &path);
    // The files are looked at again when next drawn: one may have gone or come back since.
    void recheckFiles();

Q_SIGNALS:
    // Rows of the list (checked positions, ascending) were dropped above `target` (0 …
    // the list's length), or files and folders were dropped from elsewhere.
    void rowsDropped(const QList<int> &rows, int target);
    void filesDropped(const QStringList &paths);

private:
    QVariantMap entry(int row) const;
    ListFileState fileState(int row) const;

    model::Pictures &m_pictures;
    render::ImageCache &m_cache;
    // The list the views were last told of.
    QVariantList m_shown;
    // While rows are removed: the views read the rows of m_shown, those from `first` on
    // `gone` further down.
    struct Removal
    {
        int first = 0;
        int gone = 0;
    };
    std::optional<Removal> m_removal;
    int m_rowHeight = 32;
    bool m_scrollPaused = false;
    // The rows of each path, for arriving thumbnails; made when the first one arrives
    // after a reload, since every flow reloads the list.
    std::optional<QHash<QString, QList<int>>> m_rowsOfPath;
    mutable QHash<int, platform::FileReadability> m_readability;
};

// The folder runs of the picture list, one row each, as tall as their run of file rows.
// It shows the runs as they were at its last reload, so it may wait while its view is
// hidden.
class PictureListFolderModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit PictureListFolderModel(model::Pictures &pictures, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The runs are rebuilt from the list.
    void reload();
    void setRowHeight(int height);

private:
    model::Pictures &m_pictures;
    QVariantList m_runs;
    int m_rowHeight = 32;
};

// The grid: entries row by row, as many columns as fit the width; cells past the last
// entry are empty.
class PictureListGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    PictureListGridModel(model::Pictures &pictures, render::ImageCache &cache, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The geometry for the width and the row size, from the list as it is now.
    void reload(int width, int rowSize);
    int columns() const { return m_columns; }
    int rowSize() const { return m_rowSize; }
    // The list position of a cell; -1 for an empty cell.
    int entryIndex(const QModelIndex &index) const;
    QModelIndex indexOfEntry(int entry) const;
    void setScrollPaused(bool paused) { m_scrollPaused = paused; }
    void thumbnailArrived(const QString &path);
    // The cells show the selection flags as they are now.
    void selectionChanged();
    // The cells of the entries from first to last show their values as they are now.
    void entriesChanged(int first, int last);

private:
    model::Pictures &m_pictures;
    render::ImageCache &m_cache;
    int m_columns = 1;
    int m_rows = 0;
    int m_count = 0;
    int m_rowSize = 150;
    bool m_scrollPaused = false;
    // As the file model's rows of each path, made when first needed after a reload.
    std::optional<QHash<QString, QList<int>>> m_entriesOfPath;
};

} // namespace vellora::workspace
