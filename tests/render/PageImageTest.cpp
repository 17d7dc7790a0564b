#include "render/PageImage.h"
#include "render/FrameDrawing.h"
#include "render/TextBox.h"
#include "support/FileSizeLimit.h"
#include "support/RenderFixtures.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <vips/vips8>

using namespace vellora;
using render::PageImageResult;
using render::PageImageSettings;
using vellora::testing::FileSizeLimit;

namespace {

const QSizeF usLetter(612, 792);
const QSizeF a4(595.2756f, 841.8898f);

PageImageSettings settingsFor(int format, float resolution, int colorModel = 1, int quality = 2, int compression = 0)
{
    PageImageSettings s;
    s.format = model::fromInt<model::ImagesFormat>(format);
    s.resolution = resolution;
    s.colorModelType = model::fromInt<model::ImagesColorModel>(colorModel);
    s.qualityType = model::fromInt<model::ImageQuality>(quality);
    s.compressionType = model::fromInt<model::ImagesCompression>(compression);
    return s;
}

// Fills the page in one colour, corner to corner.
render::PageDrawer filledPage(const QSizeF &page, double r, double g, double b, double a = 1.0)
{
    return [=](const render::RenderContext &context) {
        cairo_t *cr = context.cr();
        cairo_set_source_rgba(cr, r, g, b, a);
        cairo_rectangle(cr, 0, 0, page.width(), page.height());
        cairo_fill(cr);
        return true;
    };
}

// Leaves the page transparent but for a black square in its top-left corner.
render::PageDrawer mostlyTransparentPage()
{
    return [](const render::RenderContext &context) {
        cairo_t *cr = context.cr();
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 0, 0, 10, 10);
        cairo_fill(cr);
        return true;
    };
}

// Draws nothing and counts its calls.
render::PageDrawer countingPage(int *calls)
{
    return [calls](const render::RenderContext &) {
        ++*calls;
        return true;
    };
}

std::vector<double> pixelAt(const QString &path, int x, int y)
{
    return vips::VImage::new_from_file(path.toUtf8().constData()).getpoint(x, y);
}

// Values of the first IFD of a little-endian TIFF file, by tag.
std::map<quint16, quint32> tiffTags(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const auto *d = reinterpret_cast<const uchar *>(bytes.constData());
    if (bytes.size() < 8 || bytes.left(4) != QByteArray("II*\0", 4))
        return {};
    const quint32 ifd = qFromLittleEndian<quint32>(d + 4);
    if (ifd + 2 > quint32(bytes.size()))
        return {};
    const quint16 count = qFromLittleEndian<quint16>(d + ifd);
    std::map<quint16, quint32> tags;
    for (quint16 i = 0; i < count && ifd + 2 + (i + 1) * 12u <= quint32(bytes.size()); ++i) {
        const uchar *e = d + ifd + 2 + i * 12;
        const quint16 type = qFromLittleEndian<quint16>(e + 2);
        tags[qFromLittleEndian<quint16>(e)] =
            type == 3 ? qFromLittleEndian<quint16>(e + 8) : qFromLittleEndian<quint32>(e + 8);
    }
    return tags;
}

class PageImageTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList folderEntries() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST(PageImagePixelSize, RoundsEachSideUpFromPointsAndResolution)
{
    struct Case
    {
        QSizeF page;
        float dpi;
        QSize expected;
    };
    const Case cases[] = {
        {usLetter, 300, {2550, 3300}},
        {usLetter, 72, {612, 792}},
        {a4, 72, {596, 842}},
        // 96/72 in single precision lies a hair above 4/3; still 8.5 × 96 pixels.
        {usLetter, 96, {816, 1056}},
        {QSizeF(100.5, 10), 72, {101, 10}},
        {QSizeF(0, 792), 300, {}},
        {usLetter, 0, {}},
        {usLetter, -72, {}},
        {usLetter, 1e6f, {}}, // beyond any drawing surface
    };
    for (const Case &c : cases)
        EXPECT_EQ(render::pageImagePixelSize(c.page, c.dpi), c.expected)
            << c.page.width() << " × " << c.page.height() << " at " << c.dpi;
}

