#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <string>
#include <vector>

namespace vellora::testing {

// Pictures made in the test: plain pixels written by libvips, then tagged with exiv2.

struct PictureSpec
{
    int width = 64;
    int height = 48;
    int bands = 3;           // 1 grey, 3 RGB, 4 CMYK (JPEG) or RGBA (PNG)
    bool sixteenBit = false; // PNG and TIFF only
    double dpi = 0;          // 0: the file states no resolution
    QByteArray iccProfile;   // embedded as is when not empty
};

// Writes the picture; the format follows the file's extension (.jpg, .png, .tif).
// Returns false when the picture could not be written.
bool writePicture(const QString &path, const PictureSpec &sample = {});

// One metadata value: "Exif.*" keys take one value in exiv2's text form
// ("1/250", "48/1 51/1 30/1"); "Iptc.*" keys add one record per value; "Xmp.*"
// keys become a bag of the values.
struct Tag
{
    std::string key;
    std::vector<std::string> values;
};

// Adds the tags to the file's metadata. Returns false when exiv2 refuses.
bool tagPicture(const QString &path, const std::vector<Tag> &tags);

// A one-page PDF of the given size in points, drawn with cairo.
bool writePdf(const QString &path, double widthPoints, double heightPoints);

} // namespace vellora::testing
