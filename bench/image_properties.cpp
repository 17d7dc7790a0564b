// How long reading the properties of one picture takes (once per composed
// caption): JPEG pictures of a few sizes with Exif and IPTC metadata, and a PDF.
#include "platform/ImageProperties.h"
#include "platform/LibraryInit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cairo-pdf.h>
#include <exiv2/exiv2.hpp>
#include <vips/vips.h>

#include <cstdio>

namespace {

// Makes the picture in two passes: libvips saves a black three-band JPEG, then Exiv2 reopens that
// file to add the tags. False from the second pass can leave an untagged JPEG on disk.
bool writeTaggedJpeg(const QString &path, int width, int height)
{
    VipsImage *image = nullptr;
    if (vips_black(&image, width, height, "bands", 3, nullptr) != 0)
        return false;
    const int written = vips_jpegsave(image, QFile::encodeName(path).constData(), nullptr);
    // Released before the result is checked, so a failed save does not leak the image.
    g_object_unref(image);
    if (written != 0)
        return false;
    try {
        auto file = Exiv2::ImageFactory::open(std::string(QFile::encodeName(path).constData()));
        // Loads what the file already holds, because writeMetadata() writes back the whole set
        // kept in memory.
        file->readMetadata();
        file->exifData()["Exif.Image.Make"] = "Canon";
        file->exifData()["Exif.Photo.ExposureTime"] = "1/250";
        file->exifData()["Exif.GPSInfo.GPSLatitude"] = "48/1 51/1 30/1";
        Exiv2::StringValue keyword("harbour");
        // Keywords is a repeatable IPTC dataset and add() stores a copy of the value, so one
        // object yields 20 entries.
        for (int i = 0; i < 20; ++i)
            file->iptcData().add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &keyword);
        file->writeMetadata();
    } catch (const Exiv2::AnyError &) {
        return false;
    }
    return true;
}

bool writePdf(const QString &path)
{
    cairo_surface_t *surface = cairo_pdf_surface_create(QFile::encodeName(path).constData(), 595, 842);
    cairo_t *cr = cairo_create(surface);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Finishing writes out the rest of the PDF, so the status read next covers write errors too;
    // it must be read before the surface is destroyed.
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// Averages 200 reads in a row of the same file, the first included. Summing the widths uses each
// result: 200 reads of 640 give 128000, printed as 640.
void measure(const char *label, const QString &path)
{
    constexpr int rounds = 200;
    QElapsedTimer timer;
    timer.start();
    qint64 checksum = 0;
    for (int i = 0; i < rounds; ++i)
        checksum += vellora::platform::readImageProperties(path).pixelWidth.value_or(0);
    const double micros = double(timer.nsecsElapsed()) / 1000.0 / rounds;
    std::printf("%-28s %9.1f us per read (width %lld)\n", label, micros, checksum / rounds);
}

} // namespace

int main(int, char **argv)
{
    vellora::platform::initLibraries(argv[0]);
    QTemporaryDir dir;
    const struct
    {
        const char *label;
        int width, height;
    } sizes[] = {{"JPEG 640x480", 640, 480}, {"JPEG 4000x3000", 4000, 3000}, {"JPEG 8000x6000", 8000, 6000}};
    for (const auto &size : sizes) {
        const QString path = dir.filePath(QString::fromLatin1(size.label) + QStringLiteral(".jpg"));
        if (writeTaggedJpeg(path, size.width, size.height))
            measure(size.label, path);
    }
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    if (writePdf(pdf))
        measure("PDF A4", pdf);
    // Nothing creates this file, so this times the failing path; an absent width counts as 0.
    measure("missing file", dir.filePath(QStringLiteral("missing.jpg")));
    return 0;
}