TEST(PageImageNames, ExtensionAndJpegFactorByIndex)
{
    EXPECT_EQ(render::imageFileExtension(model::ImagesFormat::Jpeg), QStringLiteral(".jpg"));
    EXPECT_EQ(render::imageFileExtension(model::ImagesFormat::Tiff), QStringLiteral(".tiff"));
    EXPECT_EQ(render::imageFileExtension(model::ImagesFormat::Png), QStringLiteral(".png"));
    EXPECT_EQ(render::imageFileExtension(model::fromInt<model::ImagesFormat>(3)), QString());
    EXPECT_EQ(render::imageFileExtension(model::fromInt<model::ImagesFormat>(-1)), QString());

    const double factors[] = {0.0, 0.5, 0.8, 1.0, 1.0};
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(render::jpegCompressionFactor(model::fromInt<model::ImageQuality>(i)), factors[i]) << i;
}

TEST_F(PageImageTest, UsLetterAt300DpiIsAFullSizeJpegThatReads300Dpi)
{
    const QString file = path(QStringLiteral("Page 1") + render::imageFileExtension(model::ImagesFormat::Jpeg));
    ASSERT_EQ(render::renderPageImage(file, usLetter, settingsFor(0, 300), filledPage(usLetter, 0, 0, 1)),
              PageImageResult::Written);

    vips::VImage image = vips::VImage::new_from_file(file.toUtf8().constData());
    EXPECT_EQ(image.width(), 2550);
    EXPECT_EQ(image.height(), 3300);
    EXPECT_EQ(image.bands(), 3);
    EXPECT_NEAR(image.xres() * 25.4, 300.0, 0.01);
    EXPECT_NEAR(image.yres() * 25.4, 300.0, 0.01);
    EXPECT_EQ(QString::fromUtf8(image.get_string("vips-loader")), QStringLiteral("jpegload"));
}

TEST_F(PageImageTest, PageDrawnIntoItsTargetFillsEveryPixelOfARoundedUpSurface)
{
    // The export run's way: draw into the target, then write it.
    std::unique_ptr<platform::RenderTarget> target = render::createPageImageTarget(a4, settingsFor(2, 72));
    ASSERT_TRUE(target);
    ASSERT_TRUE(target->beginPage());
    render::RenderContext context;
    context.target = std::move(target);
    ASSERT_TRUE(filledPage(a4, 0, 0, 1)(context));
    target = std::move(context.target);
    target->endPage();

    const QString file = path(QStringLiteral("a4.png"));
    ASSERT_EQ(render::writePageImage(file, *target, settingsFor(2, 72)), PageImageResult::Written);
    vips::VImage image = vips::VImage::new_from_file(file.toUtf8().constData());
    EXPECT_EQ(image.width(), 596);
    EXPECT_EQ(image.height(), 842);
    EXPECT_EQ(image.bands(), 3); // opaque: no alpha band
    // The last column and row are page, not left-over transparent surface.
    EXPECT_EQ(pixelAt(file, 595, 841), (std::vector<double>{0, 0, 255}));
    EXPECT_EQ(pixelAt(file, 595, 0), (std::vector<double>{0, 0, 255}));
    EXPECT_EQ(pixelAt(file, 0, 841), (std::vector<double>{0, 0, 255}));
    EXPECT_NEAR(image.xres() * 25.4, 72.0, 0.01);

    EXPECT_FALSE(render::createPageImageTarget(QSizeF(0, 10), settingsFor(2, 72)));
}

