/*
 * Writes small pictures and a PDF into a temporary directory, reads them back through
 * readImageProperties and compares every expected field. Most tests follow one path: writePicture
 * creates the file, tagPicture adds metadata to it, and the reader is then given only the path.
 * The expected values come from the numbers and texts that were written, so a failure points to
 * the writing helpers or to the reader. Values a file does not state must come back as empty
 * optionals or empty strings, and a file that cannot be read must leave nothing half filled.
 */
#include "platform/ImageProperties.h"

#include "support/TaggedPictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using vellora::platform::ImageProperties;
using vellora::platform::readImageProperties;
using vellora::testing::PictureSpec;
using vellora::testing::Tag;
using vellora::testing::tagPicture;
using vellora::testing::writePdf;
using vellora::testing::writePicture;

namespace {

// A minimal ICC profile whose only tag is a version 2 description.
QByteArray iccProfileNamed(const QByteArray &name)
{
    // ICC profiles store their numbers with the most significant byte first, whatever the
    // machine's own order.
    auto be32 = [](quint32 v) {
        QByteArray bytes(4, 0);
        qToBigEndian(v, bytes.data());
        return bytes;
    };
    // The 128 bytes are the fixed profile header. Only the device class, colour space, connection
    // space and signature are filled in here; the size follows at the end, and the other fields
    // stay zero.
    QByteArray profile(128, 0);
    profile.replace(12, 4, "mntr");
    profile.replace(16, 4, "RGB ");
    profile.replace(20, 4, "XYZ ");
    profile.replace(36, 4, "acsp");
    // The count includes the terminating zero, hence the + 1. The first of the zeros added after
    // the name is that terminator; the other 78 are the empty Unicode and script parts a version 2
    // description still has to carry.
    const QByteArray tag =
        QByteArray("desc") + be32(0) + be32(quint32(name.size() + 1)) + name + QByteArray(1 + 8 + 70, 0);
    // The tag's data starts at 144: 128 bytes of header, 4 for the tag count and 12 for the single
    // table entry of name, offset and size.
    profile += be32(1) + QByteArray("desc") + be32(144) + be32(quint32(tag.size())) + tag;
    // The size goes in last because it covers the whole profile. For "Test RGB Profile", 16
    // characters, the tag takes 12 + 16 + 79 = 107 bytes and the profile 144 + 107 = 251.
    profile.replace(0, 4, be32(quint32(profile.size())));
    return profile;
}

// Each entry pairs a metadata key with its values. Several list items, as for keywords and
// bylines, are separate values of a repeated field, while "400 800" is one value holding two
// numbers. The checks in ReadsTheTagsOfAJpegBack repeat these numbers and texts, so both must
// change together.
const std::vector<Tag> cameraTags = {
    {"Exif.Image.Make", {"Canon"}},
    {"Exif.Image.Model", {"Canon EOS R5"}},
    {"Exif.Image.Software", {"Firmware 1.8.1"}},
    {"Exif.Image.Orientation", {"6"}},
    {"Exif.Photo.LensMake", {"Sigma"}},
    {"Exif.Photo.LensModel", {"35mm F1.4 DG DN"}},
    {"Exif.Photo.ExposureTime", {"1/250"}},
    {"Exif.Photo.FNumber", {"28/10"}},
    {"Exif.Photo.ApertureValue", {"297/100"}},
    {"Exif.Photo.BrightnessValue", {"-123/100"}},
    {"Exif.Photo.ISOSpeedRatings", {"400 800"}},
    {"Exif.Photo.FocalLength", {"35/1"}},
    {"Exif.Photo.WhiteBalance", {"1"}},
    {"Exif.Photo.DateTimeOriginal", {"2023:07:14 18:30:05"}},
    {"Exif.GPSInfo.GPSLatitudeRef", {"N"}},
    {"Exif.GPSInfo.GPSLatitude", {"48/1 51/1 30/1"}},
    {"Exif.GPSInfo.GPSLongitudeRef", {"E"}},
    {"Exif.GPSInfo.GPSLongitude", {"2/1 17/1 40/1"}},
    {"Iptc.Application2.Keywords", {"Paris", "tower", "Été"}},
    {"Iptc.Application2.Caption", {"The tower at dusk"}},
    {"Iptc.Application2.Byline", {"Ada Lovelace", "Second Author"}},
    {"Iptc.Application2.City", {"Paris"}},
    {"Iptc.Application2.ProvinceState", {"Île-de-France"}},
    {"Iptc.Application2.CountryName", {"France"}},
    {"Iptc.Application2.Copyright", {"(c) 2023 Ada"}},
    {"Iptc.Application2.Headline", {"Evening"}},
    {"Iptc.Application2.SpecialInstructions", {"No crop"}},
    {"Iptc.Application2.ObjectName", {"Tower"}},
};

// The defaults give an 8-bit picture in three bands. Leaving dpi at 0 states no density, which
// ColourModelsAndDepths takes as nothing to check.
PictureSpec sample(int width, int height, int bands = 3, bool sixteenBit = false, double dpi = 0)
{
    PictureSpec s;
    s.width = width;
    s.height = height;
    s.bands = bands;
    s.sixteenBit = sixteenBit;
    s.dpi = dpi;
    return s;
}

class ImagePropertiesTest : public ::testing::Test
{
protected:
    // Only builds the path; nothing is created, so a test can also ask for a file that does not
    // exist.
    QString file(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

} // namespace

// One picture carries every kind of tag at once, so a field filled from a neighbouring tag shows
// up as a wrong value.
TEST_F(ImagePropertiesTest, ReadsTheTagsOfAJpegBack)
{
    const QString path = file(QStringLiteral("tagged.jpg"));
    PictureSpec tagged = sample(64, 48, 3, false, 300);
    tagged.iccProfile = iccProfileNamed("Test RGB Profile");
    ASSERT_TRUE(writePicture(path, tagged));
    ASSERT_TRUE(tagPicture(path, cameraTags));

    const ImageProperties p = readImageProperties(path);
    // Fatal, because with an unreadable file each check below would fail for the same reason.
    ASSERT_TRUE(p.readable);
    EXPECT_FALSE(p.isPdf);
    EXPECT_EQ(p.pixelWidth, 64);
    EXPECT_EQ(p.pixelHeight, 48);
    // Both optionals must hold a value before they are dereferenced below, so this check has to be
    // fatal.
    ASSERT_TRUE(p.dpiWidth && p.dpiHeight);
    // The tolerance leaves room for rounding when the density is converted between units.
    EXPECT_NEAR(*p.dpiWidth, 300, 0.01);
    EXPECT_NEAR(*p.dpiHeight, 300, 0.01);
    EXPECT_EQ(p.orientation, 6);
    EXPECT_EQ(p.colorModel, QStringLiteral("RGB"));
    EXPECT_EQ(p.depth, 8);
    EXPECT_EQ(p.profileName, QStringLiteral("Test RGB Profile"));

    EXPECT_EQ(p.tiff.make, QStringLiteral("Canon"));
    EXPECT_EQ(p.tiff.model, QStringLiteral("Canon EOS R5"));
    EXPECT_EQ(p.tiff.software, QStringLiteral("Firmware 1.8.1"));
    EXPECT_EQ(p.exif.lensMake, QStringLiteral("Sigma"));
    EXPECT_EQ(p.exif.lensModel, QStringLiteral("35mm F1.4 DG DN"));
    // The fractions are divided out: 1/250 gives 0.004 and 28/10 gives 2.8. Falling back to 0
    // turns a missing value into an ordinary mismatch instead of an access to an empty optional.
    EXPECT_DOUBLE_EQ(p.exif.exposureTime.value_or(0), 0.004);
    EXPECT_DOUBLE_EQ(p.exif.fNumber.value_or(0), 2.8);
    EXPECT_DOUBLE_EQ(p.exif.apertureValue.value_or(0), 2.97);
    EXPECT_DOUBLE_EQ(p.exif.brightnessValue.value_or(0), -1.23);
    EXPECT_EQ(p.exif.isoSpeedRatings, QList<qint64>({400, 800}));
    EXPECT_DOUBLE_EQ(p.exif.focalLength.value_or(0), 35);
    EXPECT_EQ(p.exif.whiteBalance, 1);
    EXPECT_EQ(p.exif.dateTimeOriginal, QStringLiteral("2023:07:14 18:30:05"));

    // Degrees, minutes and seconds become one number: 48 + 51/60 + 30/3600 is about 48.8583. The
    // sign stays positive for N and E.
    EXPECT_DOUBLE_EQ(p.gps.latitude.value_or(0), 48 + 51 / 60.0 + 30 / 3600.0);
    EXPECT_DOUBLE_EQ(p.gps.longitude.value_or(0), 2 + 17 / 60.0 + 40 / 3600.0);
    EXPECT_EQ(p.gps.latitudeRef, QStringLiteral("N"));
    EXPECT_EQ(p.gps.longitudeRef, QStringLiteral("E"));

    EXPECT_EQ(p.iptc.keywords, QStringList({QStringLiteral("Paris"), QStringLiteral("tower"), QStringLiteral("Été")}));
    EXPECT_EQ(p.iptc.byline, QStringList({QStringLiteral("Ada Lovelace"), QStringLiteral("Second Author")}));
    EXPECT_EQ(p.iptc.captionAbstract, QStringLiteral("The tower at dusk"));
    EXPECT_EQ(p.iptc.city, QStringLiteral("Paris"));
    EXPECT_EQ(p.iptc.provinceState, QStringLiteral("Île-de-France"));
    EXPECT_EQ(p.iptc.countryPrimaryLocationName, QStringLiteral("France"));
    EXPECT_EQ(p.iptc.copyrightNotice, QStringLiteral("(c) 2023 Ada"));
    EXPECT_EQ(p.iptc.headline, QStringLiteral("Evening"));
    EXPECT_EQ(p.iptc.specialInstructions, QStringLiteral("No crop"));
    EXPECT_EQ(p.iptc.objectName, QStringLiteral("Tower"));
}

// The stored degrees are unsigned and the reference letter alone tells the hemisphere, so S and W
// must turn the result negative: 33° 52' 4" S is about -33.8678. The longitude puts its fraction
// into the degrees, 7053/100 with zero minutes and seconds, and must give -70.53.
TEST_F(ImagePropertiesTest, SouthernAndWesternPositionsAreNegative)
{
    const QString path = file(QStringLiteral("south.jpg"));
    ASSERT_TRUE(writePicture(path));
    ASSERT_TRUE(tagPicture(path, {{"Exif.GPSInfo.GPSLatitudeRef", {"S"}},
                                  {"Exif.GPSInfo.GPSLatitude", {"33/1 52/1 4/1"}},
                                  {"Exif.GPSInfo.GPSLongitudeRef", {"W"}},
                                  {"Exif.GPSInfo.GPSLongitude", {"7053/100 0/1 0/1"}}}));
    const ImageProperties p = readImageProperties(path);
    EXPECT_DOUBLE_EQ(p.gps.latitude.value_or(0), -(33 + 52 / 60.0 + 4 / 3600.0));
    EXPECT_DOUBLE_EQ(p.gps.longitude.value_or(0), -70.53);
    EXPECT_EQ(p.gps.latitudeRef, QStringLiteral("S"));
    EXPECT_EQ(p.gps.longitudeRef, QStringLiteral("W"));
}

// XMP subjects fill the IPTC keyword list only when the picture has no IPTC keywords; the two
// lists are not merged.
TEST_F(ImagePropertiesTest, KeywordsKeptOnlyInXmpCount)
{
    const QString xmpOnly = file(QStringLiteral("xmp.jpg"));
    ASSERT_TRUE(writePicture(xmpOnly));
    ASSERT_TRUE(tagPicture(xmpOnly, {{"Xmp.dc.subject", {"harbour", "boats"}}}));
    EXPECT_EQ(readImageProperties(xmpOnly).iptc.keywords,
              QStringList({QStringLiteral("harbour"), QStringLiteral("boats")}));

    // Where both exist, the IPTC keywords are the ones shown.
    const QString both = file(QStringLiteral("both.jpg"));
    ASSERT_TRUE(writePicture(both));
    ASSERT_TRUE(tagPicture(both, {{"Xmp.dc.subject", {"harbour"}}, {"Iptc.Application2.Keywords", {"quay"}}}));
    EXPECT_EQ(readImageProperties(both).iptc.keywords, QStringList({QStringLiteral("quay")}));
}

// Absence has to stay visible: no density, orientation, exposure or position may come back as a
// number such as 0, since 0 would pass for a real value.
TEST_F(ImagePropertiesTest, PictureWithoutMetadataHasOnlyItsSize)
{
    const QString path = file(QStringLiteral("plain.png"));
    ASSERT_TRUE(writePicture(path, sample(30, 20)));
    const ImageProperties p = readImageProperties(path);
    ASSERT_TRUE(p.readable);
    EXPECT_EQ(p.pixelWidth, 30);
    EXPECT_EQ(p.pixelHeight, 20);
    EXPECT_FALSE(p.dpiWidth);
    EXPECT_FALSE(p.dpiHeight);
    EXPECT_FALSE(p.orientation);
    EXPECT_TRUE(p.profileName.isEmpty());
    EXPECT_TRUE(p.tiff.make.isEmpty());
    EXPECT_FALSE(p.exif.exposureTime);
    EXPECT_TRUE(p.iptc.keywords.isEmpty());
    EXPECT_FALSE(p.gps.latitude);

    // A JPEG that states no density reads as one pixel per millimetre: unknown too.
    const QString jpeg = file(QStringLiteral("plain.jpg"));
    ASSERT_TRUE(writePicture(jpeg));
    EXPECT_FALSE(readImageProperties(jpeg).dpiWidth);
}

// The band count alone does not settle the model: four bands are CMYK in a JPEG, but RGB with
// transparency in a PNG, which still reports "RGB". Depth is counted per channel, so the 16-bit
// RGB picture gives 16 and not 48.
TEST_F(ImagePropertiesTest, ColourModelsAndDepths)
{
    struct Case
    {
        const char *name;
        PictureSpec sample;
        const char *model;
        int depth;
    };
    const Case cases[] = {
        {"grey.jpg", sample(8, 8, 1), "Gray", 8},
        {"cmyk.jpg", sample(8, 8, 4), "CMYK", 8},
        {"rgba.png", sample(8, 8, 4), "RGB", 8},
        {"deep.png", sample(8, 8, 3, true), "RGB", 16},
        {"grey16.tif", sample(8, 8, 1, true, 150), "Gray", 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name));
        ASSERT_TRUE(writePicture(path, c.sample));
        const ImageProperties p = readImageProperties(path);
        EXPECT_EQ(p.colorModel, QString::fromLatin1(c.model));
        EXPECT_EQ(p.depth, c.depth);
        // Only the TIFF row states a density, 150; the other rows leave it at 0 and are not
        // checked for one.
        if (c.sample.dpi > 0) {
            EXPECT_NEAR(p.dpiWidth.value_or(0), c.sample.dpi, 0.01);
        }
    }
}

// The page size given to the writer comes back as the pixel size, 200 by 100. The file counts as
// readable, yet density, colour model and camera tags stay empty.
TEST_F(ImagePropertiesTest, PdfGivesItsFirstPageSizeAndNoMetadata)
{
    const QString path = file(QStringLiteral("page.pdf"));
    ASSERT_TRUE(writePdf(path, 200, 100));
    const ImageProperties p = readImageProperties(path);
    ASSERT_TRUE(p.readable);
    EXPECT_TRUE(p.isPdf);
    EXPECT_EQ(p.pixelWidth, 200);
    EXPECT_EQ(p.pixelHeight, 100);
    EXPECT_FALSE(p.dpiWidth);
    EXPECT_TRUE(p.colorModel.isEmpty());
    EXPECT_TRUE(p.tiff.make.isEmpty());
}

// Every kind of failure must give the same result, an object with nothing set, so that callers
// need to test only one flag.
TEST_F(ImagePropertiesTest, UnreadableFilesGiveEmptyProperties)
{
    const QString garbage = file(QStringLiteral("garbage.jpg"));
    QFile out(garbage);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(4096, '\x5a'));
    // Closing writes out the buffered bytes; without it the reader could meet a shorter file than
    // intended.
    out.close();

