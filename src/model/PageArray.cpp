/*
 * Keeps the live pages in memory as a list of variant maps, with the cells nested as maps under
 * keys made from row and column. recreatePageInfoArrayInMemory fills the list from the stored
 * pages and the page count; later edits change m_pages alone, and syncNumberOfPages has to be
 * called to bring the count setting in line. Access by row and column goes through the two
 * pageItem overloads, which answer a bad index or a value that is no map with a null pointer.
 */
#include "model/PageArray.h"

#include "model/PageModel.h"
#include "model/SettingsAccess.h"
#include "model/VariantAccess.h"
#include "model/keys/AreaNames.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PageInfoKeys.h"
#include "model/keys/PageKeys.h"

#include <algorithm>

namespace vellora::model {
namespace {

namespace page = keys::pageInfo;

// A stored page as the page array keeps it: numbers and cells, nothing else.
QVariantMap pageCopiedFromStore(const QVariant &stored)
{
    // An entry that is no map becomes a regular page. In a map the filter looks only at the top
    // level, so what a cell holds is copied whole.
    const QVariantMap *storedPage = constMapIn(stored);
    if (!storedPage)
        return makeRegularPageInfo();
    QVariantMap copy;
    for (auto it = storedPage->cbegin(); it != storedPage->cend(); ++it) {
        if (isNumberOrBool(it.value()) || constMapIn(it.value()))
            copy.insert(it.key(), it.value());
    }
    return copy;
}

} // namespace

void storeOutputSetting(Globals &globals, const QVariant &value, const QString &key)
{
    globals.setValue(schema::Area::Output, value, key);
}

int PageArray::rowCount() const
{
    return m_globals.getDocumentValue().value(keys::document::rowCount).toInt();
}

int PageArray::columnCount() const
{
    return m_globals.getDocumentValue().value(keys::document::columnCount).toInt();
}

void PageArray::recreatePageInfoArrayInMemory()
{
    QVariantMap &store = m_globals.getPageInfoValue();
    const QVariant storedValue = store.value(page::pageInfoArray);
    // The type is tested strictly, so a value that is not a list counts as no pages rather than
    // being converted.
    QVariantList stored = storedValue.typeId() == QMetaType::QVariantList ? storedValue.toList() : QVariantList();
    const qsizetype storedCount = stored.size();

    // A count from a file may be anything; repairing it on load is no user change.
    const QVariant requested = access::plainValue(m_globals.getOutputValue(), keys::output::numberOfPages);
    const qint64 count = clampedPageCount(requested);
    // A fraction such as 2.5 cannot equal a whole count, so the setting is overwritten with the
    // count in use.
    if (!isNumberOrBool(requested) || requested.toDouble() != double(count))
        m_globals.getOutputValue().insert(keys::output::numberOfPages, QVariant(int(count)));

    m_pages = QVariantList();
    m_pages.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        // When this is true the list holds exactly i pages, so one append makes at(i) valid. With
        // 3 stored and a count of 5, two are added; with 5 stored and a count of 3, the last two
        // stay in the store but not in memory.
        if (i >= stored.size())
            stored.append(makeRegularPageInfo());
        m_pages.append(pageCopiedFromStore(stored.at(i)));
    }
    if (stored.size() != storedCount || storedValue.typeId() != QMetaType::QVariantList)
        store.insert(page::pageInfoArray, stored);
}

QVariantMap PageArray::pageInfo(qint64 pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= m_pages.size())
        return {};
    const QVariantMap *found = constMapIn(m_pages.at(pageIndex));
    return found ? *found : QVariantMap();
}

QVariantMap *PageArray::mutablePage(qint64 pageIndex)
{
    if (pageIndex < 0 || pageIndex >= m_pages.size())
        return nullptr;
    // The pointer leads into m_pages, so it must not be kept across an insert, a removal or a
    // replacement of the list.
    return mapIn(m_pages[pageIndex]);
}

// The grid size is read from the Document settings on each call, so a changed grid counts at once.
// Indexes start at 0: row 2 is outside a grid of two rows.
bool PageArray::cellIndexInGrid(qint64 row, qint64 column) const
{
    // A page keeps the cells of a larger grid it once had; they are not part of the page.
    return row >= 0 && column >= 0 && row < rowCount() && column < columnCount();
}

const QVariantMap *PageArray::pageItem(qint64 pageIndex, qint64 row, qint64 column) const
{
    if (pageIndex < 0 || pageIndex >= m_pages.size() || !cellIndexInGrid(row, column))
        return nullptr;
    const QVariantMap *found = constMapIn(m_pages.at(pageIndex));
    if (!found)
        return nullptr;
    const auto it = found->constFind(pageItemKey(row, column));
    return it == found->cend() ? nullptr : constMapIn(it.value());
}

