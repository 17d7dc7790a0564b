#pragma once

#include "model/PageArray.h"

#include <QVariantList>
#include <QVariantMap>

namespace vellora::model {

// The item selection: SelectionEntry dictionaries, kept by the preview's selection; its
// first entry names the cell the single-cell accessors reach in the page array.
//
// Main thread only.
class ItemSelection
{
public:
    explicit ItemSelection(PageArray &pages) : m_pages(pages) {}
    ItemSelection(const ItemSelection &) = delete;
    ItemSelection &operator=(const ItemSelection &) = delete;

    void createItemSelectionArray() { m_entries.clear(); }
    const QVariantList &itemSelectionArray() const { return m_entries; }
    void setItemSelectionArray(const QVariantList &entries) { m_entries = entries; }

    // The cell of the first entry; nothing when the selection is empty or names no cell.
    QVariant selectionPageItemObjectWithKey(const QString &key) const;
    void setSelectionPageItemObject(const QVariant &value, const QString &key);
    // The fields of the first entry; -1 when the selection is empty.
    qint64 pageIndexForSelectionPageItem() const;
    qint64 rowIndexForSelectionPageItem() const;
    qint64 colIndexForSelectionPageItem() const;

private:
    QVariantMap firstEntry() const;

    PageArray &m_pages;
    QVariantList m_entries;
};

} // namespace vellora::model