    // A JPEG cut short after its header, and a PDF whose body is missing.
    const QString whole = file(QStringLiteral("whole.jpg"));
    ASSERT_TRUE(writePicture(whole));
    QFile wholeFile(whole);
    ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
    const QString cut = file(QStringLiteral("cut.jpg"));
    QFile cutFile(cut);
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
    // The first 20 bytes of a real JPEG keep its opening, so the file looks right at first and
    // fails only further in.
    cutFile.write(wholeFile.read(20));
    cutFile.close();
    const QString brokenPdf = file(QStringLiteral("broken.pdf"));
    QFile pdf(brokenPdf);
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.7\n1 0 obj << /Type /Catalog >>\n");
    pdf.close();
    const QString empty = file(QStringLiteral("empty.jpg"));
    QFile emptyFile(empty);
    ASSERT_TRUE(emptyFile.open(QIODevice::WriteOnly));
    emptyFile.close();

    // Besides the damaged files this passes a missing file, a directory, an empty path and a
    // single dash, none of which names a readable picture.
    for (const QString &path : {garbage, cut, brokenPdf, empty, file(QStringLiteral("missing.jpg")), m_dir.path(),
                                QString(), QStringLiteral("-")}) {
        SCOPED_TRACE(path.toStdString());
        const ImageProperties p = readImageProperties(path);
        EXPECT_FALSE(p.readable);
        // Even the broken PDF, which starts with a valid PDF header, must not be reported as one.
        EXPECT_FALSE(p.isPdf);
        EXPECT_FALSE(p.pixelWidth);
        EXPECT_FALSE(p.dpiWidth);
        EXPECT_TRUE(p.colorModel.isEmpty());
    }
}

