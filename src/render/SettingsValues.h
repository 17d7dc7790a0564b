#pragma once

#include <QColor>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace vellora::render {

// A number read from a settings area; the fallback when the value is absent, not a
// number or not finite. Integers are clamped to their range, since converting an
// out-of-range double would be undefined.
template <typename T>
T numberOr(const QVariantMap &area, const QString &key, T fallback)
{
    bool ok = false;
    const double number = area.value(key).toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return fallback;
    if constexpr (std::is_integral_v<T>)
        return static_cast<T>(
            std::clamp(number, double(std::numeric_limits<T>::min()), double(std::numeric_limits<T>::max())));
    return static_cast<T>(number);
}

// A coded value read from a settings area: its stored number, whatever it is (code that
// switches over one keeps a default branch); the fallback where numberOr() falls back.
template <typename E>
E enumOr(const QVariantMap &area, const QString &key, E fallback)
{
    static_assert(std::is_enum_v<E>);
    return static_cast<E>(numberOr<int>(area, key, static_cast<int>(fallback)));
}

// A colour as a settings area stores it: archived data (or a QColor held as it is).
// Black when it is absent or cannot be read, as the settings' colour getters answer.
QColor storedColorValue(const QVariant &stored);

} // namespace vellora::render
