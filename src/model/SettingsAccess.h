#pragma once

#include <QColor>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace vellora::model {

// The one-value reads and writes that the controllers' getGlobal/setGlobal pairs share.
namespace access {

// How a write treats a QColor value.
enum class ColorStorage {
    Archived, // kept as archived data (the areas with colour keys)
    AsGiven,  // kept as the QColor itself
};

// The value under the key; an invalid QVariant when the key is absent.
QVariant plainValue(const QVariantMap &area, const QString &key);

// The colour archived under the key; black when nothing, something other than data,
// or unreadable data is stored there.
QColor colorValue(const QVariantMap &area, const QString &key);

// Stores the value under the key. With Archived, a colour is stored as its archive,
// and a colour that cannot be archived leaves the old value in place.
void storeValue(QVariantMap &area, const QVariant &value, const QString &key, ColorStorage colors);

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
    QVariant get(const QString &key) const
    {
        return static_cast<const Controller *>(this)->getGlobal(key);
    }
};

} // namespace vellora::model
