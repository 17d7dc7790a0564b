/*
 * Decides what may be written into a settings dictionary and in which form. storeValue passes the
 * value to storableValue, which finds the key's schema entry and checks or converts by its value
 * type and kind, then puts the result into the map. A Storable carries either a valid value or,
 * with an invalid one, the reason for the refusal. Keys without a schema entry are accepted as
 * long as a file can hold the value.
 */
#include "model/SettingsAccess.h"

#include "model/VariantAccess.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>
#include <limits>

namespace vellora::model::access {

namespace {

// Gives the free functions here a tr() with the translation context "Settings".
class Texts
{
    Q_DECLARE_TR_FUNCTIONS(Settings)
};

// An enum put into a QVariant keeps its own type id rather than that of int, so it is recognised
// by the flag of its meta type.
bool isEnumeration(const QVariant &value)
{
    return value.metaType().flags().testFlag(QMetaType::IsEnumeration);
}

// The words are set into the sentence "it holds %1, not a value of type %2", so each needs its
// article.
QString kindName(schema::ValueKind kind)
{
    switch (kind) {
    case schema::ValueKind::Int:
        return Texts::tr("a whole number");
    case schema::ValueKind::Bool:
        return Texts::tr("a yes-or-no value");
    case schema::ValueKind::Float:
    case schema::ValueKind::Double:
        return Texts::tr("a number");
    case schema::ValueKind::String:
        return Texts::tr("a text");
    case schema::ValueKind::Date:
        return Texts::tr("a date");
    case schema::ValueKind::Data:
        return Texts::tr("data");
    case schema::ValueKind::List:
        return Texts::tr("a list");
    case schema::ValueKind::Map:
        return Texts::tr("a dictionary");
    }
    return {};
}

Storable refused(const QString &key, const QString &why)
{
    return {QVariant(), Texts::tr("“%1” cannot be set: %2").arg(key, why)};
}

Storable wrongKind(const QString &key, schema::ValueKind kind, const QVariant &value)
{
    return refused(
        key,
        Texts::tr("it holds %1, not a value of type %2.").arg(kindName(kind), QString::fromLatin1(value.typeName())));
}

// Whether a document file or the user defaults can keep the value as it is; a string
// list is turned into a list on the way.
bool fileCanHold(QVariant &value, int depth = 0)
{
    // The outermost value has depth 0, so containers may nest 64 levels deep; anything deeper is
    // refused, which also bounds the recursion.
    if (depth > 64)
        return false;
    if (isNumberOrBool(value))
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDateTime:
        return true;
    case QMetaType::QStringList:
        value = QVariant(value.toList());
        return true;
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant &item : list) {
            if (!fileCanHold(item, depth + 1))
                return false;
        }
        // Items may have been converted in the copy, such as a string list inside a list, so the
        // copy is written back. On a refusal the caller's value stays as it was.
        value = QVariant(list);
        return true;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (QVariant &item : map) {
            if (!fileCanHold(item, depth + 1))
                return false;
        }
        value = QVariant(map);
        return true;
    }
    default:
        return false;
    }
}

// A number for a number setting, in the setting's own number type.
Storable storableNumber(const schema::SettingInfo &entry, const QVariant &value)
{
    const bool integer = isNumber(value) && value.typeId() != QMetaType::Float && value.typeId() != QMetaType::Double;
    if (!isNumberOrBool(value) && !isEnumeration(value))
        return wrongKind(entry.key, entry.kind, value);
    // Booleans and enums convert too: true becomes 1, an enum its number.
    const double number = value.toDouble();
    switch (entry.kind) {
    case schema::ValueKind::Float:
        if (!std::isfinite(number))
            return refused(entry.key, Texts::tr("the number is not finite."));
        return {QVariant(float(number)), {}};
    case schema::ValueKind::Double:
        if (!std::isfinite(number))
            return refused(entry.key, Texts::tr("the number is not finite."));
        return {QVariant(number), {}};
    case schema::ValueKind::Bool:
        if (value.typeId() == QMetaType::Bool)
            return {value, {}};
        // A fraction is no yes-or-no value: 0.5 is refused, while 2.0 becomes true and 0.0 false.
        // NaN is refused as well, since it differs from itself.
        if (!integer && number != std::trunc(number))
            return wrongKind(entry.key, entry.kind, value);
        return {QVariant(number != 0), {}};
    default: {
        // Whole numbers only, within the stored type.
        if (!std::isfinite(number) || number != std::trunc(number))
            return refused(entry.key, Texts::tr("it holds a whole number, not %1.").arg(value.toString()));
        // int and qlonglong settings share the kind Int, so only the type of the default tells
        // them apart. The 64-bit ones skip the int range check below.
        if (entry.defaultValue.typeId() == QMetaType::LongLong)
            return {QVariant(value.toLongLong()), {}};
        const qlonglong whole = value.toLongLong();
        // For an int setting 3.0 is stored as 3 and 3.5 was refused above; 2147483648 is one past
        // the largest int and is refused here instead of wrapping round.
        if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
            return refused(entry.key, Texts::tr("%1 is out of range.").arg(whole));
        return {QVariant(int(whole)), {}};
    }
    }
}

} // namespace

