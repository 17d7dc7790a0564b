// Pictures with embedded colour profiles export in their own colours in every output
// type and colour model, and print so; one drawn without its profile makes its file's
// row a warning row that says why.
#include "support/ColourPictures.h"
#include "support/ExportFixture.h"
#include "support/RenderFixtures.h"

#include "export/OutputExport.h"
#include "model/FileListEntry.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/OutputLogKeys.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PicturesKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/RectString.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <vips/vips8>

namespace vellora::testing {
namespace {

namespace doc = model::keys::document;
namespace out = model::keys::output;
namespace prefs = model::keys::preferences;
namespace row = model::keys::outputLog;

// The samples of a file's pixel as stored (grey, RGB or CMYK), or of a PDF page as
// poppler draws it.
std::vector<int> storedAt(const QString &path, int page, const QPointF &point)
{
    // Reads one point as a list of channel values. Points are in page units, and at 72 dpi one
    // unit is one pixel, so the same coordinates serve for a PDF page drawn here and for an image
    // exported at 72.
    std::vector<int> samples;
    if (path.endsWith(QLatin1String(".pdf"))) {
        const QRgb pixel = rasterizePdfPage(path, page, 72).pixel(point.toPoint());
        return {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    }
    try {
        // The image is left in the colour model it was written in, so a grey file gives one
        // sample, an RGB file three and a CMYK file four.
        const vips::VImage image = vips::VImage::new_from_file(QFile::encodeName(path).constData());
        for (double v : image.getpoint(int(point.x()), int(point.y())))
            samples.push_back(int(std::lround(v)));
        // An alpha band comes last in vips and is no colour, so it is dropped before the counts
        // are compared.
        if (image.has_alpha())
            samples.pop_back();
    } catch (const vips::VError &) {
        // libvips gathers its messages in a buffer, which is emptied here. A file that can't be
        // read leaves the list empty, and sameSamples() counts that as a mismatch.
        vips_error_clear();
    }
    return samples;
}

bool sameSamples(const std::vector<int> &a, const std::vector<int> &b, int slack)
{
    // Two empty lists are not a match; otherwise a run in which neither file could be read would
    // pass. Lists of different lengths, such as grey against RGB, fail too.
    if (a.size() != b.size() || a.empty())
        return false;
    // The slack holds for each channel by itself and is inclusive: with a slack of 3, 200 matches
    // 203 but not 204.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > slack)
            return false;
    return true;
}

QString text(const std::vector<int> &samples)
{
    QStringList parts;
    for (int v : samples)
        parts << QString::number(v);
    return parts.join(QLatin1Char(' '));
}

// Lays out each case as two neighbouring pages, the profiled picture and then its plain reference.
// The helpers export the document, read samples at the frame centres and compare the two pages.
class ExportColoursTest : public ExportTest
{
protected:
    // The order matters: folders before the files in them, grid and file list before the pages are
    // built from them. A fatal failure in here keeps the test body from running.
    void SetUp() override
    {
        ExportTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("out"));
        QDir(m_dir.path()).mkpath(QStringLiteral("pictures"));
        globals().getPreferencesValue().insert(prefs::destFolderPath, exportFolder());
        globals().getPreferencesValue().insert(prefs::warnBeforeReplacingFiles, false);
        globals().getPreferencesValue().insert(prefs::autoSwitchWhenFinished, false);
        // One row by one column puts a single picture on each page, so a position in the file list
        // is also a page index and the picture is always item 0, 0 of its page.
        globals().getDocumentValue().insert(doc::rowCount, 1);
        globals().getDocumentValue().insert(doc::columnCount, 1);
        globals().getCaptionsValue().insert(model::keys::captions::addCaptions, false);

        // Each picture, then an untagged sRGB picture of the colour it should show: in
        // grey and CMYK files the two must come out alike.
        const QString pictures = m_dir.filePath(QStringLiteral("pictures"));
        QVariantList list;
        for (const ColourPicture &c : m_cases) {
            ASSERT_TRUE(writeColourPicture(pictures, c)) << c.what;
            list.append(model::fileListEntry::create(QDir(pictures).filePath(QLatin1String(c.fileName))));
            // The whole original name goes into the new one, so a.jpg gets reference-a.jpg.png. It
            // is held in a variable because constData() points into its buffer while the reference
            // is written.
            const QByteArray referenceName = QByteArray("reference-") + c.fileName + ".png";
            const ColourPicture reference{"reference",
                                          referenceName.constData(),
                                          {c.expected.red(), c.expected.green(), c.expected.blue()},
                                          {},
                                          c.expected,
                                          false};
            ASSERT_TRUE(writeColourPicture(pictures, reference));
            list.append(model::fileListEntry::create(QDir(pictures).filePath(QString::fromLatin1(referenceName))));
        }
        globals().setFolderFileListValue(list);
        globals().getPicturesValue().insert(model::keys::pictures::fileListCount, int(list.size()));
        globals().pageModelFlags().autoAddPagesRequested = true;
        output().updatePageInfoArray();
        // Guards the mapping that the rest relies on: case i is on page 2 * i and its reference on
        // page 2 * i + 1.
        ASSERT_EQ(output().pageCount(), 2 * qint64(m_cases.size()));
        outputExport().setWorkingFolderPath(m_dir.filePath(QStringLiteral("work")));
        QDir().mkpath(outputExport().workingFolderPath());
    }

    QString exportFolder() const { return m_dir.filePath(QStringLiteral("out")); }
    QString exported(const QString &name) const { return QDir(exportFolder()).filePath(name); }
    // File numbers start at 1 and are padded to three digits, so page index 0 is Untitled_001.pdf;
    // callers pass the index plus one.
    static QString pageFile(int number, const QString &extension)
    {
        return QStringLiteral("Untitled_%1.%2").arg(number, 3, 10, QLatin1Char('0')).arg(extension);
    }
    QPointF frameCentre(int pageIndex)
    {
        return platform::rectFromString(
                   output().getPageItemObject(model::keys::pageItem::pictureBoxRect, pageIndex, 0, 0).toString())
            .center();
    }
    void runExport()
    {
        // The folder is emptied first, because runs reuse names: the RGB and the grey JPEG run
        // both write Untitled_001.jpg, and a leftover could pass for a new result.
        QDir(exportFolder()).removeRecursively();
        QDir().mkpath(exportFolder());
        ASSERT_TRUE(outputExport().startExportingButtonAction());
        // Ten minutes in milliseconds, so that a run that hangs ends as a failure.
        QDeadlineTimer deadline(600000);
        while (outputExport().isOutputInProgress() && !deadline.hasExpired()) {
            // The run is watched from the thread of the test, so its events have to be handled
            // here. processEvents() returns at once when none are waiting, and the short sleep
            // keeps the loop from spinning.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        ASSERT_FALSE(outputExport().isOutputInProgress());
    }
    // The log keeps earlier runs as well. Dropping what was gathered at each start row leaves the
    // file rows of the latest run.
    QList<QVariantMap> fileRows()
    {
        QList<QVariantMap> rows;
        for (const QVariant &entry : history().outputLogArray()) {
            const QVariantMap r = entry.toMap();
            const int type = r.value(row::type).toInt();
            if (type == exporting::RowStart)
                rows.clear();
            else if (type == exporting::RowFile || type == exporting::RowFileWithWarnings)
                rows << r;
        }
        return rows;
    }

    // Each picture's page shows its colour: in RGB as expected, in any model as the
    // page of its reference picture does. `fileOf` names the file of a page index.
    void expectOwnColours(const QString &what, const std::function<QString(int page)> &fileOf, bool rgb, int slack)
    {
        for (int i = 0; i < int(m_cases.size()); ++i) {
            const ColourPicture &c = m_cases[std::size_t(i)];
            const int page = 2 * i;
            const QString file = fileOf(page);
            // When both pages of a pair name the same file, it is a document with all pages and
            // the page index picks the page within it. Otherwise each file has a single page,
            // index 0.
            const bool onePdf = fileOf(page + 1) == file;
            const std::vector<int> shown = storedAt(file, onePdf ? page : 0, frameCentre(page));
            const std::vector<int> reference = storedAt(fileOf(page + 1), onePdf ? page + 1 : 0, frameCentre(page + 1));
            EXPECT_TRUE(sameSamples(shown, reference, slack))
                << qPrintable(what) << ", " << c.what << ": " << qPrintable(text(shown)) << " where the reference has "
                << qPrintable(text(reference));
            // Agreeing with the reference would not show an error that both pages share, so RGB
            // output is also held against the expected numbers. Grey and CMYK samples can't be
            // compared with an RGB triple.
            if (rgb) {
                EXPECT_TRUE(sameSamples(shown, {c.expected.red(), c.expected.green(), c.expected.blue()}, slack))
                    << qPrintable(what) << ", " << c.what << ": " << qPrintable(text(shown)) << " for "
                    << qPrintable(c.expected.name());
            }
        }
    }

    // The order of this list sets the order of pictures, pages and log rows alike.
    const std::vector<ColourPicture> m_cases = colourPictures();
    QTemporaryDir m_dir;
};

TEST_F(ExportColoursTest, PdfFilesAndThePrintShowEachPictureInItsOwnColours)
{
    globals().getOutputValue().insert(out::outputType, int(model::OutputType::SinglePdf));
    globals().getOutputValue().insert(out::pdfSingleFileName, QStringLiteral("Sheet"));
    runExport();
    expectOwnColours(
        QStringLiteral("one PDF"), [this](int) { return exported(QStringLiteral("Sheet.pdf")); }, true, 3);
    // One row for the file: a warning row that names each picture drawn without its
    // profile once, and why.
    const QList<QVariantMap> rows = fileRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(row::type).toInt(), exporting::RowFileWithWarnings);
    const QString message = rows[0].value(row::customErrorMessage).toString();
    // The closing quote is part of the search text. Without it a.jpg would also be found inside
    // reference-a.jpg.png.
    for (const ColourPicture &c : m_cases)
        EXPECT_EQ(message.count(QLatin1String(c.fileName) + QLatin1Char('\'')), c.warns ? 1 : 0)
            << c.what << ": " << qPrintable(message);
    EXPECT_TRUE(message.contains(QLatin1String("colour profile"))) << qPrintable(message);

    globals().getOutputValue().insert(out::outputType, int(model::OutputType::PdfPerPage));
    runExport();
    expectOwnColours(
        QStringLiteral("PDF per page"),
        [this](int page) { return exported(pageFile(page + 1, QStringLiteral("pdf"))); }, true, 3);
    // One row per page, in page order: the row at 2 * i belongs to the picture of case i, and only
    // it may carry the warning.
    const QList<QVariantMap> pageRows = fileRows();
    ASSERT_EQ(pageRows.size(), 2 * qsizetype(m_cases.size()));
    for (std::size_t i = 0; i < m_cases.size(); ++i)
        EXPECT_EQ(pageRows[qsizetype(2 * i)].value(row::type).toInt(),
                  m_cases[i].warns ? exporting::RowFileWithWarnings : exporting::RowFile)
            << m_cases[i].what;

    // Printing skips the button and its event loop: a snapshot of the current settings goes
    // straight to exportDocument(), and Print.pdf is read as soon as that returns. The output type
    // comes from the argument, not from the stored setting.
    exporting::ExportSnapshot run =
        exporting::ExportSnapshot::take(model::OutputType::Printing, globals(), output(), fileNaming());
    run.workingFolderPath = outputExport().workingFolderPath();
    run.documentName = QStringLiteral("Print");
    outputExport().exportDocument(run);
    const QString printed = QDir(run.workingFolderPath).filePath(QStringLiteral("Print.pdf"));
    expectOwnColours(
        QStringLiteral("print"), [&printed](int) { return printed; }, true, 3);
}

TEST_F(ExportColoursTest, ImageFilesShowEachPictureInItsOwnColoursInEveryColourModel)
{
    globals().getOutputValue().insert(out::outputType, int(model::OutputType::ImagePerPage));
    // At 72 dpi the frame centres in page units are pixel positions in the image files too.
    globals().getOutputValue().insert(out::imagesResolution, 72.0f);
    const struct
    {
        model::ImagesFormat format;
        const char *extension;
        model::ImagesColorModel colours;
    } cases[] = {
        {model::ImagesFormat::Jpeg, "jpg", model::ImagesColorModel::Rgb},
        {model::ImagesFormat::Jpeg, "jpg", model::ImagesColorModel::Gray},
        {model::ImagesFormat::Png, "png", model::ImagesColorModel::Rgb},
        {model::ImagesFormat::Png, "png", model::ImagesColorModel::Gray},
        {model::ImagesFormat::Tiff, "tiff", model::ImagesColorModel::Rgb},
        {model::ImagesFormat::Tiff, "tiff", model::ImagesColorModel::Gray},
        {model::ImagesFormat::Tiff, "tiff", model::ImagesColorModel::Cmyk},
    };
    for (const auto &c : cases) {
        globals().getOutputValue().insert(out::imagesFormat, int(c.format));
        globals().getOutputValue().insert(out::imagesColorModelType, int(c.colours));
        runExport();
        const QString extension = QLatin1String(c.extension);
        // JPEG is lossy and gets one step more slack than the other formats. The check against
        // expected RGB values is on for the RGB model only, since one grey sample never equals
        // three.
        expectOwnColours(
            QStringLiteral("%1 in colour model %2").arg(extension).arg(int(c.colours)),
            [&](int page) { return exported(pageFile(page + 1, extension)); },
            c.colours == model::ImagesColorModel::Rgb, c.format == model::ImagesFormat::Jpeg ? 4 : 3);
    }
}

} // namespace
} // namespace vellora::testing
