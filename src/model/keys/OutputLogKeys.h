/*
 * Names the fields of an export-history row, each constant's text being the same as its own name.
 * Code that fills a row and code that reads it should both use these constants, because a misspelt
 * literal would compile and simply find no value, whereas a misspelt constant does not compile.
 */
#pragma once

#include <QString>

// Keys of one row of the export history.
namespace vellora::model::keys::outputLog {

inline const QString type = QStringLiteral("type");
inline const QString exportFilePath = QStringLiteral("exportFilePath");
inline const QString creationDate = QStringLiteral("creationDate");
inline const QString fileSizeNumber = QStringLiteral("fileSizeNumber");
inline const QString outputTime = QStringLiteral("outputTime");
inline const QString overwritePrevious = QStringLiteral("overwritePrevious");
inline const QString customErrorCode = QStringLiteral("customErrorCode");
inline const QString customErrorMessage = QStringLiteral("customErrorMessage");
inline const QString applescriptErrorCode = QStringLiteral("applescriptErrorCode");
inline const QString startedDate = QStringLiteral("startedDate");
inline const QString conclusionString = QStringLiteral("conclusionString");
inline const QString conclusionTotals = QStringLiteral("conclusionTotals");

} // namespace vellora::model::keys::outputLog
