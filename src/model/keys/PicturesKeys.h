#pragma once

#include <QString>

// Keys of the "Pictures" area: picture list count, view and sorting.
namespace vellora::model::keys::pictures {

inline const QString fileListCount = QStringLiteral("fileListCount");
inline const QString fileListSortOrderType = QStringLiteral("fileListSortOrderType");
inline const QString fileListSortAttribute = QStringLiteral("fileListSortAttribute");
inline const QString listType = QStringLiteral("listType");
inline const QString folderListSortOrderType = QStringLiteral("folderListSortOrderType");
inline const QString folderListSortAttribute = QStringLiteral("folderListSortAttribute");

} // namespace vellora::model::keys::pictures