QVariant plainValue(const QVariantMap &area, const QString &key)
{
    return area.value(key);
}

QColor colorValue(const QVariantMap &area, const QString &key)
{
    return schema::typedValue<QColor>(area.value(key));
}

Storable storableValue(schema::Area area, const QString &key, const QVariant &value)
{
    // An invalid value marks a refusal in a Storable, so it can never count as something to store.
    if (!value.isValid())
        return refused(key, Texts::tr("no value was given."));
    const schema::SettingInfo *entry = schema::find(area, key);
    if (!entry) {
        // fileCanHold may change its argument, so it works on a copy, and the message can still
        // name the type that was passed in.
        QVariant held = value;
        if (!fileCanHold(held))
            return refused(key, Texts::tr("a value of type %1 cannot be kept in a document.")
                                    .arg(QString::fromLatin1(value.typeName())));
        return {held, {}};
    }

    if (entry->type == schema::ValueType::Colour) {
        // Bytes are taken as a finished archive and kept without decoding; colorValue gives black
        // for bytes that cannot be read as a colour.
        if (value.typeId() == QMetaType::QByteArray)
            return {value, {}};
        if (value.typeId() != QMetaType::QColor)
            return refused(
                key,
                Texts::tr("it holds a colour, not a value of type %1.").arg(QString::fromLatin1(value.typeName())));
        const QVariant archived = schema::storedForm(value.value<QColor>());
        if (!archived.isValid())
            return refused(key, Texts::tr("the colour cannot be archived."));
        return {archived, {}};
    }

    switch (entry->kind) {
    case schema::ValueKind::Int:
    case schema::ValueKind::Bool:
    case schema::ValueKind::Float:
    case schema::ValueKind::Double:
        return storableNumber(*entry, value);
    case schema::ValueKind::List: {
        QVariant held = value;
        // A string list is let through because fileCanHold turns it into the QVariantList the
        // schema asks for. The type test comes first, as fileCanHold alone would also accept a
        // number or a text.
        if ((held.typeId() != QMetaType::QVariantList && held.typeId() != QMetaType::QStringList) || !fileCanHold(held))
            return wrongKind(key, entry->kind, value);
        return {held, {}};
    }
    case schema::ValueKind::Map: {
        QVariant held = value;
        if (held.typeId() != QMetaType::QVariantMap || !fileCanHold(held))
            return wrongKind(key, entry->kind, value);
        return {held, {}};
    }
    default:
        // Texts, dates and data are not converted: a number given for a text setting is refused.
        if (!schema::holdsKind(value, entry->kind, false))
            return wrongKind(key, entry->kind, value);
        return {value, {}};
    }
}

SetResult storeValue(QVariantMap &map, schema::Area area, const QString &key, const QVariant &value)
{
    // The check runs before the map is touched, so a refused value leaves the old one in place.
    Storable storable = storableValue(area, key, value);
    if (!storable.value.isValid())
        return {SetResult::Status::Refused, storable.refusal};
    auto it = map.find(key);
    // QVariant compares numbers across types, so an int 1 equals a double 1.0. The type ids are
    // compared too, so that a value stored in another number type is replaced and reported as
    // changed.
    if (it != map.end() && it->typeId() == storable.value.typeId() && *it == storable.value)
        return {SetResult::Status::Unchanged, {}};
    // QString and the other values are implicitly shared values: a later change to
    // the caller's copy never reaches the dictionary.
    map.insert(key, storable.value);
    return {SetResult::Status::Changed, {}};
}

} // namespace vellora::model::access
