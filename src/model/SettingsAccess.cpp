#include "model/SettingsAccess.h"

#include "model/StandardColors.h"
#include "platform/ColorArchive.h"

namespace vellora::model::access {

QVariant plainValue(const QVariantMap &area, const QString &key)
{
    return area.value(key);
}

QColor colorValue(const QVariantMap &area, const QString &key)
{
    const QVariant stored = area.value(key);
    if (stored.typeId() == QMetaType::QByteArray) {
        if (const auto color = platform::colorFromArchivedData(stored.toByteArray()))
            return *color;
    }
    return colors::black();
}

void storeValue(QVariantMap &area, const QVariant &value, const QString &key, ColorStorage colors)
{
    if (colors == ColorStorage::Archived && value.typeId() == QMetaType::QColor) {
        const QByteArray archived = platform::archivedDataForObject(value.value<QColor>());
        if (!archived.isEmpty())
            area.insert(key, archived);
        return;
    }
    // QString and the other values are implicitly shared values: a later change to
    // the caller's copy never reaches the area.
    area.insert(key, value);
}

} // namespace vellora::model::access
