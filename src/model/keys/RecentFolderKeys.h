#pragma once

#include <QString>

// Keys of one entry of the recent export folders ("RecentFolders").
namespace vellora::model::keys::recentFolder {

inline const QString path = QStringLiteral("path");
inline const QString isSelected = QStringLiteral("isSelected");
inline const QString folderSecurityBookmark = QStringLiteral("folderSecurityBookmark");

} // namespace vellora::model::keys::recentFolder
