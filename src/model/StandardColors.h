#pragma once

#include <QColor>

// The standard named colours the settings defaults are given in: grey levels of a
// calibrated white scale, so light grey is two thirds and grey one half.
namespace vellora::model::colors {

inline QColor black()
{
    return QColor::fromRgbF(0.f, 0.f, 0.f);
}
inline QColor white()
{
    return QColor::fromRgbF(1.f, 1.f, 1.f);
}
inline QColor gray()
{
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f);
}
// Brown as the standard colour list defines it: red 0.6, green 0.4, blue 0.2.
inline QColor brown()
{
    return QColor::fromRgbF(0.6f, 0.4f, 0.2f);
}
inline QColor lightGray()
{
    return QColor::fromRgbF(2.f / 3.f, 2.f / 3.f, 2.f / 3.f);
}

} // namespace vellora::model::colors
