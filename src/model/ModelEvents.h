#pragma once

#include <QFlags>
#include <QObject>
#include <QString>

namespace vellora::model {

// What changed in the pages, coarsely; each view decides what to redraw.
enum class PageChange : unsigned {
    Contents = 1u << 0,      // page items or their pictures: the shown page, its overlay and the item controls
    Count = 1u << 1,         // pages were added or removed: the pages table reloads
    Selection = 1u << 2,     // the selected pages (Output::selectedPageIndexes): the pages table follows
    Geometry = 1u << 3,      // a document came in: the preview fits the page to the view again
    ItemSelection = 1u << 4, // the frames selected changed; from anyone but the frame selection it
                             // means they may be gone, and the selection is emptied
    Items = 1u << 5,         // the selected frames' values may differ: the item controls and the
                             // inspector refresh
};
Q_DECLARE_FLAGS(PageChanges, PageChange)
Q_DECLARE_OPERATORS_FOR_FLAGS(PageChanges)

// What changed in the picture list.
enum class ListChange : unsigned {
    Entries = 1u << 0,    // entries added, removed or replaced: the list views reload, selecting the
                          // rows whose "rowSelected" is set
    Order = 1u << 1,      // the list was sorted again (the folder list too)
    Selection = 1u << 2,  // the rows' selection changed: the frames of the selected rows become the
                          // item selection
    Thumbnails = 1u << 3, // every picture left the list: the preview starts a new image cache
};
Q_DECLARE_FLAGS(ListChanges, ListChange)
Q_DECLARE_OPERATORS_FOR_FLAGS(ListChanges)

// What changed in the open documents (AppDocuments holds the state).
enum class DocumentsChange : unsigned {
    Buttons = 1u << 0,    // titles, order or the current one: the document buttons
    Current = 1u << 1,    // another document's settings are current: every panel reloads, the export
                          // range and "Export Again" start afresh
    Edited = 1u << 2,     // the current document's modified mark
    Visibility = 1u << 3, // the document controls, the empty state or the close button
    Splash = 1u << 4,     // the new-document splash opened or closed
};
Q_DECLARE_FLAGS(DocumentsChanges, DocumentsChange)
Q_DECLARE_OPERATORS_FOR_FLAGS(DocumentsChanges)

// The model announces what changed; views connect directly (the signals arrive in the
// order the model makes them, so "current before the panels reload" holds) and read
// the state they show from the controllers. Main thread only.
class ModelEvents final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void announceSetting(const QString &area, const QString &key) { Q_EMIT settingChanged(area, key); }
    void announcePages(PageChanges changes) { Q_EMIT pagesChanged(changes); }
    void announcePictureList(ListChanges changes) { Q_EMIT pictureListChanged(changes); }
    void announceDocuments(DocumentsChanges changes) { Q_EMIT openDocumentsChanged(changes); }

Q_SIGNALS:
    // One setting of an area (the area's user-defaults key, e.g. "DocumentSettings").
    void settingChanged(const QString &area, const QString &key);
    void pagesChanged(vellora::model::PageChanges changes);
    void pictureListChanged(vellora::model::ListChanges changes);
    void openDocumentsChanged(vellora::model::DocumentsChanges changes);
};

} // namespace vellora::model
