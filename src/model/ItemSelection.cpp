/*
 * Reads and writes the page item that the first selection entry points to; further entries are
 * ignored. The entry supplies page, row and column, and m_pages does the actual access. An empty
 * selection, or a missing index, gives -1.
 */
#include "model/ItemSelection.h"

#include "model/VariantAccess.h"
#include "model/keys/PageKeys.h"

namespace vellora::model {

namespace sel = keys::selection;

QVariantMap ItemSelection::firstEntry() const
{
    if (m_entries.isEmpty())
        return {};
    // An entry that is not a dictionary is treated like an empty selection.
    const QVariantMap *entry = constMapIn(m_entries.first());
    return entry ? *entry : QVariantMap();
}

qint64 ItemSelection::pageIndexForSelectionPageItem() const
{
    return firstEntry().value(sel::pageIndex, -1).toLongLong();
}

qint64 ItemSelection::rowIndexForSelectionPageItem() const
{
    return firstEntry().value(sel::rowIndex, -1).toLongLong();
}

qint64 ItemSelection::colIndexForSelectionPageItem() const
{
    return firstEntry().value(sel::columnIndex, -1).toLongLong();
}

QVariant ItemSelection::selectionPageItemObjectWithKey(const QString &key) const
{
    // Taken once, so all three indexes come from the same entry.
    const QVariantMap entry = firstEntry();
    return m_pages.getPageItemObject(key, entry.value(sel::pageIndex, -1).toLongLong(),
                                     entry.value(sel::rowIndex, -1).toLongLong(),
                                     entry.value(sel::columnIndex, -1).toLongLong());
}

void ItemSelection::setSelectionPageItemObject(const QVariant &value, const QString &key)
{
    const QVariantMap entry = firstEntry();
    // Without a selection the call is still made, with -1 for each index.
    m_pages.setPageItemObject(value, key, entry.value(sel::pageIndex, -1).toLongLong(),
                              entry.value(sel::rowIndex, -1).toLongLong(),
                              entry.value(sel::columnIndex, -1).toLongLong());
}

} // namespace vellora::model
