#pragma once

#include "model/Globals.h"

#include <QList>
#include <QVariantList>
#include <QVariantMap>

namespace vellora::model {

// Stores the value under the key of the "Output" area (a QColor as it is), records a
// change and announces the setting.
void storeOutputSetting(Globals &globals, const QVariant &value, const QString &key);

// The live page model of the current document: one PageInfo per page, one PageItem per
// grid cell, read and written in place by page, row and column; and the pages' selected
// flags. The grid comes from the "Document" area of the settings store it is given.
//
// Main thread only. Export and printing work on a snapshot of the array.
class PageArray
{
public:
    explicit PageArray(Globals &globals) : m_globals(globals) {}
    PageArray(const PageArray &) = delete;
    PageArray &operator=(const PageArray &) = delete;

    // The grid of every page, from the "Document" area.
    int rowCount() const;
    int columnCount() const;

    // Rebuilds the array from the "Page Info" area: numberOfPages pages (brought into
    // [1, kMaximumPageCount] and written back when it was outside), the stored pages
    // copied one level deep, missing ones added as regular pages (to the stored array too).
    void recreatePageInfoArrayInMemory();

    const QVariantList &pages() const { return m_pages; }
    // Replaces the whole array; numberOfPages is the caller's to update.
    void setPages(const QVariantList &pages) { m_pages = pages; }
    qint64 pageCount() const { return m_pages.size(); }
    // One page; an empty map for an index outside the array.
    QVariantMap pageInfo(qint64 pageIndex) const;

    // The page or cell, changeable in place; null when the index names none (or holds
    // something other than a dictionary). A cell outside the current grid is none.
    QVariantMap *mutablePage(qint64 pageIndex);
    const QVariantMap *pageItem(qint64 pageIndex, qint64 row, qint64 column) const;
    QVariantMap *pageItem(qint64 pageIndex, qint64 row, qint64 column);

    // New regular pages: `count` at the index (brought into the array), one at the end,
    // or one in place of what stands at an index of the array.
    void insertPages(qint64 at, qint64 count);
    void appendPage();
    void replaceByRegularPage(qint64 pageIndex);
    void removePage(qint64 pageIndex);
    // Sets numberOfPages to the page count (recording a change).
    void syncNumberOfPages();

    // Cell accessors. A page, row or column that names no existing cell reads as
    // nothing (an invalid value, an empty map) and writes nothing.
    QVariant getPageItemObject(const QString &key, qint64 pageIndex, qint64 row, qint64 column) const;
    // Sets one key of one cell (an invalid value is not written); records no change.
    void setPageItemObject(const QVariant &value, const QString &key, qint64 pageIndex, qint64 row, qint64 column);
    QVariantMap pageItemDictionaryForItem(qint64 pageIndex, qint64 row, qint64 column) const;
    // Every key the stored cell holds takes the given dictionary's value; keys only in the
    // given dictionary are not added, and a key it lacks keeps its stored value.
    void setPageItemDictionaryForItem(const QVariantMap &item, qint64 pageIndex, qint64 row, qint64 column);
    // Whether the cell exists and lies in the current grid.
    bool pageItemInGrid(qint64 pageIndex, qint64 row, qint64 column) const;

    // The picture path of the page's first cell of type 0 or 4 in the current grid,
    // rows first then columns; "" when there is none.
    QString firstImageOnPageIndex(qint64 pageIndex) const;

    // The pages' selected flags, mirroring the pages table; an index outside the array
    // changes nothing and reads as not selected.
    void removeAllPageInfoSelectedFlag();
    void setPageInfoSelectedFlag(bool flag, qint64 pageIndex);
    bool getPageInfoSelectedFlagForPageIndex(qint64 pageIndex) const;
    QList<int> selectedPageIndexes() const;
    // Replaces the selected flags by exactly these pages and announces the selection.
    void selectPages(const QList<int> &pageIndexes);

private:
    bool cellIndexInGrid(qint64 row, qint64 column) const;

    Globals &m_globals;
    QVariantList m_pages;
};

} // namespace vellora::model
