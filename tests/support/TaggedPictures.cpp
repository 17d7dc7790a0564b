/*
 * Writes black pictures of a chosen depth, band count, resolution and colour profile, puts
 * metadata into existing files, and draws a one-page PDF. writePicture() runs a chain of libvips
 * steps, each of which yields a new image and lets go of the one before. tagPicture() rewrites a
 * file in place, so the picture has to be written first.
 */
#include "support/TaggedPictures.h"

#include <QFile>

#include <cairo-pdf.h>
#include <cairo.h>
#include <exiv2/exiv2.hpp>
#include <vips/vips.h>

namespace vellora::testing {

namespace {

// Has the signature libvips calls when it drops a blob; g_free() matches the g_memdup2() that made
// the bytes.
int freeBytes(void *bytes, void *)
{
    g_free(bytes);
    return 0;
}

} // namespace

bool writePicture(const QString &path, const PictureSpec &sample)
{
    VipsImage *black = nullptr;
    if (vips_black(&black, sample.width, sample.height, "bands", sample.bands, nullptr) != 0)
        return false;
    VipsImage *cast = nullptr;
    const VipsBandFormat format = sample.sixteenBit ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR;
    const int failed = vips_cast(black, &cast, format, nullptr);
    // The new image holds its own reference to its source, so ours can go at once, also after a
    // failure.
    g_object_unref(black);
    if (failed != 0)
        return false;

    // The band count comes first, then the file name, then the depth: four bands are CMYK in a
    // ".jpg", but sRGB with alpha in an 8-bit ".png" and RGB16 in a 16-bit one.
    VipsInterpretation interpretation = VIPS_INTERPRETATION_sRGB;
    if (sample.bands <= 2)
        interpretation = sample.sixteenBit ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W;
    else if (sample.bands == 4 && path.endsWith(QStringLiteral(".jpg")))
        interpretation = VIPS_INTERPRETATION_CMYK;
    else if (sample.sixteenBit)
        interpretation = VIPS_INTERPRETATION_RGB16;
    // 1.0 pixel per millimetre is what files without a resolution read as.
    const double ppmm = sample.dpi > 0 ? sample.dpi / 25.4 : 1.0;
    VipsImage *image = nullptr;
    const int copied = vips_copy(cast, &image, "interpretation", interpretation, "xres", ppmm, "yres", ppmm, nullptr);
    g_object_unref(cast);
    if (copied != 0)
        return false;
    if (!sample.iccProfile.isEmpty()) {
        // The image takes over these bytes and frees them itself, hence a copy and not the array's
        // own memory.
        void *bytes = g_memdup2(sample.iccProfile.constData(), gsize(sample.iccProfile.size()));
        vips_image_set_blob(image, VIPS_META_ICC_NAME, freeBytes, bytes, size_t(sample.iccProfile.size()));
    }
    const QByteArray name = QFile::encodeName(path);
    int written = -1;
    // The other formats are chosen by libvips from the file's suffix.
    if (path.endsWith(QStringLiteral(".tif")))
        written = vips_tiffsave(image, name.constData(), "resunit", VIPS_FOREIGN_TIFF_RESUNIT_INCH, nullptr);
    else
        written = vips_image_write_to_file(image, name.constData(), nullptr);
    g_object_unref(image);
    if (written != 0)
        vips_error_clear();
    return written == 0;
}

bool tagPicture(const QString &path, const std::vector<Tag> &tags)
{
    try {
        auto image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(path).constData()));
        image->readMetadata();
        for (const Tag &tag : tags) {
            if (tag.key.rfind("Exif.", 0) == 0) {
                // Needs at least one value and reads no further ones. Assignment replaces an entry
                // with the same key, whereas the IPTC branch adds a record each time.
                image->exifData()[tag.key] = tag.values.at(0);
            } else if (tag.key.rfind("Iptc.", 0) == 0) {
                const Exiv2::IptcKey key(tag.key);
                for (const std::string &text : tag.values) {
                    Exiv2::StringValue value(text);
                    image->iptcData().add(key, &value);
                }
            } else if (tag.key.rfind("Xmp.", 0) == 0) {
                Exiv2::Value::AutoPtr bag = Exiv2::Value::create(Exiv2::xmpBag);
                // Each read() appends to the bag, so all values end up in one property.
                for (const std::string &text : tag.values)
                    bag->read(text);
                image->xmpData().add(Exiv2::XmpKey(tag.key), bag.get());
            }
        }
        // The file is untouched until here: a tag that exiv2 refuses earlier leaves it as it was.
        image->writeMetadata();
        return true;
    } catch (const Exiv2::AnyError &) {
        return false;
    }
}

bool writePdf(const QString &path, double widthPoints, double heightPoints)
{
    cairo_surface_t *surface = cairo_pdf_surface_create(QFile::encodeName(path).constData(), widthPoints, heightPoints);
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
    // On a page of 200 by 100 points this covers x 10 to 110 and y 10 to 60, from the top-left
    // corner.
    cairo_rectangle(cr, 10, 10, widthPoints / 2, heightPoints / 2);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace vellora::testing
