#pragma once

#include <QString>

// Keys of one cell of a page (a page item), declared in the schema. The page's own keys
// are in PageInfoKeys.h.
namespace vellora::model::keys::pageItem {

// A page holds its cells under this prefix followed by "<row>-<column>" (0-based).
inline const QString cellKeyPrefix = QStringLiteral("pageKey_Item_");

#define SETTING(name, ...) inline const QString name = QStringLiteral("pageItemKey_" #name);
#include "model/SchemaPageItem.inc"
#undef SETTING

} // namespace vellora::model::keys::pageItem

// Keys of one entry of the item selection.
namespace vellora::model::keys::selection {

inline const QString pageIndex = QStringLiteral("selectionKey_pageIndex");
inline const QString rowIndex = QStringLiteral("selectionKey_rowIndex");
inline const QString columnIndex = QStringLiteral("selectionKey_columnIndex");
// Only in the selectable-items array: 0 picture frame, 1 caption frame.
inline const QString type = QStringLiteral("selectionKey_type");
inline const QString path = QStringLiteral("selectionKey_path");

} // namespace vellora::model::keys::selection