QVariantMap *PageArray::pageItem(qint64 pageIndex, qint64 row, qint64 column)
{
    // Tested before mutablePage, whose non-const access can make a shared page list copy itself.
    if (!cellIndexInGrid(row, column))
        return nullptr;
    QVariantMap *found = mutablePage(pageIndex);
    if (!found)
        return nullptr;
    const auto it = found->find(pageItemKey(row, column));
    return it == found->end() ? nullptr : mapIn(it.value());
}

void PageArray::insertPages(qint64 at, qint64 count)
{
    // An index below 0 inserts at the front and one past the end appends. A count of 0 or less
    // adds nothing.
    at = std::clamp<qint64>(at, 0, m_pages.size());
    for (qint64 i = 0; i < count; ++i)
        m_pages.insert(at, makeRegularPageInfo());
}

void PageArray::appendPage()
{
    m_pages.append(makeRegularPageInfo());
}

void PageArray::replaceByRegularPage(qint64 pageIndex)
{
    if (pageIndex >= 0 && pageIndex < m_pages.size())
        m_pages[pageIndex] = makeRegularPageInfo();
}

void PageArray::removePage(qint64 pageIndex)
{
    // Later pages move down by one, so a caller removing several by index has to go from the
    // highest to the lowest.
    if (pageIndex >= 0 && pageIndex < m_pages.size())
        m_pages.removeAt(pageIndex);
}

void PageArray::syncNumberOfPages()
{
    storeOutputSetting(m_globals, QVariant(int(m_pages.size())), keys::output::numberOfPages);
}

QVariant PageArray::getPageItemObject(const QString &key, qint64 pageIndex, qint64 row, qint64 column) const
{
    const QVariantMap *cell = pageItem(pageIndex, row, column);
    return cell ? cell->value(key) : QVariant();
}

void PageArray::setPageItemObject(const QVariant &value, const QString &key, qint64 pageIndex, qint64 row,
                                  qint64 column)
{
    // An invalid value would leave a hole no document file can hold.
    if (!value.isValid())
        return;
    // Adds the key when the cell lacks it, unlike setPageItemDictionaryForItem, which changes
    // existing keys only.
    if (QVariantMap *cell = pageItem(pageIndex, row, column))
        cell->insert(key, value);
}

QVariantMap PageArray::pageItemDictionaryForItem(qint64 pageIndex, qint64 row, qint64 column) const
{
    const QVariantMap *cell = pageItem(pageIndex, row, column);
    return cell ? *cell : QVariantMap();
}

void PageArray::setPageItemDictionaryForItem(const QVariantMap &given, qint64 pageIndex, qint64 row, qint64 column)
{
    QVariantMap *cell = pageItem(pageIndex, row, column);
    if (!cell)
        return;
    // Walks the cell's keys, not the given ones: a cell with a and b, given b and c, keeps a,
    // takes the new b and ignores c.
    for (auto it = cell->begin(); it != cell->end(); ++it) {
        const auto found = given.constFind(it.key());
        if (found != given.cend() && found.value().isValid())
            it.value() = found.value();
    }
}

bool PageArray::pageItemInGrid(qint64 pageIndex, qint64 row, qint64 column) const
{
    // Being within the rows and columns is not enough; the page must also hold a map for that
    // cell.
    return pageItem(pageIndex, row, column) != nullptr;
}

QString PageArray::firstImageOnPageIndex(qint64 pageIndex) const
{
    return firstImageOnPageOfArray(m_pages, pageIndex, rowCount(), columnCount());
}

void PageArray::removeAllPageInfoSelectedFlag()
{
    for (qint64 i = 0; i < m_pages.size(); ++i)
        setPageInfoSelectedFlag(false, i);
}

void PageArray::setPageInfoSelectedFlag(bool flag, qint64 pageIndex)
{
    if (QVariantMap *found = mutablePage(pageIndex))
        found->insert(page::pageInfoIsSelected, flag);
}

bool PageArray::getPageInfoSelectedFlagForPageIndex(qint64 pageIndex) const
{
    // A page index out of range reads as not selected, because pageInfo then returns an empty map.
    return pageInfo(pageIndex).value(page::pageInfoIsSelected).toBool();
}

QList<int> PageArray::selectedPageIndexes() const
{
    QList<int> indexes;
    for (qint64 i = 0; i < m_pages.size(); ++i) {
        const QVariantMap *found = constMapIn(m_pages.at(i));
        if (found && found->value(page::pageInfoIsSelected).toBool())
            indexes.append(int(i));
    }
    return indexes;
}

void PageArray::selectPages(const QList<int> &pageIndexes)
{
    // Clearing first makes the given list the whole selection; indexes out of range are ignored.
    // The flag setters announce nothing, so listeners hear of the change once, after the last flag
    // is set.
    removeAllPageInfoSelectedFlag();
    for (int index : pageIndexes)
        setPageInfoSelectedFlag(true, index);
    m_globals.events().announcePages(PageChange::Selection);
}

} // namespace vellora::model
