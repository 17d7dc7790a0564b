/*
 * Tests the kinds of stored values and reads nested dictionaries in place. valueIn and valueAt
 * both rest on constMapIn, which yields a pointer into the value instead of a copy.
 */
#include "model/VariantAccess.h"

namespace vellora::model {

bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant &value)
{
    if (isInteger(value))
        return true;
    switch (value.typeId()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool isNumberOrBool(const QVariant &value)
{
    return value.typeId() == QMetaType::Bool || isNumber(value);
}

const QVariantMap *constMapIn(const QVariant &value)
{
    // The pointer belongs to the value and must not outlive it or a change to it.
    return value.typeId() == QMetaType::QVariantMap ? static_cast<const QVariantMap *>(value.constData()) : nullptr;
}

QVariantMap *mapIn(QVariant &value)
{
    // data() detaches a shared value first, so a change made here does not show in other copies.
    return value.typeId() == QMetaType::QVariantMap ? static_cast<QVariantMap *>(value.data()) : nullptr;
}

QVariant valueIn(const QVariant &map, const QString &key)
{
    if (const QVariantMap *in = constMapIn(map))
        return in->value(key);
    // Covers values that only convert to a map; those that cannot give an empty map and so an
    // invalid result.
    return map.toMap().value(key);
}

QVariant valueAt(const QVariantMap &map, std::initializer_list<QString> keys)
{
    QVariantMap level = map;
    qsizetype remaining = qsizetype(keys.size());
    for (const QString &key : keys) {
        const auto it = level.constFind(key);
        if (it == level.cend())
            return {};
        // Checked before the map test, since the last key's value may be of any kind.
        if (--remaining == 0)
            return it.value();
        const QVariantMap *next = constMapIn(it.value());
        if (!next)
            return {};
        // Shared, not copied; taken before the outer level is let go.
        QVariantMap inner = *next;
        level = std::move(inner);
    }
    // Reached only when no keys were given.
    return {};
}

} // namespace vellora::model
