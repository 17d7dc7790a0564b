/*
 * Builds one run-time table per dictionary from the Schema*.inc lists and answers lookups, colour
 * keys, defaults and kind checks. Each .inc file is read here with a SETTING macro that appends a
 * row, and in the header with one that declares a typed constant, so one line there feeds both. A
 * default passes through storedForm on its way into a table, so the tables hold what a file would
 * hold. The tables do not change once built, and the pointers and references handed out stay valid
 * while the program runs.
 */
#include "model/Schema.h"

#include "model/StandardColors.h"
#include "model/VariantAccess.h"
#include "platform/ColorArchive.h"
#include "platform/RectString.h"

#include <QRectF>

namespace vellora::model::schema {

template <>
QVariant storedForm<QColor>(const QColor &value)
{
    // An empty archive means failure and becomes an invalid QVariant, which callers test with
    // isValid().
    const QByteArray archived = platform::archivedDataForObject(value);
    return archived.isEmpty() ? QVariant() : QVariant(archived);
}

template <>
QColor typedValue<QColor>(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::QByteArray) {
        if (const auto color = platform::colorFromArchivedData(stored.toByteArray()))
            return *color;
    }
    // An absent key arrives as an invalid QVariant, fails the type test above and so gives black
    // as well.
    return colors::black();
}

namespace {

// The C++ type alone picks the kind and value type: an enum default of 2 is listed as Int, Enum
// and the plain int 2, a QColor default as Data, Colour and its archive bytes.
template <typename T>
SettingInfo info(const QString &key, const T &defaultValue)
{
    return {key, TypeTraits<T>::kind, TypeTraits<T>::type, storedForm<T>(defaultValue)};
}

AreaSchema documentTable()
{
    AreaSchema table;
// An entry that gives no default arguments expands to Type(), so an int starts at 0 and a QString
// empty. The macro must be undefined after each include, as the next table defines it with another
// key namespace.
#define SETTING(name, Type, ...) table.append(info<Type>(keys::document::name, Type(__VA_ARGS__)));
#include "model/SchemaDocument.inc"
#undef SETTING
    return table;
}

AreaSchema picturesTable()
{
    AreaSchema table;
#define SETTING(name, Type, ...) table.append(info<Type>(keys::pictures::name, Type(__VA_ARGS__)));
#include "model/SchemaPictures.inc"
#undef SETTING
    return table;
}

AreaSchema captionsTable()
{
    AreaSchema table;
#define SETTING(name, Type, ...) table.append(info<Type>(keys::captions::name, Type(__VA_ARGS__)));
#include "model/SchemaCaptions.inc"
#undef SETTING
    return table;
}

AreaSchema preferencesTable()
{
    AreaSchema table;
#define SETTING(name, Type, ...) table.append(info<Type>(keys::preferences::name, Type(__VA_ARGS__)));
#include "model/SchemaPreferences.inc"
#undef SETTING
    return table;
}

AreaSchema outputTable()
{
    AreaSchema table;
#define SETTING(name, Type, ...) table.append(info<Type>(keys::output::name, Type(__VA_ARGS__)));
#include "model/SchemaOutput.inc"
#undef SETTING
    return table;
}

AreaSchema fileNamingSlotTable()
{
    AreaSchema table;
#define SETTING(name, Type, ...) table.append(info<Type>(keys::fileNaming::name, Type(__VA_ARGS__)));
#include "model/SchemaFileNamingSlot.inc"
#undef SETTING
    return table;
}

AreaSchema pageInfoTable()
{
    AreaSchema table;
#define SETTING(name, Type, ...) table.append(info<Type>(keys::pageInfo::name, Type(__VA_ARGS__)));
#include "model/SchemaPageInfo.inc"
#undef SETTING
    return table;
}

// Page records take their keys from keys::pageInfo, like the table above. The header also declares
// both sets in one namespace, so a name may not occur in both .inc files.
AreaSchema pageTable()
{
    AreaSchema table;
#define SETTING(name, Type, ...) table.append(info<Type>(keys::pageInfo::name, Type(__VA_ARGS__)));
#include "model/SchemaPage.inc"
#undef SETTING
    return table;
}

AreaSchema pageItemTable()
{
    AreaSchema table;
#define SETTING(name, Type, ...) table.append(info<Type>(keys::pageItem::name, Type(__VA_ARGS__)));
#include "model/SchemaPageItem.inc"
#undef SETTING
    return table;
}

AreaSchema fileListEntryTable()
{
    AreaSchema table;
#define SETTING(name, Type, ...) table.append(info<Type>(keys::fileList::name, Type(__VA_ARGS__)));
#include "model/SchemaFileListEntry.inc"
#undef SETTING
    return table;
}

} // namespace

