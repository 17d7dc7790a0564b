#pragma once

#include "platform/ImageProperties.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace vellora::platform {

// What the metadata of a file can tell when the pixel reader cannot open it
// (raw camera files, for instance).
struct ExivFallbacks
{
    std::optional<qint64> pixelWidth;
    std::optional<qint64> pixelHeight;
    std::optional<double> dpiWidth;
    std::optional<double> dpiHeight;
    QByteArray iccProfile;
};

// Fills the Exif, TIFF, IPTC, GPS and raw groups and the orientation of props
// from the file's Exif, IPTC and XMP metadata. Returns false when the file is
// not a format the metadata library knows or cannot be read; never throws.
bool readExivMetadata(const QString &path, ImageProperties &props, ExivFallbacks &fallbacks);

} // namespace vellora::platform
