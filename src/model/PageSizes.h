#pragma once

#include <QString>

namespace vellora::model {

// The page types a new document and the layout panel offer, by the index of their
// pop-ups: five standard sizes and, last, a custom size typed by the user.
inline constexpr int kPageTypeCount = 6;
inline constexpr int kCustomPageType = 5;

// A page size in points, portrait (the height is the larger side).
struct PageSize
{
    double width = 0;
    double height = 0;
    bool operator==(const PageSize &) const = default;
};

// The size of a standard page type; any index that names none (the custom type too)
// gives US Letter.
PageSize standardPageSize(int pageType);

// The page type's title, translated; empty for an index that names none.
QString pageTypeTitle(int pageType);

// The size turned to the orientation: landscape puts the larger side across.
PageSize orientedPageSize(PageSize size, bool landscape);

} // namespace vellora::model
