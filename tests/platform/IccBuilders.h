#pragma once

// A hand-made ICC display profile for colour tests, written byte by byte so that the
// code under test does not make its own fixtures.
#include <QByteArray>
#include <QtEndian>
#include <cmath>
#include <utility>
#include <vector>

namespace vellora::testing {

inline QByteArray iccBe32(quint32 v)
{
    QByteArray bytes(4, 0);
    qToBigEndian(v, bytes.data());
    return bytes;
}

// An s15Fixed16 XYZ tag.
inline QByteArray iccXyz(double x, double y, double z)
{
    QByteArray tag = QByteArray("XYZ ") + iccBe32(0);
    for (double v : {x, y, z})
        tag += iccBe32(quint32(qint32(std::lround(v * 65536.0))));
    return tag;
}

// A version 2 RGB matrix/TRC monitor profile with sRGB's primaries (adapted to D50) and a
// pure power curve of `gamma` on every channel: the colour c in it is, in sRGB terms,
// the linear light c^gamma. With gamma 1.8 its mid grey is about 18/255 lighter than
// sRGB's.
inline QByteArray gammaRgbProfile(double gamma)
{
    const quint16 g = quint16(std::lround(gamma * 256.0)); // u8Fixed8
    QByteArray curve = QByteArray("curv") + iccBe32(0) + iccBe32(1);
    curve += char(g >> 8);
    curve += char(g & 0xff);
    curve += QByteArray(2, 0); // to a four-byte boundary
    const std::vector<std::pair<QByteArray, QByteArray>> tags = {
        {"wtpt", iccXyz(0.9642, 1.0, 0.8249)},
        {"rXYZ", iccXyz(0.436066, 0.222488, 0.013916)},
        {"gXYZ", iccXyz(0.385147, 0.716873, 0.097076)},
        {"bXYZ", iccXyz(0.143066, 0.060608, 0.714096)},
        {"rTRC", curve},
        {"gTRC", curve},
        {"bTRC", curve},
    };
    QByteArray table = iccBe32(quint32(tags.size()));
    QByteArray data;
    const quint32 dataStart = 128 + 4 + 12 * quint32(tags.size());
    for (const auto &[signature, tag] : tags) {
        table += signature + iccBe32(dataStart + quint32(data.size())) + iccBe32(quint32(tag.size()));
        data += tag;
    }
    QByteArray header(128, 0);
    header.replace(8, 4, iccBe32(0x02100000));
    header.replace(12, 4, "mntr");
    header.replace(16, 4, "RGB ");
    header.replace(20, 4, "XYZ ");
    header.replace(36, 4, "acsp");
    header.replace(68, 12, iccXyz(0.9642, 1.0, 0.8249).mid(8));
    QByteArray profile = header + table + data;
    profile.replace(0, 4, iccBe32(quint32(profile.size())));
    return profile;
}

// sRGB's encoding of linear light.
inline double srgbEncoded(double linear)
{
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

} // namespace vellora::testing
