#pragma once

#include <QString>

// Names of the settings areas: the user-defaults keys of the areas, and the name of
// the picture list as a document file stores it.
namespace vellora::model::keys::area {

inline const QString document = QStringLiteral("Document");
inline const QString pictures = QStringLiteral("Pictures");
inline const QString folderFileList = QStringLiteral("File List");
inline const QString captions = QStringLiteral("Captions");
inline const QString preferences = QStringLiteral("Preferences");
inline const QString output = QStringLiteral("Output");
inline const QString recentFolders = QStringLiteral("RecentFolders");
inline const QString fileNaming = QStringLiteral("File Naming");
inline const QString pageInfo = QStringLiteral("Page Info");

} // namespace vellora::model::keys::area
