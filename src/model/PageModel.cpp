#include "model/PageModel.h"

#include "model/Output.h"
#include "model/VariantAccess.h"
#include "model/keys/PageInfoKeys.h"
#include "model/keys/PageKeys.h"
#include "platform/RectString.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace vellora::model {
namespace {

namespace item = keys::pageItem;
namespace page = keys::pageInfo;

// A number as pageItemKey writes it: digits without a sign or a leading zero, short
// enough not to overflow; -1 for anything else.
qint64 canonicalNumber(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > 18 || (digits.size() > 1 && digits.front() == u'0'))
        return -1;
    qint64 value = 0;
    for (const QChar digit : digits) {
        if (digit < u'0' || digit > u'9')
            return -1;
        value = value * 10 + (digit.unicode() - u'0');
    }
    return value;
}

// Row and column of a cell key; nothing for any other key. Read without making a string:
// a flow reads every key of every page.
std::optional<std::pair<qint64, qint64>> cellOfKey(const QString &key)
{
    if (!key.startsWith(item::cellKeyPrefix))
        return std::nullopt;
    const QStringView rest = QStringView(key).mid(item::cellKeyPrefix.size());
    const qsizetype dash = rest.indexOf(u'-');
    if (dash <= 0)
        return std::nullopt;
    const qint64 row = canonicalNumber(rest.left(dash));
    const qint64 column = canonicalNumber(rest.mid(dash + 1));
    if (row < 0 || column < 0)
        return std::nullopt;
    return std::make_pair(row, column);
}

} // namespace

qint64 clampedPageCount(const QVariant &requested)
{
    bool ok = false;
    const double count = requested.toDouble(&ok);
    if (!ok || std::isnan(count) || count < double(kMinimumPageCount))
        return kMinimumPageCount;
    if (count > double(kMaximumPageCount))
        return kMaximumPageCount;
    return qint64(count);
}

qint64 maximumPagesForGrid(qint64 rows, qint64 columns, const PageModelLimits &limits)
{
    if (rows <= 0 || columns <= 0)
        return kMaximumPageCount;
    // As a double: no product of two sides can overflow.
    const double pages = std::floor(double(limits.maximumCells) / (double(rows) * double(columns)));
    return std::clamp<qint64>(qint64(std::min(pages, double(kMaximumPageCount))), 1, kMaximumPageCount);
}

BoundedGrid boundedGrid(const QVariant &rows, const QVariant &columns, qint64 pages, const PageModelLimits &limits)
{
    BoundedGrid bounded;
    const auto side = [&](const QVariant &value) -> qint64 {
        // Compared as a double first: no stored value can overflow on the way.
        const double wanted = value.toDouble();
        if (!(wanted >= 0.0))
            return 0;
        if (wanted > double(limits.maximumGridSide)) {
            bounded.reduced = true;
            return limits.maximumGridSide;
        }
        return value.toLongLong();
    };
    qint64 r = side(rows);
    qint64 c = side(columns);
    const qint64 budget = std::max<qint64>(1, limits.maximumCells / std::max<qint64>(1, pages));
    if (r > 0 && c > 0 && r * c > budget) {
        // Both sides in proportion, so that the frames keep their shape as far as they can.
        const double scale = std::sqrt(double(budget) / (double(r) * double(c)));
        r = std::max<qint64>(1, qint64(std::floor(double(r) * scale)));
        c = std::max<qint64>(1, qint64(std::floor(double(c) * scale)));
        if (r * c > budget) {
            c = std::min(c, budget);
            r = std::max<qint64>(1, budget / c);
        }
        bounded.reduced = true;
    }
    bounded.grid = {r, c};
    return bounded;
}

std::optional<std::pair<qint64, qint64>> cellOfPageItemKey(const QString &key)
{
    return cellOfKey(key);
}

namespace {

QString formattedPageItemKey(qint64 row, qint64 column)
{
    return item::cellKeyPrefix + QString::number(row) + u'-' + QString::number(column);
}

} // namespace

QString pageItemKey(qint64 row, qint64 column)
{
    // Edits and lookups name cells thousands of times a command: the keys of the usual
    // grids are formatted once (read-only afterwards, so any thread may share them).
    constexpr qint64 kFormatted = 24;
    static const std::vector<QString> formatted = [] {
        std::vector<QString> keys;
        keys.reserve(size_t(kFormatted * kFormatted));
        for (qint64 r = 0; r < kFormatted; ++r)
            for (qint64 c = 0; c < kFormatted; ++c)
                keys.push_back(formattedPageItemKey(r, c));
        return keys;
    }();
    if (row >= 0 && row < kFormatted && column >= 0 && column < kFormatted)
        return formatted[size_t(row * kFormatted + column)];
    return formattedPageItemKey(row, column);
}

DefaultTable pageItemDefaults()
{
    return {
        {item::itemType, QVariant(toInt(ItemType::EmptyAutoFlow))},
        {item::horizontalSpan, QVariant(int(0))},
        {item::verticalSpan, QVariant(int(0))},
        {item::pictureFilePath, QVariant(QString())},
        {item::pictureIndex, QVariant(int(-1))},
        {item::imageSequence, QVariant(int(-1))},
        {item::captionText, QVariant(QString())},
        {item::captionType, QVariant(toInt(CaptionType::None))},
        {item::pictureBoxRect, QVariant(platform::stringFromRect(QRectF()))},
        {item::imageCustomOffsetX, QVariant(0.0f)},
        {item::imageCustomOffsetY, QVariant(0.0f)},
        {item::imageCustomAngle, QVariant(int(0))},
        {item::imagePreviousAngle, QVariant(int(0))},
        {item::imageCustomScale, QVariant(100.0f)},
        {item::placementType, QVariant(toInt(PlacementType::Automatic))},
        {item::imageCustomHasHorFlip, QVariant(false)},
        {item::isLiveImageDrag, QVariant(false)},
        {item::pictureBoxAngle, QVariant(int(0))},
    };
}

QVariantMap newPageItem()
{
    return defaults::toMap(pageItemDefaults());
}

QVariantMap makeRegularPageInfo()
{
    return {{page::pageInfoType, QVariant(toInt(PageInfoType::Regular))}, {page::pageInfoIsSelected, QVariant(false)}};
}

QString firstImageOnPage(qint64 pageIndex)
{
    return Output::instance().firstImageOnPageIndex(pageIndex);
}

QVariant selectionPageItemValue(const QString &key)
{
    return Output::instance().selectionPageItemObjectWithKey(key);
}

void calculateGuttersNow()
{
    Output::instance().calculateGutters();
}

QString firstImageOnPageOfArray(const QVariantList &pages, qint64 pageIndex, qint64 rows, qint64 columns)
{
    if (pageIndex < 0 || pageIndex >= pages.size())
        return {};
    const QVariantMap *page = constMapIn(pages.at(pageIndex));
    if (!page)
        return {};
    // Walks the cells the page holds rather than the grid, so a huge grid setting costs
    // nothing; cells outside the current grid do not count.
    std::optional<std::pair<qint64, qint64>> first;
    QString path;
    for (auto it = page->cbegin(); it != page->cend(); ++it) {
        const auto cell = cellOfKey(it.key());
        const QVariantMap *cellItem = constMapIn(it.value());
        if (!cell || !cellItem || cell->first >= rows || cell->second >= columns)
            continue;
        if (!itemTypeHoldsPicture(cellItem->value(item::itemType).toLongLong()))
            continue;
        if (!first || *cell < *first) {
            first = cell;
            path = cellItem->value(item::pictureFilePath).toString();
        }
    }
    return path;
}

} // namespace vellora::model
