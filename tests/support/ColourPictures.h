#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <vector>

namespace vellora::testing {

// Colour profiles made in the test, so that no test depends on a profile file some
// package may or may not install.
QByteArray adobeRgbProfile();
QByteArray displayP3Profile();
QByteArray proPhotoProfile();
QByteArray srgbProfile();
// Grey with a linear tone curve: mid grey reads far lighter than as sRGB.
QByteArray linearGreyProfile();
// A CMYK printer profile of a simple ink model, with only a perceptual table: its
// colours differ widely from those of libvips' default CMYK profile.
QByteArray simpleCmykProfile();
// An RGB profile whose tag table points beyond its end.
QByteArray damagedProfile();

// Device values (0-255: 1 grey, 3 RGB or 4 CMYK) converted to sRGB by the colour
// library, as pictures with the profile should draw: relative colorimetric with
// black-point compensation, or perceptual where the profile has no colorimetric table.
QColor srgbThroughProfile(const QByteArray &profile, const std::vector<int> &values);
// CMYK values as libvips draws an untagged CMYK picture (its default CMYK profile).
QColor srgbThroughDefaultCmyk(const std::vector<int> &values);

// A picture of one colour whose file embeds a profile.
struct ColourPicture
{
    const char *what;
    const char *fileName; // the extension gives the format
    std::vector<int> values;
    QByteArray profile; // embedded byte for byte, valid or not; empty: none
    QColor expected;    // as it should draw, in sRGB
    bool warns;         // drawn without its profile, and says why
    bool sixteenBit = false;
};

// The pictures every drawing level is checked with: tagged Adobe RGB, Display P3,
// ProPhoto (16 bits), grey with a grey profile, CMYK with its own profile, sRGB-tagged,
// a damaged profile, an RGB profile on CMYK pixels, and untagged RGB and CMYK.
std::vector<ColourPicture> colourPictures();

// Writes the picture, `size` pixels, into `folder`; false on failure.
bool writeColourPicture(const QString &folder, const ColourPicture &picture, int width = 120, int height = 90);

// True when the pixel is within `slack` of the colour in every channel.
bool sameColour(QRgb pixel, const QColor &colour, int slack = 3);

} // namespace vellora::testing
