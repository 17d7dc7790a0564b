#pragma once

#include "model/DefaultSettings.h"
#include "model/SettingEnums.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/FileNamingKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PageInfoKeys.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PicturesKeys.h"
#include "model/keys/PreferencesKeys.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <type_traits>

// The schema of the stored dictionaries: every setting of every area, page record and
// list entry, once, with its key, value kind, default and value type (the Schema*.inc
// files). The default tables, the colour keys and the kind checks of document files
// derive from it, and typed access (SettingsAccess.h) goes through its entries.
namespace vellora::model::schema {

// The dictionaries that have a schema.
enum class Area : int {
    Document,
    Pictures,
    Captions,
    Preferences,
    Output,
    FileNamingSlot, // one of the nine slots of "File Naming"
    PageInfo,
    Page,          // one page of `pageInfoArray`
    PageItem,      // one cell of a page
    FileListEntry, // one element of the picture list
};

// The kind of value a key holds, as the document file and the user defaults keep it.
enum class ValueKind : int { Int, Bool, Float, Double, String, Date, Data, List, Map };

// What the stored value means beyond its kind.
enum class ValueType : int {
    Plain,
    Enum,   // the stored number of a coded value
    Colour, // the archive of a colour
};

// The C++ type of an entry decides its stored kind and value type.
template <typename T, typename = void>
struct TypeTraits;
template <>
struct TypeTraits<int>
{
    static constexpr ValueKind kind = ValueKind::Int;
    static constexpr ValueType type = ValueType::Plain;
};
template <>
struct TypeTraits<qlonglong>
{
    static constexpr ValueKind kind = ValueKind::Int;
    static constexpr ValueType type = ValueType::Plain;
};
template <>
struct TypeTraits<bool>
{
    static constexpr ValueKind kind = ValueKind::Bool;
    static constexpr ValueType type = ValueType::Plain;
};
template <>
struct TypeTraits<float>
{
    static constexpr ValueKind kind = ValueKind::Float;
    static constexpr ValueType type = ValueType::Plain;
};
template <>
struct TypeTraits<double>
{
    static constexpr ValueKind kind = ValueKind::Double;
    static constexpr ValueType type = ValueType::Plain;
};
template <>
struct TypeTraits<QString>
{
    static constexpr ValueKind kind = ValueKind::String;
    static constexpr ValueType type = ValueType::Plain;
};
template <>
struct TypeTraits<QDateTime>
{
    static constexpr ValueKind kind = ValueKind::Date;
    static constexpr ValueType type = ValueType::Plain;
};
template <>
struct TypeTraits<QByteArray>
{
    static constexpr ValueKind kind = ValueKind::Data;
    static constexpr ValueType type = ValueType::Plain;
};
template <>
struct TypeTraits<QColor>
{
    static constexpr ValueKind kind = ValueKind::Data;
    static constexpr ValueType type = ValueType::Colour;
};
template <>
struct TypeTraits<QVariantList>
{
    static constexpr ValueKind kind = ValueKind::List;
    static constexpr ValueType type = ValueType::Plain;
};
template <>
struct TypeTraits<QVariantMap>
{
    static constexpr ValueKind kind = ValueKind::Map;
    static constexpr ValueType type = ValueType::Plain;
};
template <typename E>
struct TypeTraits<E, std::enable_if_t<std::is_enum_v<E>>>
{
    static_assert(std::is_same_v<std::underlying_type_t<E>, int>);
    static constexpr ValueKind kind = ValueKind::Int;
    static constexpr ValueType type = ValueType::Enum;
};

// One setting: its dictionary and key, and the C++ type it is read and written as.
template <typename T>
struct Setting
{
    using Type = T;
    Area area;
    const QString *key;

