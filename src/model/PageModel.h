#pragma once

#include "model/DefaultSettings.h"
#include "model/SettingEnums.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <utility>

// The records of the page model: one page (PageInfo), one cell of its grid (PageItem),
// and the free functions that reach the output controller's page array.
namespace vellora::model {

// A cell holds a picture exactly when its type is 0 or 4; every picture test uses this.
inline bool itemTypeHoldsPicture(qint64 type)
{
    return type == toInt(ItemType::AutoFlowPicture) || type == toInt(ItemType::Embedded);
}

// The most pages a document may have. A page count read from a file or typed in is
// brought into [1, kMaximumPageCount] before pages are made.
inline constexpr qint64 kMinimumPageCount = 1;
inline constexpr qint64 kMaximumPageCount = 9999;
// No page is larger than 200 inches a side (the most a PDF page holds), and no frame is
// worth laying out below 10 points: no grid is longer across or down than that allows.
inline constexpr qint64 kLargestPageSide = 14400;
inline constexpr qint64 kSmallestFrameSide = 10;
inline constexpr qint64 kMaximumGridSide = kLargestPageSide / kSmallestFrameSide;
// The cells the pages of one document may hold, all pages together. A cell of the page
// model takes about 2 KB, so the largest page model stays near 400 MB, and a cell with
// its picture's list entry fits the document file's value limit with room to spare.
inline constexpr qint64 kMaximumCellCount = 200'000;
static_assert(kMaximumPageCount <= kMaximumCellCount);
qint64 clampedPageCount(const QVariant &requested);

// How large the page model of one document may grow; lowered only by tests.
struct PageModelLimits
{
    qint64 maximumCells = kMaximumCellCount;
    qint64 maximumGridSide = kMaximumGridSide;
};

struct PageGrid
{
    qint64 rows = 0;
    qint64 columns = 0;
    bool operator==(const PageGrid &) const = default;
};

// The pages there is room for when each holds rows × columns cells: at most
// kMaximumPageCount, and at least 1 (one page is always there).
qint64 maximumPagesForGrid(qint64 rows, qint64 columns, const PageModelLimits &limits = {});

// The grid of the rows and columns settings brought within the limits for that many pages:
// each side at most maximumGridSide, and all pages' cells at most maximumCells, both sides
// shrunk in proportion. Sides that are no positive number are left to the caller (0).
// `reduced` says whether anything was taken off.
struct BoundedGrid
{
    PageGrid grid;
    bool reduced = false;
};
BoundedGrid boundedGrid(const QVariant &rows, const QVariant &columns, qint64 pages,
                        const PageModelLimits &limits = {});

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
