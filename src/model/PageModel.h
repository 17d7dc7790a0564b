#pragma once

#include "model/DefaultSettings.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <utility>

// The records of the page model: one page (PageInfo), one cell of its grid (PageItem),
// and the free functions that reach the output controller's page array.
namespace vellora::model {

// What a cell holds (pageItemKey_itemType).
enum class ItemType : int {
    AutoFlowPicture = 0, // auto-flow cell holding the next picture of the list
    Skipped = 1,         // takes no picture; the flow passes over it
    EmptyAutoFlow = 2,   // auto-flow cell left empty
    CoveredBySpan = 3,   // covered by a neighbour's span
    Embedded = 4,        // a picture chosen by the user for this cell
};

// A cell holds a picture exactly when its type is 0 or 4; every picture test uses this.
inline bool itemTypeHoldsPicture(qint64 type)
{
    return type == 0 || type == 4;
}

// The most pages a document may have. A page count read from a file or typed in is
// brought into [1, kMaximumPageCount] before pages are made.
inline constexpr qint64 kMinimumPageCount = 1;
inline constexpr qint64 kMaximumPageCount = 9999;
// The layout's grid sides go up to this many rows or columns.
inline constexpr qint64 kMaximumGridSide = 99999;
// The cells the pages of one document may hold: a stored grid beyond it (a damaged
// file) would take the memory of the machine before a page could be shown.
inline constexpr qint64 kMaximumCellCount = 4'000'000;
qint64 clampedPageCount(const QVariant &requested);

// The key of the cell at the 0-based row and column: "pageKey_Item_<row>-<column>".
QString pageItemKey(qint64 row, qint64 column);

// The row and column of a cell key; nothing for any other key.
std::optional<std::pair<qint64, qint64>> cellOfPageItemKey(const QString &key);

// The keys of a new cell with their defaults, in their fixed order.
DefaultTable pageItemDefaults();
// A new cell with every key at its default.
QVariantMap newPageItem();
// A new regular page: pageInfoType 0, not selected, no cells yet.
QVariantMap makeRegularPageInfo();

// The path of the first picture cell of the page at the index in the array, for a grid
// of rows × columns, rows first; "" when there is none. Reads only what it is given.
QString firstImageOnPageOfArray(const QVariantList &pages, qint64 pageIndex, qint64 rows, qint64 columns);

// Through the output controller's shared instance:
// the path of the first picture cell of the page, rows first; "" when there is none;
QString firstImageOnPage(qint64 pageIndex);
// the value under the key of the first selected cell; invalid when there is none;
QVariant selectionPageItemValue(const QString &key);
// recomputes the gutters from the current settings.
void calculateGuttersNow();

} // namespace vellora::model