    const QString &name() const { return *key; }
};

// One setting as the run-time tables list it.
struct SettingInfo
{
    QString key;
    ValueKind kind = ValueKind::Int;
    ValueType type = ValueType::Plain;
    QVariant defaultValue; // in its stored form
};
using AreaSchema = QList<SettingInfo>;

// The settings of a dictionary, in its fixed order.
const AreaSchema &settingsOf(Area area);
// The entry of a key; null when the dictionary has no such setting.
const SettingInfo *find(Area area, const QString &key);
bool isColorKey(Area area, const QString &key);
QStringList colorKeys(Area area);
// The built-in defaults, in order, and as a dictionary.
DefaultTable defaultTable(Area area);
QVariantMap defaultMap(Area area);

// Whether a stored value is of the kind. Files of other versions may write a flag as a
// number or a length as an integer, so with `numbersAlike` every number and boolean
// passes for every number kind.
bool holdsKind(const QVariant &value, ValueKind kind, bool numbersAlike);

// The stored form of a typed value: enums as their number, colours as their archive (an
// invalid QVariant when the colour cannot be archived), everything else as it is.
template <typename T>
QVariant storedForm(const T &value);
template <>
QVariant storedForm<QColor>(const QColor &value);
template <typename T>
QVariant storedForm(const T &value)
{
    if constexpr (std::is_enum_v<T>)
        return QVariant(int(value));
    else
        return QVariant::fromValue(value);
}

// A stored value read as the entry's type: numbers of any kind convert, enums keep any
// stored number (switches keep a default branch), a colour that cannot be read is black.
template <typename T>
T typedValue(const QVariant &stored);
template <>
QColor typedValue<QColor>(const QVariant &stored);
template <typename T>
T typedValue(const QVariant &stored)
{
    if constexpr (std::is_enum_v<T>)
        return static_cast<T>(stored.toInt());
    else if constexpr (std::is_same_v<T, int>)
        return stored.toInt();
    else if constexpr (std::is_same_v<T, qlonglong>)
        return stored.toLongLong();
    else if constexpr (std::is_same_v<T, bool>)
        return stored.toBool();
    else if constexpr (std::is_same_v<T, float>)
        return stored.toFloat();
    else if constexpr (std::is_same_v<T, double>)
        return stored.toDouble();
    else if constexpr (std::is_same_v<T, QString>)
        return stored.toString();
    else if constexpr (std::is_same_v<T, QDateTime>)
        return stored.toDateTime();
    else if constexpr (std::is_same_v<T, QByteArray>)
        return stored.toByteArray();
    else if constexpr (std::is_same_v<T, QVariantList>)
        return stored.toList();
    else
        return stored.toMap();
}

// The typed entries, one namespace a dictionary: schema::document::rowCount is a
// Setting<int> of the "Document" area.
namespace document {
#define SETTING(name, Type, ...) inline constexpr Setting<Type> name{Area::Document, &keys::document::name};
#include "model/SchemaDocument.inc"
#undef SETTING
} // namespace document

namespace pictures {
#define SETTING(name, Type, ...) inline constexpr Setting<Type> name{Area::Pictures, &keys::pictures::name};
#include "model/SchemaPictures.inc"
#undef SETTING
} // namespace pictures

namespace captions {
#define SETTING(name, Type, ...) inline constexpr Setting<Type> name{Area::Captions, &keys::captions::name};
#include "model/SchemaCaptions.inc"
#undef SETTING
} // namespace captions

namespace preferences {
#define SETTING(name, Type, ...) inline constexpr Setting<Type> name{Area::Preferences, &keys::preferences::name};
#include "model/SchemaPreferences.inc"
#undef SETTING
} // namespace preferences

namespace output {
#define SETTING(name, Type, ...) inline constexpr Setting<Type> name{Area::Output, &keys::output::name};
#include "model/SchemaOutput.inc"
#undef SETTING
} // namespace output

namespace fileNaming {
#define SETTING(name, Type, ...) inline constexpr Setting<Type> name{Area::FileNamingSlot, &keys::fileNaming::name};
#include "model/SchemaFileNamingSlot.inc"
#undef SETTING
} // namespace fileNaming

namespace pageInfo {
#define SETTING(name, Type, ...) inline constexpr Setting<Type> name{Area::PageInfo, &keys::pageInfo::name};
#include "model/SchemaPageInfo.inc"
#undef SETTING
#define SETTING(name, Type, ...) inline constexpr Setting<Type> name{Area::Page, &keys::pageInfo::name};
#include "model/SchemaPage.inc"
#undef SETTING
} // namespace pageInfo

namespace pageItem {
#define SETTING(name, Type, ...) inline constexpr Setting<Type> name{Area::PageItem, &keys::pageItem::name};
#include "model/SchemaPageItem.inc"
#undef SETTING
} // namespace pageItem

namespace fileList {
#define SETTING(name, Type, ...) inline constexpr Setting<Type> name{Area::FileListEntry, &keys::fileList::name};
#include "model/SchemaFileListEntry.inc"
#undef SETTING
} // namespace fileList

} // namespace vellora::model::schema
