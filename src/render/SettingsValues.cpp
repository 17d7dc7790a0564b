#include "render/SettingsValues.h"

#include "platform/ColorArchive.h"

namespace vellora::render {

std::optional<QColor> storedColorValue(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::QColor) {
        const QColor color = stored.value<QColor>();
        return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
    }
    if (stored.typeId() == QMetaType::QByteArray)
        return platform::colorFromArchivedData(stored.toByteArray());
    return std::nullopt;
}

} // namespace vellora::render
