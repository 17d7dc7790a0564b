#pragma once

#include <QString>

// Keys of the "Captions" area.
namespace vellora::model::keys::captions {

inline const QString addCaptions = QStringLiteral("addCaptions");
inline const QString textFrameWidth = QStringLiteral("textFrameWidth");
inline const QString textFrameHeight = QStringLiteral("textFrameHeight");
inline const QString sameWidthAsPictureFrame = QStringLiteral("sameWidthAsPictureFrame");
inline const QString positioning = QStringLiteral("positioning");
inline const QString textFrameOffset = QStringLiteral("textFrameOffset");
inline const QString textJustification = QStringLiteral("textJustification");
inline const QString textVertJustification = QStringLiteral("textVertJustification");
inline const QString textFont = QStringLiteral("textFont");
inline const QString textFontSize = QStringLiteral("textFontSize");
inline const QString textColor = QStringLiteral("textColor");
inline const QString formattedCaption = QStringLiteral("formattedCaption");
inline const QString charStyleName = QStringLiteral("charStyleName");
inline const QString paraStyleName = QStringLiteral("paraStyleName");

} // namespace vellora::model::keys::captions
