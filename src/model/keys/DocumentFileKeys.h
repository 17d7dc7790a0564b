#pragma once

#include <QString>

// Keys of a whole-document dictionary (a document or template file) beyond the area
// names of AreaNames.h, and the keys an open document's record adds to it.
namespace vellora::model::keys::documentFile {

inline const QString documentVersion = QStringLiteral("documentVersion");

} // namespace vellora::model::keys::documentFile

namespace vellora::model::keys::openDocument {

inline const QString documentPath = QStringLiteral("documentPath");
inline const QString hasDiskFile = QStringLiteral("hasDiskFile");
inline const QString modified = QStringLiteral("modified");
inline const QString isCurrentDocument = QStringLiteral("isCurrentDocument");
inline const QString isTemplate = QStringLiteral("isTemplate");

} // namespace vellora::model::keys::openDocument

// The user-defaults key of the recently opened and saved documents.
namespace vellora::model::keys::recentDocuments {

inline const QString area = QStringLiteral("RecentDocuments");

} // namespace vellora::model::keys::recentDocuments