TEST_F(PageImageTest, TiffCompressionAndResolutionUnitByIndex)
{
    // TIFF compression tag values: 1 none, 5 LZW, 32773 PackBits.
    const std::pair<int, quint32> cases[] = {{0, 1}, {1, 5}, {2, 32773}, {9, 1}};
    for (const auto &[index, tagValue] : cases) {
        const QString file = path(QStringLiteral("c%1.tiff").arg(index));
        ASSERT_EQ(render::renderPageImage(file, QSizeF(72, 72), settingsFor(1, 150, 1, 2, index),
                                          filledPage(QSizeF(72, 72), 1, 0, 0)),
                  PageImageResult::Written)
            << index;
        const auto tags = tiffTags(file);
        EXPECT_EQ(tags.count(259) ? tags.at(259) : 0, tagValue) << "compression index " << index;
        EXPECT_EQ(tags.count(296) ? tags.at(296) : 0, 2u) << "resolution unit inch";

        vips::VImage image = vips::VImage::new_from_file(file.toUtf8().constData());
        EXPECT_EQ(image.width(), 150);
        EXPECT_EQ(image.bands(), 3);
        EXPECT_NEAR(image.xres() * 25.4, 150.0, 0.01);
        EXPECT_EQ(pixelAt(file, 75, 75), (std::vector<double>{255, 0, 0}));
    }
}

TEST_F(PageImageTest, ColourModelsGiveTheirBands)
{
    struct Case
    {
        int format;
        int colorModel;
        bool transparent;
        int bands;
        VipsInterpretation interpretation;
    };
    const Case cases[] = {
        {2, 0, false, 1, VIPS_INTERPRETATION_B_W},  // gray PNG
        {2, 0, true, 2, VIPS_INTERPRETATION_B_W},   // gray PNG keeps transparency
        {2, 1, true, 4, VIPS_INTERPRETATION_sRGB},  // RGB PNG keeps transparency
        {0, 0, true, 1, VIPS_INTERPRETATION_B_W},   // gray JPEG, flattened
        {1, 2, false, 4, VIPS_INTERPRETATION_CMYK}, // CMYK TIFF
        {1, 2, true, 4, VIPS_INTERPRETATION_CMYK},  // CMYK TIFF, flattened
        {0, 2, false, 4, VIPS_INTERPRETATION_CMYK}, // CMYK JPEG
        {2, 2, false, 3, VIPS_INTERPRETATION_sRGB}, // PNG has no CMYK: RGB
        {1, 7, false, 3, VIPS_INTERPRETATION_sRGB}, // unknown model: as drawn
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString file = path(QStringLiteral("m%1%2").arg(n++).arg(
            render::imageFileExtension(model::fromInt<model::ImagesFormat>(c.format))));
        const QSizeF page(100, 50);
        const render::PageDrawer draw = c.transparent ? mostlyTransparentPage() : filledPage(page, 0.5, 0.5, 0.5);
        ASSERT_EQ(render::renderPageImage(file, page, settingsFor(c.format, 72, c.colorModel), draw),
                  PageImageResult::Written);
        vips::VImage image = vips::VImage::new_from_file(file.toUtf8().constData());
        EXPECT_EQ(image.bands(), c.bands) << file.toStdString();
        EXPECT_EQ(image.interpretation(), c.interpretation) << file.toStdString();
    }
}

TEST_F(PageImageTest, TransparencyBecomesWhiteWhereItIsFlattened)
{
    const QString jpeg = path(QStringLiteral("t.jpg"));
    ASSERT_EQ(render::renderPageImage(jpeg, QSizeF(100, 100), settingsFor(0, 72, 1, 3), mostlyTransparentPage()),
              PageImageResult::Written);
    for (double v : pixelAt(jpeg, 60, 60))
        EXPECT_GE(v, 250.0);
    for (double v : pixelAt(jpeg, 2, 2))
        EXPECT_LE(v, 5.0);

    // Half-transparent black over white is mid gray, not black.
    const QString half = path(QStringLiteral("h.jpg"));
    ASSERT_EQ(render::renderPageImage(half, QSizeF(20, 20), settingsFor(0, 72, 1, 3),
                                      filledPage(QSizeF(20, 20), 0, 0, 0, 0.5)),
              PageImageResult::Written);
    for (double v : pixelAt(half, 10, 10))
        EXPECT_NEAR(v, 128.0, 4.0);

    // CMYK: no ink where the page is transparent.
    const QString cmyk = path(QStringLiteral("t.tiff"));
    ASSERT_EQ(render::renderPageImage(cmyk, QSizeF(100, 100), settingsFor(1, 72, 2), mostlyTransparentPage()),
              PageImageResult::Written);
    for (double v : pixelAt(cmyk, 60, 60))
        EXPECT_LE(v, 2.0);
}

