/*
 * Looks up sizes and titles in one constant table indexed by page type, and turns a size to an
 * orientation by swapping its sides when they stand the wrong way.
 */
#include "model/PageSizes.h"

#include <QCoreApplication>
#include <utility>

namespace vellora::model {
namespace {

struct PageType
{
    const char *title;
    PageSize size;
};

// A4 and B5 are their millimetre sizes in points, as every stored document has them.
constexpr PageType kPageTypes[kPageTypeCount] = {
    {QT_TRANSLATE_NOOP("PageSizes", "US Letter"), {612.0, 792.0}},
    {QT_TRANSLATE_NOOP("PageSizes", "US Legal"), {612.0, 1008.0}},
    {QT_TRANSLATE_NOOP("PageSizes", "A4 Letter"), {595.2755901762043, 841.8897632492034}},
    {QT_TRANSLATE_NOOP("PageSizes", "B5 Letter"), {498.8976374810094, 708.6614168764338}},
    {QT_TRANSLATE_NOOP("PageSizes", "Tabloid"), {792.0, 1224.0}},
    {QT_TRANSLATE_NOOP("PageSizes", "Custom"), {612.0, 792.0}},
};

} // namespace

PageSize standardPageSize(int pageType)
{
    // Index 0 is turned away with the negatives, which changes nothing: row 0 is the fallback
    // itself.
    if (pageType < 1 || pageType >= kCustomPageType)
        return kPageTypes[0].size;
    return kPageTypes[pageType].size;
}

QString pageTypeTitle(int pageType)
{
    if (pageType < 0 || pageType >= kPageTypeCount)
        return {};
    return QCoreApplication::translate("PageSizes", kPageTypes[pageType].title);
}

PageSize orientedPageSize(PageSize size, bool landscape)
{
    // Only a strict inequality swaps, so a square page is left as it is and a repeated call has no
    // effect: 612 x 792 becomes 792 x 612 in landscape, then stays.
    if (landscape ? size.height > size.width : size.width > size.height)
        std::swap(size.width, size.height);
    return size;
}

} // namespace vellora::model
