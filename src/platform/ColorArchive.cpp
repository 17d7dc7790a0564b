#include "platform/ColorArchive.h"

// Placeholder until the keyed archive lands: the interface is fixed, the bodies are not.
namespace vellora::platform {

QByteArray archivedDataForObject(const QColor &color)
{
    if (!color.isValid())
        return {};
    return color.name(QColor::HexArgb).toLatin1();
}

std::optional<QColor> colorFromArchivedDataSecure(const QByteArray &data)
{
    QColor c(QString::fromLatin1(data));
    if (data.isEmpty() || !c.isValid())
        return std::nullopt;
    return c;
}

std::optional<QColor> colorFromArchivedData(const QByteArray &data)
{
    return colorFromArchivedDataSecure(data);
}

} // namespace vellora::platform
