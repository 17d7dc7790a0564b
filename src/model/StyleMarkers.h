#pragma once

#include <QChar>
#include <QString>

namespace vellora::model::style {

// One-character markers that composed captions, headers, footers and watermarks
// carry around bold and italic runs; the text boxes remove them and apply the runs.
inline constexpr QChar boldOnChar{0x2286};
inline constexpr QChar boldOffChar{0x2287};
inline constexpr QChar italicOnChar{0x228A};
inline constexpr QChar italicOffChar{0x228B};

inline const QString boldOn{boldOnChar};
inline const QString boldOff{boldOffChar};
inline const QString italicOn{italicOnChar};
inline const QString italicOff{italicOffChar};

inline bool isStyleMarker(QChar c)
{
    return c == boldOnChar || c == boldOffChar || c == italicOnChar || c == italicOffChar;
}

// The text with every style marker removed.
inline QString removingStyleMarkers(QString text)
{
    text.removeIf(isStyleMarker);
    return text;
}

} // namespace vellora::model::style
