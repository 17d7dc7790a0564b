#pragma once

#include <QString>

// Keys of the "Page Info" area and of one page of its page array.
namespace vellora::model::keys::pageInfo {

inline const QString pageInfoSavedRows = QStringLiteral("pageInfoSavedRows");
inline const QString pageInfoSavedColumns = QStringLiteral("pageInfoSavedColumns");
inline const QString pageInfoArray = QStringLiteral("pageInfoArray");
inline const QString pageInfoType = QStringLiteral("pageInfoType");
inline const QString pageInfoIsSelected = QStringLiteral("pageInfoIsSelected");

} // namespace vellora::model::keys::pageInfo