TEST_F(PageImageTest, KeptTransparencyIsUnpremultiplied)
{
    const QString file = path(QStringLiteral("half.png"));
    ASSERT_EQ(
        render::renderPageImage(file, QSizeF(20, 20), settingsFor(2, 72), filledPage(QSizeF(20, 20), 1, 0, 0, 0.5)),
        PageImageResult::Written);
    const std::vector<double> p = pixelAt(file, 5, 5);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0], 255.0);
    EXPECT_EQ(p[1], 0.0);
    EXPECT_NEAR(p[3], 128.0, 1.0);
}

TEST_F(PageImageTest, JpegQualityIndexOrdersFileSizes)
{
    // A noisy page, so the quality shows in the size.
    const QSizeF page(200, 200);
    auto noise = [page](const render::RenderContext &context) {
        cairo_t *cr = context.cr();
        for (int i = 0; i < 400; ++i) {
            cairo_set_source_rgb(cr, (i * 37 % 255) / 255.0, (i * 91 % 255) / 255.0, (i * 13 % 255) / 255.0);
            cairo_rectangle(cr, (i * 53) % 200, (i * 29) % 200, 7, 5);
            cairo_fill(cr);
        }
        return true;
    };
    qint64 sizes[4];
    for (int q = 0; q < 4; ++q) {
        const QString file = path(QStringLiteral("q%1.jpg").arg(q));
        ASSERT_EQ(render::renderPageImage(file, page, settingsFor(0, 72, 1, q), noise), PageImageResult::Written);
        sizes[q] = QFileInfo(file).size();
    }
    // Index 0 is the smallest file (libvips would take a quality of 0 as 75).
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], sizes[2]);
    EXPECT_LT(sizes[2], sizes[3]);
}

