// Pictures with embedded colour profiles decode to sRGB through them, wherever they are
// decoded; a profile that cannot serve leaves the picture as if untagged and says why.
#include "platform/PictureLoader.h"
#include "support/ColourPictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vips/vips8>

using namespace vellora::platform;
using namespace vellora::testing;

namespace {

QRgb middle(const Picture &picture)
{
    const QImage &image = picture.image();
    return image.pixel(image.width() / 2, image.height() / 2);
}

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(VELLORA_FIXTURES_DIR "/icc-profiles/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PictureColours, EveryDecodeDrawsThePictureInItsOwnColours)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const ColourPicture &c : colourPictures()) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.expected.isValid());
        ASSERT_TRUE(writeColourPicture(dir.path(), c, 240, 180));
        const QString path = dir.filePath(QLatin1String(c.fileName));

        DecodeRequest thumbnail; // as the picture list asks: shrunk on load
        thumbnail.box = QSize(60, 60);
        thumbnail.allowUpscale = false;
        thumbnail.oneThread = true;
        DecodeRequest cover; // a part kept, cropped while shrinking
        cover.box = QSize(50, 50);
        cover.fit = PictureFit::Cover;
        cover.jpegQuality = 90;
        RegionRequest region; // as a frame draws it for the export and the preview
        region.sourceRect = QRect(40, 30, 160, 120);
        region.pixels = QSize(80, 60);
        region.jpegQuality = 90;

        const Picture pictures[] = {PictureLoader::decode(path, thumbnail), PictureLoader::decode(path, cover),
                                    PictureLoader::decodeRegion(path, region).picture};
        for (const Picture &picture : pictures) {
            ASSERT_TRUE(picture.ok()) << qPrintable(picture.errorText());
            EXPECT_TRUE(sameColour(middle(picture), c.expected))
                << std::hex << middle(picture) << " for " << qPrintable(c.expected.name());
            EXPECT_EQ(picture.colourWarning().isEmpty(), !c.warns) << qPrintable(picture.colourWarning());
        }
        // The JPEG bytes the PDF embeds hold the same colours as the pixels.
        const QByteArray &jpeg = pictures[1].jpegData();
        ASSERT_FALSE(jpeg.isEmpty());
        const vips::VImage decoded = vips::VImage::new_from_buffer(jpeg.constData(), size_t(jpeg.size()), "");
        const std::vector<double> rgb = decoded.getpoint(25, 25);
        EXPECT_TRUE(sameColour(qRgb(int(rgb[0]), int(rgb[1]), int(rgb[2])), c.expected));
    }
}

TEST(PictureColours, TheFixtureCmykProfileDrawsOtherColoursThanTheDefaultOne)
{
    // Else the CMYK case above could not tell the embedded profile from the default.
    const std::vector<int> inks{0, 200, 200, 30};
    const QColor own = srgbThroughProfile(simpleCmykProfile(), inks);
    const QColor standard = srgbThroughDefaultCmyk(inks);
    EXPECT_GT(std::abs(own.red() - standard.red()) + std::abs(own.green() - standard.green())
                  + std::abs(own.blue() - standard.blue()),
              30);
}

TEST(PictureColours, TransparencyStaysThroughTheProfile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("adobe-alpha.png"));
    const QByteArray adobe = adobeRgbProfile();
    vips::VImage image =
        (vips::VImage::black(64, 48, vips::VImage::option()->set("bands", 4)) + std::vector<double>{200, 0, 0, 128})
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    image.set(VIPS_META_ICC_NAME, nullptr, const_cast<char *>(adobe.constData()), size_t(adobe.size()));
    image.write_to_file(QFile::encodeName(path).constData());

    DecodeRequest request;
    request.box = QSize(32, 24);
    const Picture picture = PictureLoader::decode(path, request);
    ASSERT_TRUE(picture.ok());
    const QRgb pixel = qUnpremultiply(middle(picture));
    EXPECT_NEAR(qAlpha(pixel), 128, 1);
    EXPECT_TRUE(sameColour(pixel | 0xff000000u, srgbThroughProfile(adobe, {200, 0, 0}), 4)) << std::hex << pixel;
}

TEST(PictureColours, ProfilesAreJudgedOnceForWhatTheyDo)
{
    // An sRGB profile, whoever made it, costs no conversion; others convert; a cut one
    // is damaged; a profile of the wrong kind is refused.
    const struct
    {
        const char *what;
        QByteArray profile;
        PictureColours colours;
        ProfileUse use;
    } cases[] = {
        {"sRGB file", fixture("srgb.icc"), PictureColours::Rgb, ProfileUse::Srgb},
        {"sRGB made here", srgbProfile(), PictureColours::Rgb, ProfileUse::Srgb},
        {"Display P3 file", fixture("display-p3.icc"), PictureColours::Rgb, ProfileUse::Convert},
        {"linear sRGB file", fixture("srgb-linear.icc"), PictureColours::Rgb, ProfileUse::Convert},
        {"cut sRGB file", fixture("srgb-truncated.icc"), PictureColours::Rgb, ProfileUse::Ignored},
        {"RGB profile on grey", adobeRgbProfile(), PictureColours::Grey, ProfileUse::Ignored},
        {"grey profile", linearGreyProfile(), PictureColours::Grey, ProfileUse::Convert},
        {"not a profile", QByteArray(300, 'x'), PictureColours::Rgb, ProfileUse::Ignored},
    };
    for (const auto &c : cases) {
        ASSERT_FALSE(c.profile.isEmpty()) << c.what;
        const ProfileVerdict verdict = profileVerdict(c.profile.constData(), size_t(c.profile.size()), c.colours);
        EXPECT_EQ(verdict.use, c.use) << c.what;
        EXPECT_EQ(verdict.problem.isEmpty(), c.use != ProfileUse::Ignored) << c.what;
    }
}
