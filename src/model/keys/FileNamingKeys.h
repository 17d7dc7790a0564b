#pragma once

#include <QString>

// Keys of one name-component slot of the "File Naming" area (slots "0" to "8").
namespace vellora::model::keys::fileNaming {

inline const QString componentType = QStringLiteral("componentType");
inline const QString leadingZeros = QStringLiteral("leadingZeros");
inline const QString serialNumber = QStringLiteral("serialNumber");
inline const QString serialFormat = QStringLiteral("serialFormat");
inline const QString serialStart = QStringLiteral("serialStart");
inline const QString serialStep = QStringLiteral("serialStep");
inline const QString dateFormat = QStringLiteral("dateFormat");
inline const QString timeFormat = QStringLiteral("timeFormat");
inline const QString timeKind = QStringLiteral("timeKind");
inline const QString userNameKind = QStringLiteral("userNameKind");
inline const QString customText = QStringLiteral("customText");

} // namespace vellora::model::keys::fileNaming

// Keys of the arguments dictionary of one file-name composition.
namespace vellora::model::keys::fileNameArguments {

inline const QString documentName = QStringLiteral("documentName");
inline const QString pageSequence = QStringLiteral("pageSequence");

} // namespace vellora::model::keys::fileNameArguments
