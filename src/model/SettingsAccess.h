#pragma once

#include "model/Schema.h"

#include <QColor>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <type_traits>
#include <utility>

namespace vellora::model {

// What a write did. A refused value leaves the dictionary as it was; `reason` says why.
struct SetResult
{
    enum class Status { Changed, Unchanged, Refused };
    Status status = Status::Unchanged;
    QString reason;

    bool ok() const { return status != Status::Refused; }
    bool changed() const { return status == Status::Changed; }
};

// The one-value reads and writes that typed access and the controllers' getGlobal/setGlobal
// pairs share. The dictionary stays the truth; the schema says what each key may hold.
namespace access {

// The value under the key; an invalid QVariant when the key is absent.
QVariant plainValue(const QVariantMap &area, const QString &key);

// The colour archived under the key; black when nothing, something other than data,
// or unreadable data is stored there.
QColor colorValue(const QVariantMap &area, const QString &key);

// What a document file or the user defaults can keep of the value under the key of the
// dictionary: numbers converted to the kind of the setting (an integer setting takes no
// fraction), a colour setting's QColor as its archive, a string list as a list. Refused
// with a reason: an invalid value, a QColor elsewhere or one that cannot be archived,
// and any value of another kind. A key the schema lacks takes any value a file can hold.
struct Storable
{
    QVariant value; // invalid when refused
    QString refusal;
};
Storable storableValue(schema::Area area, const QString &key, const QVariant &value);

// Stores the value under the key when it is storable.
SetResult storeValue(QVariantMap &map, schema::Area area, const QString &key, const QVariant &value);

// Typed reads and writes of one dictionary (a page item, a list entry, a naming slot or a
// settings area held apart). An absent key or a value of another kind reads as the
// setting's default; a colour that cannot be read reads as black.
template <typename T>
T get(const QVariantMap &map, const schema::Setting<T> &setting)
{
    const QVariant stored = map.value(setting.name());
    if constexpr (!std::is_same_v<T, QColor>) {
        const schema::SettingInfo *info = schema::find(setting.area, setting.name());
        if (info && !schema::holdsKind(stored, info->kind, true))
            return schema::typedValue<T>(info->defaultValue);
    }
    return schema::typedValue<T>(stored);
}

// A value the setting's C++ type takes without narrowing: an enum setting takes its
// enum, a colour setting a QColor, an integer setting no float.
template <typename T, typename V>
concept AssignableTo = requires(V &&value)
{
    T{std::forward<V>(value)};
};

template <typename T, typename V>
requires AssignableTo<T, V> SetResult set(QVariantMap &map, const schema::Setting<T> &setting, V &&value)
{
    // A value of the setting's own type is taken as it is: braces would put a list
    // inside another list.
    const T typed = [&]() -> T {
        if constexpr (std::is_same_v<std::remove_cvref_t<V>, T>)
            return std::forward<V>(value);
        else
            return T{std::forward<V>(value)};
    }();
    // A colour goes in as a QColor so that a failed archive is refused with its reason.
    if constexpr (std::is_same_v<T, QColor>)
        return storeValue(map, setting.area, setting.name(), QVariant(typed));
    else
        return storeValue(map, setting.area, setting.name(), schema::storedForm<T>(typed));
}

} // namespace access

// Typed readers over a controller's getGlobal; the area's dictionary stays the truth.
template <typename Controller>
class SettingsReaders
{
public:
    int intValue(const QString &key) const { return get(key).toInt(); }
    bool boolValue(const QString &key) const { return get(key).toBool(); }
    float floatValue(const QString &key) const { return get(key).toFloat(); }
    double doubleValue(const QString &key) const { return get(key).toDouble(); }
    QString stringValue(const QString &key) const { return get(key).toString(); }
    QVariantList listValue(const QString &key) const { return get(key).toList(); }

private:
    QVariant get(const QString &key) const { return static_cast<const Controller *>(this)->getGlobal(key); }
};

} // namespace vellora::model