TEST_F(PageImageTest, FailuresWriteNothing)
{
    // An unknown format encodes nothing.
    const QString unknown =
        path(QStringLiteral("Page 1") + render::imageFileExtension(model::fromInt<model::ImagesFormat>(3)));
    QString error;
    EXPECT_EQ(render::renderPageImage(unknown, usLetter, settingsFor(3, 72), filledPage(usLetter, 1, 1, 1), &error),
              PageImageResult::Failed);
    EXPECT_FALSE(error.isEmpty());

    // A page with no pixels, a page that could not be drawn, a folder that is not there.
    EXPECT_EQ(render::renderPageImage(path(QStringLiteral("zero.png")), QSizeF(0, 0), settingsFor(2, 72),
                                      filledPage(usLetter, 1, 1, 1)),
              PageImageResult::Failed);
    EXPECT_EQ(render::renderPageImage(path(QStringLiteral("undrawn.png")), usLetter, settingsFor(2, 72),
                                      [](const render::RenderContext &) { return false; }),
              PageImageResult::Failed);
    EXPECT_EQ(render::renderPageImage(path(QStringLiteral("missing/p.png")), usLetter, settingsFor(2, 72),
                                      filledPage(usLetter, 1, 1, 1)),
              PageImageResult::Failed);
    EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(QStringLiteral(", ")).toStdString();

    // A disk that takes only part of the file: reported, and an existing file stays.
    const QString existing = path(QStringLiteral("Page 1.png"));
    {
        QFile old(existing);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    {
        FileSizeLimit limit;
        EXPECT_EQ(
            render::renderPageImage(existing, QSizeF(40, 40), settingsFor(2, 72), filledPage(QSizeF(40, 40), 1, 0, 0)),
            PageImageResult::Failed);
    }
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Page 1.png")});
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    old.close();
    QFile::remove(existing);

    // Pixels that cannot be read.
    EXPECT_EQ(render::writePageImage(path(QStringLiteral("none.png")), platform::ArgbPixels{}, settingsFor(2, 72)),
              PageImageResult::Failed);
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(PageImageTest, ReplacesAnExistingFileWhole)
{
    const QString file = path(QStringLiteral("Page 1.png"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    ASSERT_EQ(render::renderPageImage(file, QSizeF(30, 20), settingsFor(2, 72), filledPage(QSizeF(30, 20), 0, 1, 0)),
              PageImageResult::Written);
    EXPECT_EQ(vips::VImage::new_from_file(file.toUtf8().constData()).width(), 30);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Page 1.png")}); // no temporary file left behind
}

TEST_F(PageImageTest, PixelsOfAQImageEncodeLikeASurface)
{
    QImage image(4, 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0, 128, 255));
    const QString file = path(QStringLiteral("q.png"));
    ASSERT_EQ(render::writePageImage(file, platform::pixelsOfImage(image), settingsFor(2, 72)),
              PageImageResult::Written);
    EXPECT_EQ(pixelAt(file, 3, 2), (std::vector<double>{0, 128, 255}));
    EXPECT_FALSE(platform::pixelsOfImage(image.convertToFormat(QImage::Format_RGB888)).isValid());
}

TEST_F(PageImageTest, PageDrawnInBandsMatchesThePageDrawnWhole)
{
    // Pictures turned and shadowed, a turned caption and a half-opaque watermark: every
    // one crosses the borders of bands of 37 rows drawn in parts 53 pixels wide.
    const QString picture = path(QStringLiteral("picture.jpg"));
    ASSERT_TRUE(vellora::testing::writeQuadrantJpeg(picture, vellora::testing::JpegSpec{}));
    render::FrameDrawingSettings frames;
    frames.frame.fittingType = model::PictureFittingType::ScaleToFill;
    frames.decorations.shadowOn = true;
    frames.decorations.shadowBlur = 6;
    frames.decorations.shadowOffset = 4;
    frames.decorations.strokeOn = true;
    frames.decorations.strokeWidth = 1.5f;
    frames.dpi = 150;
    std::vector<render::FrameCell> cells(2);
    cells[0].filePath = picture;
    cells[0].frame = QRectF(14, 12, 90, 70);
    cells[0].angle = 7;
    cells[1].filePath = picture;
    cells[1].frame = QRectF(112, 40, 70, 90);
    cells[1].angle = -12;
    std::vector<render::FramePicture> pictures;
    for (const render::FrameCell &cell : cells) {
        pictures.push_back(render::prepareFramePicture(frames, cell));
        ASSERT_TRUE(pictures.back().hasPicture());
    }
    render::TextBoxStyle caption;
    caption.fontName = QStringLiteral("DejaVu Sans");
    caption.fontSize = 9;
    render::TextBoxStyle watermark = caption;
    watermark.fontSize = 22;
    watermark.color = QColor(200, 30, 30);
    watermark.justification = model::TextJustification::Centre;

    const QSizeF page(200, 150);
    const render::PageDrawer draw = [&](const render::RenderContext &context) {
        const render::TextBoxTarget text = render::textBoxTarget(context);
        for (size_t i = 0; i < cells.size(); ++i) {
            render::drawPictureBox(context, frames, cells[i], &pictures[i]);
            render::drawTextBox(text, cells[i].frame.translated(0, cells[i].frame.height() - 20),
                                QStringLiteral("Bands cut through this caption"), caption, cells[i].angle);
        }
        render::drawWatermarkTextBox(text, QRectF(10, 50, 180, 40), QStringLiteral("PROOF"), watermark, 25, 50);
        return true;
    };
    const render::PageImageSettings settings = settingsFor(2, 150);

    std::unique_ptr<platform::RenderTarget> whole = render::createPageImageTarget(page, settings);
    ASSERT_TRUE(whole && whole->beginPage());
    render::RenderContext context;
    context.outputType = render::OutputType::ImagePerPage;
    context.target = std::move(whole);
    ASSERT_TRUE(draw(context));
    context.target->endPage();
    ASSERT_EQ(render::writePageImage(path(QStringLiteral("whole.png")), *context.target, settings),
              PageImageResult::Written);

    const vips::VImage a = vips::VImage::new_from_file(path(QStringLiteral("whole.png")).toUtf8().constData());
    ASSERT_EQ(a.width(), 417);
    ASSERT_EQ(a.height(), 313);
    EXPECT_GT(a[3].avg(), 40.0) << "the page holds something drawn";

    // Bands of 37 rows, odd so that their borders cut glyphs and edges anywhere. A band
    // rasterises as the whole page does, but for where a turned picture's sharp edge is
    // resampled: pixman weighs its neighbours in 1/128ths, and the position rounds a hair
    // differently, so a few such pixels are two levels apart. Parts of a band (for pages
    // wider than a drawing surface) meet where cairo cuts slanted edges a little
    // differently: their antialiasing may differ, their places may not.
    struct Case
    {
        render::PageBands bands;
        double maxLevels;
        double pixelsOverOneLevel;
    };
    const double pixels = double(a.width()) * a.height();
    for (const Case &c : {Case{{37, 0}, 2, 10}, Case{{37, 53}, 32, pixels / 100}}) {
        const QString file = path(QStringLiteral("bands%1.png").arg(c.bands.columns));
        QString error;
        ASSERT_EQ(render::renderPageImage(file, page, settings, draw, &error, c.bands), PageImageResult::Written)
            << error.toStdString();
        const vips::VImage b = vips::VImage::new_from_file(file.toUtf8().constData());
        ASSERT_EQ(b.width(), a.width());
        ASSERT_EQ(b.height(), a.height());
        ASSERT_EQ(b.bands(), a.bands());
        const vips::VImage apart = (a.cast(VIPS_FORMAT_INT) - b.cast(VIPS_FORMAT_INT)).abs();
        EXPECT_LE(apart.max(), c.maxLevels) << "parts " << c.bands.columns;
        EXPECT_LE((apart > 1).bandor().avg() / 255 * pixels, c.pixelsOverOneLevel) << "parts " << c.bands.columns;
    }
}

TEST_F(PageImageTest, TransparencyInAnyBandKeepsTheAlphaBand)
{
    // Bands of 10 rows on a page of 50: the only transparent pixels lie in the last band,
    // or in none.
    const QSizeF page(40, 50);
    auto holeAt = [page](double y) {
        return [page, y](const render::RenderContext &context) {
            cairo_t *cr = context.cr();
            cairo_set_source_rgb(cr, 0, 0.5, 0);
            cairo_rectangle(cr, 0, 0, page.width(), page.height());
            cairo_fill(cr);
            if (y >= 0) {
                cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
                cairo_rectangle(cr, 10, y, 5, 3);
                cairo_fill(cr);
            }
            return true;
        };
    };
    struct Case
    {
        double holeY;
        int bands;
    };
    for (const Case c : {Case{45, 4}, Case{-1, 3}}) {
        const QString file = path(QStringLiteral("hole%1.png").arg(c.holeY));
        ASSERT_EQ(
            render::renderPageImage(file, page, settingsFor(2, 72), holeAt(c.holeY), nullptr, render::PageBands{10, 0}),
            PageImageResult::Written);
        const vips::VImage image = vips::VImage::new_from_file(file.toUtf8().constData());
        EXPECT_EQ(image.bands(), c.bands) << "hole at " << c.holeY;
        EXPECT_EQ(pixelAt(file, 5, 5).at(1), 128.0);
        if (c.bands == 4) {
            EXPECT_EQ(pixelAt(file, 12, 46).at(3), 0.0);
        }
    }
}

TEST_F(PageImageTest, SizesTheFormatOrTheDrawingCannotHoldAreRefusedBeforeDrawing)
{
    // A JPEG side ends at 65500 pixels; PNG and TIFF reach further, drawing ends at
    // kMaxPageImageSide. A line one pixel high keeps the allowed cases quick (and wider
    // than one drawing surface).
    struct Case
    {
        int format;
        QSizeF page;
        float dpi;
        bool written;
        const char *reason;
    };
    const Case cases[] = {
        {0, QSizeF(65500, 1), 72, true, ""},
        {0, QSizeF(65501, 1), 72, false, "65500"},
        {0, usLetter, 6000, false, "51000 × 66000"},
        {2, QSizeF(70000, 1), 72, true, ""},
        {1, QSizeF(14400, 14400), 99999, false, "4000000"},
        {2, QSizeF(14400, 1), 99999, false, "4000000"},
    };
    for (const Case &c : cases) {
        const QString file = path(
            QStringLiteral("wide%1").arg(render::imageFileExtension(model::fromInt<model::ImagesFormat>(c.format))));
        int calls = 0;
        QString error;
        const PageImageResult result =
            render::renderPageImage(file, c.page, settingsFor(c.format, c.dpi), countingPage(&calls), &error);
        EXPECT_EQ(result == PageImageResult::Written, c.written) << c.page.width() << " at " << c.dpi;
        if (c.written) {
            const vips::VImage image = vips::VImage::new_from_file(file.toUtf8().constData());
            EXPECT_EQ(image.width(), int(c.page.width()));
            QFile::remove(file);
        } else {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
            EXPECT_EQ(calls, 0);
        }
        EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(PageImageTest, AVeryWidePageIsDrawnInBandsOfBoundedSize)
{
    // Two bands are held while the page is written: at 900000 pixels across they are
    // 4 rows (under 16 MB) each, not the whole height, however many rows libvips' buffer
    // takes.
    // libvips' threads are fixed, since each holds rows of its own.
    const int threads = vips_concurrency_get();
    vips_concurrency_set(4);
    for (const int format : {2, 1}) {
        const QString file =
            path(QStringLiteral("wide%1").arg(render::imageFileExtension(model::fromInt<model::ImagesFormat>(format))));
        int tallest = 0;
        const auto measure = [&tallest](const render::RenderContext &context) {
            tallest = std::max(tallest, cairo_image_surface_get_height(cairo_get_target(context.cr())));
            return true;
        };
        QString error;
        EXPECT_EQ(render::renderPageImage(file, QSizeF(900000, 32), settingsFor(format, 72), measure, &error),
                  PageImageResult::Written)
            << error.toStdString();
        EXPECT_EQ(tallest, 4) << format;
        EXPECT_EQ(vips::VImage::new_from_file(file.toUtf8().constData()).width(), 900000);
    }
    vips_concurrency_set(threads);
}

namespace {

// libvips' thread count for a scope, as on a machine with that many threads.
class LibvipsThreads
{
public:
    explicit LibvipsThreads(int threads) : m_saved(vips_concurrency_get()) { vips_concurrency_set(threads); }
    ~LibvipsThreads() { vips_concurrency_set(m_saved); }

private:
    int m_saved;
};

// Whether a page is taken for writing (its first band is asked for), not refused before
// drawing; the writing ends at that band. The refusal's text in `error`.
bool takenForWriting(const QString &file, const QSizeF &page, const PageImageSettings &settings,
                     QString *error = nullptr)
{
    bool asked = false;
    const auto firstBandOnly = [&asked](const render::RenderContext &) {
        asked = true;
        return false;
    };
    render::renderPageImage(file, page, settings, firstBandOnly, error);
    return asked;
}

} // namespace

TEST_F(PageImageTest, WhichPagesAreWrittenDoesNotDependOnLibvipsThreads)
{
    // A wide page is written with fewer of libvips' threads, so a machine with many
    // writes every page that one with few does: US Letter at the highest resolutions
    // written at 8 threads before, in each format and colour model, and 99999 dpi refused.
    struct Case
    {
        int format;
        int colorModel;
        float dpi;
        bool written;
    };
    const Case cases[] = {
        {2, 1, 17270, true},  {1, 1, 17270, true},  {2, 0, 12336, true},  {1, 0, 12336, true},
        {1, 2, 15420, true},  {0, 1, 5954, true},   {0, 0, 5954, true},   {0, 2, 5954, true},
        {2, 1, 99999, false}, {1, 0, 99999, false}, {1, 2, 99999, false}, {0, 1, 5955, false},
    };
    for (const int threads : {1, 8, 64}) {
        LibvipsThreads machine(threads);
        for (const Case &c : cases) {
            const QString file =
                path(QStringLiteral("letter%1")
                         .arg(render::imageFileExtension(model::fromInt<model::ImagesFormat>(c.format))));
            EXPECT_EQ(takenForWriting(file, usLetter, settingsFor(c.format, c.dpi, c.colorModel)), c.written)
                << "format " << c.format << ", model " << c.colorModel << ", " << c.dpi << " dpi, " << threads
                << " threads";
            EXPECT_EQ(vips_concurrency_get(), threads) << "the machine's count is put back";
        }
    }
    EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(QStringLiteral(", ")).toStdString();
}

TEST_F(PageImageTest, APageJustTooWideToWriteNamesMoreThanTheBound)
{
    // The narrowest page refused: the memory it names is above the bound it names.
    for (const int format : {2, 1}) {
        const QString file =
            path(QStringLiteral("edge%1").arg(render::imageFileExtension(model::fromInt<model::ImagesFormat>(format))));
        int written = 1000, refused = 2000000; // widths in pixels of a page 20000 rows high
        while (refused - written > 1) {
            const int middle = written + (refused - written) / 2;
            (takenForWriting(file, QSizeF(middle, 20000), settingsFor(format, 72)) ? written : refused) = middle;
        }
        QString error;
        ASSERT_FALSE(takenForWriting(file, QSizeF(refused, 20000), settingsFor(format, 72), &error));
        const QRegularExpressionMatch numbers =
            QRegularExpression(QStringLiteral("take (\\d+) MB.* at most (\\d+) MB")).match(error);
        ASSERT_TRUE(numbers.hasMatch()) << error.toStdString();
        EXPECT_GT(numbers.captured(1).toInt(), numbers.captured(2).toInt()) << error.toStdString();
    }
}

TEST_F(PageImageTest, AStopRequestedWhileThePageIsWrittenEndsItWithNothingWritten)
{
    // Stop is asked for while the file is being written, between the bands the encoder
    // asks for: the page ends at once, as a failure, without another band.
    for (const int format : {2, 1, 0}) {
        const QString file =
            path(QStringLiteral("stop%1").arg(render::imageFileExtension(model::fromInt<model::ImagesFormat>(format))));
        int bands = 0;
        bool stop = false;
        const auto draw = [&](const render::RenderContext &context) {
            stop = ++bands == 3;
            return filledPage(QSizeF(400, 2000), 0.2, 0.4, 0.6)(context);
        };
        EXPECT_EQ(render::renderPageImage(file, QSizeF(400, 2000), settingsFor(format, 72), draw, nullptr,
                                          render::PageBands{16, 0}, [&stop] { return stop; }),
                  PageImageResult::Failed);
        EXPECT_EQ(bands, 3) << format;
        EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(QStringLiteral(", ")).toStdString();
    }
}