TEST_F(ImagePropertiesTest, BracketsInTheNameAreNoLoadOptions)
{
    // The pixel library reads "name[options]" as a name with load options.
    const QString written = file(QStringLiteral("photo.jpg"));
    // Taken as an option, shrink=2 would halve the picture to 20 by 10 or look for photo.jpg,
    // which no longer exists after the rename. The size of 40 by 20 shows that the brackets were
    // read as part of the name.
    const QString path = file(QStringLiteral("photo.jpg[shrink=2]"));
    ASSERT_TRUE(writePicture(written, sample(40, 20)));
    ASSERT_TRUE(QFile::rename(written, path));
    const ImageProperties p = readImageProperties(path);
    EXPECT_EQ(p.pixelWidth, 40);
    EXPECT_EQ(p.pixelHeight, 20);
}

// One tag holds both numbers, width first: "72 54" gives 72 and 54. The crop is reported beside
// the pixel size and does not replace it, so the width stays 80.
TEST_F(ImagePropertiesTest, RawDefaultCropSize)
{
    const QString path = file(QStringLiteral("sensor.tif"));
    ASSERT_TRUE(writePicture(path, sample(80, 60, 3, false, 240)));
    ASSERT_TRUE(tagPicture(path, {{"Exif.Image.DefaultCropSize", {"72 54"}}}));
    const ImageProperties p = readImageProperties(path);
    EXPECT_EQ(p.pixelWidth, 80);
    EXPECT_NEAR(p.dpiWidth.value_or(0), 240, 0.01);
    EXPECT_EQ(p.raw.defaultCropWidth, 72);
    EXPECT_EQ(p.raw.defaultCropHeight, 54);
}

// A lone \xFC or \xE9 cannot be valid UTF-8, so those texts are read as Latin-1, while
// "Caf\xC3\xA9" is valid UTF-8 and is kept as such. The two keywords sit in one picture, so the
// choice must be made for each text and not once per file.
TEST_F(ImagePropertiesTest, OldIptcTextsInLatin1)
{
    const QString path = file(QStringLiteral("latin1.jpg"));
    ASSERT_TRUE(writePicture(path));
    ASSERT_TRUE(tagPicture(path, {{"Iptc.Application2.City", {"Z\xFCrich"}},
                                  {"Iptc.Application2.Keywords", {"\xC9t\xE9", "Caf\xC3\xA9"}}}));
    const ImageProperties p = readImageProperties(path);
    EXPECT_EQ(p.iptc.city, QStringLiteral("Zürich"));
    EXPECT_EQ(p.iptc.keywords, QStringList({QStringLiteral("Été"), QStringLiteral("Café")}));
}
