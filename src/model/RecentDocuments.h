#pragma once

#include <QString>
#include <QStringList>

namespace vellora::platform {
class UserDefaults;
}

// The documents opened and saved lately, newest first, kept in the user defaults for the
// File menu's recent list.
namespace vellora::model::recentDocuments {

inline constexpr int kMaximumCount = 10;

// Puts the path first; another spelling of the same file takes its place.
void noteRecentDocument(platform::UserDefaults &userDefaults, const QString &path);
QStringList recentDocumentPaths(const platform::UserDefaults &userDefaults);

} // namespace vellora::model::recentDocuments
