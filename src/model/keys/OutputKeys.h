#pragma once

#include <QString>

// Keys of the "Output" area: page count and export options.
namespace vellora::model::keys::output {

inline const QString outputType = QStringLiteral("outputType");
inline const QString pdfResolution = QStringLiteral("pdfResolution");
inline const QString pdfSingleFileName = QStringLiteral("pdfSingleFileName");
inline const QString imagesFormat = QStringLiteral("imagesFormat");
inline const QString imagesResolution = QStringLiteral("imagesResolution");
inline const QString imagesQualityType = QStringLiteral("imagesQualityType");
inline const QString imagesCompressionType = QStringLiteral("imagesCompressionType");
inline const QString imagesColorModelType = QStringLiteral("imagesColorModelType");
inline const QString pdfFolderBookmark = QStringLiteral("pdfFolderBookmark");
inline const QString imagesFolderBookmark = QStringLiteral("imagesFolderBookmark");
inline const QString pdfKeywords = QStringLiteral("pdfKeywords");
inline const QString pdfAuthor = QStringLiteral("pdfAuthor");
inline const QString encrypt = QStringLiteral("encrypt");
inline const QString pdfPassword = QStringLiteral("pdfPassword");
inline const QString pdfShowPassword = QStringLiteral("pdfShowPassword");
inline const QString numberOfPages = QStringLiteral("numberOfPages");
inline const QString pdfExportImageQualityType = QStringLiteral("pdfExportImageQualityType");

} // namespace vellora::model::keys::output
