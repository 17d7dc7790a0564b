/*
 * Turns one stored setting into an RGB colour: the variant's exact type picks the way to read it,
 * and an invalid or unreadable value falls through to black.
 */
#include "render/SettingsValues.h"

#include "platform/ColorArchive.h"

namespace vellora::render {

QColor storedColorValue(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::QColor) {
        const QColor color = stored.value<QColor>();
        if (color.isValid())
            return color.toRgb();
    } else if (stored.typeId() == QMetaType::QByteArray) {
        if (const auto color = platform::colorFromArchivedData(stored.toByteArray()))
            return *color;
    }
    return QColor(Qt::black);
}

} // namespace vellora::render