const AreaSchema &settingsOf(Area area)
{
    // Function-local statics: built on first use, safely from any thread.
    switch (area) {
    case Area::Document: {
        static const AreaSchema t = documentTable();
        return t;
    }
    case Area::Pictures: {
        static const AreaSchema t = picturesTable();
        return t;
    }
    case Area::Captions: {
        static const AreaSchema t = captionsTable();
        return t;
    }
    case Area::Preferences: {
        static const AreaSchema t = preferencesTable();
        return t;
    }
    case Area::Output: {
        static const AreaSchema t = outputTable();
        return t;
    }
    case Area::FileNamingSlot: {
        static const AreaSchema t = fileNamingSlotTable();
        return t;
    }
    case Area::PageInfo: {
        static const AreaSchema t = pageInfoTable();
        return t;
    }
    case Area::Page: {
        static const AreaSchema t = pageTable();
        return t;
    }
    case Area::PageItem: {
        static const AreaSchema t = pageItemTable();
        return t;
    }
    case Area::FileListEntry: {
        static const AreaSchema t = fileListEntryTable();
        return t;
    }
    }
    // Reached only by a number cast to Area that names no enumerator. The empty table makes find
    // return null and the default tables come out empty.
    static const AreaSchema none;
    return none;
}

// A linear search that returns the first match. The pointer leads into the static table, so the
// caller must not delete it.
const SettingInfo *find(Area area, const QString &key)
{
    for (const SettingInfo &entry : settingsOf(area)) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

bool isColorKey(Area area, const QString &key)
{
    const SettingInfo *entry = find(area, key);
    return entry && entry->type == ValueType::Colour;
}

QStringList colorKeys(Area area)
{
    QStringList keys;
    for (const SettingInfo &entry : settingsOf(area)) {
        if (entry.type == ValueType::Colour)
            keys.append(entry.key);
    }
    return keys;
}

// Keeps the order of the .inc file, which defaultMap loses because a QVariantMap sorts by key.
DefaultTable defaultTable(Area area)
{
    DefaultTable table;
    for (const SettingInfo &entry : settingsOf(area))
        table.append({entry.key, entry.defaultValue});
    return table;
}

QVariantMap defaultMap(Area area)
{
    QVariantMap map;
    for (const SettingInfo &entry : settingsOf(area))
        map.insert(entry.key, entry.defaultValue);
    return map;
}

bool holdsKind(const QVariant &value, ValueKind kind, bool numbersAlike)
{
    switch (kind) {
    case ValueKind::Int:
    case ValueKind::Bool:
    case ValueKind::Float:
    case ValueKind::Double:
        // The loose test does not look at which number kind was asked for: a stored int 1 passes
        // for Bool and for Double. The strict tests below tell even float from double, so a double
        // 1.5 fails for Float.
        if (numbersAlike)
            return isNumberOrBool(value);
        if (kind == ValueKind::Int)
            return isInteger(value);
        if (kind == ValueKind::Bool)
            return value.typeId() == QMetaType::Bool;
        return value.typeId() == (kind == ValueKind::Float ? QMetaType::Float : QMetaType::Double);
    case ValueKind::String:
        return value.typeId() == QMetaType::QString;
    case ValueKind::Date:
        return value.typeId() == QMetaType::QDateTime;
    case ValueKind::Data:
        return value.typeId() == QMetaType::QByteArray;
    case ValueKind::List:
        // A QStringList has a type id of its own and does not pass as a list here; it has to be
        // converted first.
        return value.typeId() == QMetaType::QVariantList;
    case ValueKind::Map:
        return value.typeId() == QMetaType::QVariantMap;
    }
    return false;
}

} // namespace vellora::model::schema
