// The export run: a generated document of solid-colour pictures, one per page, exported
// in every output type, with the existing-file question, stops, warnings, Export Again,
// the order of the history rows and the run state the windows read.
#include "support/CraftedPictures.h"
#include "support/ExportFixture.h"
#include "support/FakeExistingFileQuestion.h"
#include "support/FakeUserInteraction.h"
#include "support/FileSizeLimit.h"
#include "support/OpenFileLimit.h"
#include "support/ReadOnlyFolder.h"
#include "support/RecordingFileOpener.h"
#include "support/RenderFixtures.h"
#include "support/StderrCapture.h"
#include "support/TextPdfProbe.h"
#include "support/UnfinishedWriterProcess.h"

#include "export/OutputExport.h"
#include "model/FileListEntry.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/FileNamingKeys.h"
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
#include <QImageReader>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <climits>
#include <condition_variable>
#include <lcms2.h>
#include <mutex>
#include <optional>
#include <poppler.h>
#include <sys/stat.h>
#include <thread>
#include <vips/vips8>

namespace vellora::exporting {
// Failures show the state by its fields.
void PrintTo(const ExportRunState &state, std::ostream *out)
{
    *out << "{running " << state.running << ", start " << state.startEnabled << ", cancel " << state.cancelShown
         << ", history buttons " << state.historyButtonsEnabled << ", progress " << state.progressShown << ' '
         << state.progressDeterminate << ' ' << state.progressValue << '/' << state.progressMaximum << ", status "
         << state.statusShown << " \"" << state.statusText.toStdString() << "\", export and print "
         << state.exportAndPrintEnabled << ", again sheet " << state.exportAgainSheetShown << ", again available "
         << state.exportAgainAvailable << ", window " << state.exportWindowOpen << '}';
}
} // namespace vellora::exporting

namespace vellora::testing {
namespace {

namespace doc = model::keys::document;
namespace out = model::keys::output;
namespace prefs = model::keys::preferences;
namespace row = model::keys::outputLog;
using exporting::DuplicateFileChoice;
using exporting::ExportRunState;
using exporting::OutputExport;
namespace textpdf = testing::textpdf;

const QList<QColor> kColours{QColor(220, 30, 30), QColor(30, 200, 40), QColor(40, 50, 220)};

bool writeSolidPicture(const QString &path, const QColor &colour)
{
    try {
        const vips::VImage image =
            (vips::VImage::black(120, 90, vips::VImage::option()->set("bands", 3))
             + std::vector<double>{double(colour.red()), double(colour.green()), double(colour.blue())})
                .cast(VIPS_FORMAT_UCHAR);
        image.write_to_file(QFile::encodeName(path).constData());
        return true;
    } catch (const vips::VError &) {
        vips_error_clear();
        return false;
    }
}

// Pixels that do not compress: a page with this picture makes a PDF of a few hundred
// kilobytes, larger than any buffer between cairo and the disk.
bool writeNoisePicture(const QString &path)
{
    try {
        const vips::VImage noise = vips::VImage::gaussnoise(400, 300, vips::VImage::option()->set("sigma", 80.0));
        noise.bandjoin({noise.rot180(), noise.fliphor()})
            .cast(VIPS_FORMAT_UCHAR)
            .write_to_file(QFile::encodeName(path).constData());
        return true;
    } catch (const vips::VError &) {
        vips_error_clear();
        return false;
    }
}

// The ICC profile embedded in an image file; empty when there is none.
QByteArray embeddedProfile(const vips::VImage &image)
{
    if (!image.get_typeof(VIPS_META_ICC_NAME))
        return {};
    size_t length = 0;
    const void *data = image.get_blob(VIPS_META_ICC_NAME, &length);
    return QByteArray(static_cast<const char *>(data), qsizetype(length));
}

QString profileDescription(cmsHPROFILE profile)
{
    char text[256] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
    return QString::fromLatin1(text);
}

// 8-bit pixels converted by lcms from one profile's space to another's.
std::vector<int> converted(cmsHPROFILE from, cmsUInt32Number fromType, cmsHPROFILE to, cmsUInt32Number toType,
                           const std::vector<int> &pixel, int intent)
{
    cmsHTRANSFORM transform = cmsCreateTransform(from, fromType, to, toType, cmsUInt32Number(intent), 0);
    if (!transform)
        return {};
    std::vector<uchar> in(pixel.begin(), pixel.end()), out(T_CHANNELS(toType));
    cmsDoTransform(transform, in.data(), out.data(), 1);
    cmsDeleteTransform(transform);
    return std::vector<int>(out.begin(), out.end());
}

// The luminance of an sRGB colour in sRGB's tone curve, as a gray level.
int srgbLuminance(const QColor &colour)
{
    const auto linear = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double y = 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
    return int(std::lround(255.0 * (y <= 0.0031308 ? y * 12.92 : 1.055 * std::pow(y, 1 / 2.4) - 0.055)));
}

int pdfPageCount(const QString &path)
{
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    PopplerDocument *document = poppler_document_new_from_file(uri.constData(), nullptr, nullptr);
    if (!document)
        return -1;
    const int count = poppler_document_get_n_pages(document);
    g_object_unref(document);
    return count;
}

// The run state at each change the run announced, in order; `onChange` sees each.
struct RunStateLog
{
    QList<ExportRunState> states;
    std::function<void(const ExportRunState &)> onChange;

    void watch(OutputExport &run)
    {
        QObject::connect(&run, &OutputExport::runStateChanged, [this, &run] {
            states << run.runState();
            if (onChange)
                onChange(states.last());
        });
    }
    // The progress values and status texts shown, each once where it stayed the same.
    QList<int> progressValues() const
    {
        QList<int> values;
        for (const ExportRunState &state : states)
            if (state.progressShown && (values.isEmpty() || values.last() != state.progressValue))
                values << state.progressValue;
        return values;
    }
    QStringList statusTexts() const
    {
        QStringList texts;
        for (const ExportRunState &state : states)
            if (state.statusShown && (texts.isEmpty() || texts.last() != state.statusText))
                texts << state.statusText;
        return texts;
    }
};

// Holds one picture's decode back once it reads its file on a libvips thread, until
// open(): a Stop pressed before opening is pressed while that picture decodes, however
// slow the rest of the run. The decode is the run's own; it then sees the stop.
class HeldDecode
{
public:
    explicit HeldDecode(const QString &path) : m_path(path) {}

    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }

    static render::FramePictureDecode decodeHolding(const std::shared_ptr<HeldDecode> &held)
    {
        return [held](const render::FrameDrawingSettings &settings, const render::FrameCell &cell,
                      const std::function<bool()> &stop, const platform::PictureInfo *info) {
            if (cell.filePath != held->m_path)
                return render::prepareFramePicture(settings, cell, stop, info);
            const std::function<bool()> holding = [held, stop, caller = std::this_thread::get_id()] {
                if (std::this_thread::get_id() != caller) {
                    std::unique_lock lock(held->m_mutex);
                    held->m_opened.wait(lock, [&] { return held->m_open; });
                }
                return stop && stop();
            };
            return render::prepareFramePicture(settings, cell, holding, info);
        };
    }

private:
    const QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

bool near(QRgb pixel, const QColor &colour)
{
    return std::abs(qRed(pixel) - colour.red()) < 24 && std::abs(qGreen(pixel) - colour.green()) < 24
           && std::abs(qBlue(pixel) - colour.blue()) < 24;
}

class OutputExportTest : public ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("out"));
        QDir(m_dir.path()).mkpath(QStringLiteral("pictures"));
        globals().getPreferencesValue().insert(prefs::destFolderPath, exportFolder());
        globals().getPreferencesValue().insert(prefs::warnBeforeReplacingFiles, true);
        globals().getPreferencesValue().insert(prefs::autoSwitchWhenFinished, false);
        globals().getDocumentValue().insert(doc::rowCount, 1);
        globals().getDocumentValue().insert(doc::columnCount, 1);
        globals().getCaptionsValue().insert(model::keys::captions::addCaptions, false);

        QVariantList list;
        for (int i = 0; i < kColours.size(); ++i) {
            const QString path = picturePath(i);
            ASSERT_TRUE(writeSolidPicture(path, kColours[i]));
            list.append(model::fileListEntry::create(path));
        }
        globals().setFolderFileListValue(list);
        globals().getPicturesValue().insert(model::keys::pictures::fileListCount, int(list.size()));
        globals().pageModelFlags().autoAddPagesRequested = true;
        output().updatePageInfoArray();
        ASSERT_EQ(output().pageCount(), 3);

        m_states.watch(outputExport());
        outputExport().setWorkingFolderPath(m_dir.filePath(QStringLiteral("work")));
        QDir().mkpath(outputExport().workingFolderPath());
    }

    QString exportFolder() const { return m_dir.filePath(QStringLiteral("out")); }
    QString exported(const QString &name) const { return QDir(exportFolder()).filePath(name); }
    // The composed name of a page file by default: document name, "_", serial number (or
    // page sequence) with three digits.
    static QString pageFile(int number, const char *extension)
    {
        const QString name = QStringLiteral("Untitled_%1").arg(number, 3, 10, QLatin1Char('0'));
        return *extension ? name + QLatin1Char('.') + QLatin1String(extension) : name;
    }
    QString picturePath(int i) const { return m_dir.filePath(QStringLiteral("pictures/%1.png").arg(i + 1)); }

    void setOutputType(int type) { globals().getOutputValue().insert(out::outputType, type); }

    // Starts a run on the export thread and answers its questions until it has ended.
    void runExport()
    {
        ASSERT_TRUE(outputExport().startExportingButtonAction());
        waitForEnd();
    }
    // From now on the decode of the picture at `path` waits once it reads its file on a
    // libvips thread, until openHeldDecode() (runAndStopAt calls it after Stop).
    void holdDecodeOf(const QString &path)
    {
        openHeldDecode();
        m_held = std::make_shared<HeldDecode>(path);
        outputExport().setPictureDecode(HeldDecode::decodeHolding(m_held));
    }
    void openHeldDecode()
    {
        if (m_held)
            m_held->open();
    }
    void TearDown() override
    {
        openHeldDecode();
        ExportTest::TearDown();
    }

    // Starts a run on the export thread and presses Stop once the status shows `status`
    // (a picture's name: the run then waits for that picture), then waits for the end.
    void runAndStopAt(const QString &status)
    {
        ASSERT_TRUE(outputExport().startExportingButtonAction());
        QDeadlineTimer deadline(600000);
        while (outputExport().runState().statusText != status && outputExport().isOutputInProgress()
               && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        ASSERT_TRUE(outputExport().isOutputInProgress()) << "the run ended before showing " << qPrintable(status);
        outputExport().cancelExportButtonAction();
        openHeldDecode();
        waitForEnd();
    }
    void waitForEnd()
    {
        QDeadlineTimer deadline(600000); // slow sanitizer builds included
        while (outputExport().isOutputInProgress() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        ASSERT_FALSE(outputExport().isOutputInProgress()) << "the run did not end";
    }

    QList<int> rowTypes()
    {
        QList<int> types;
        for (const QVariant &entry : history().outputLogArray())
            types << entry.toMap().value(row::type).toInt();
        return types;
    }
    // The file rows of the last run, in order.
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
    QVariantMap lastRowOfType(int type)
    {
        const QVariantList &rows = history().outputLogArray();
        for (qsizetype i = rows.size() - 1; i >= 0; --i)
            if (rows[i].toMap().value(row::type).toInt() == type)
                return rows[i].toMap();
        return {};
    }
    // The page's frame centre in page points.
    QPointF frameCentre(int pageIndex)
    {
        return platform::rectFromString(
                   output().getPageItemObject(model::keys::pageItem::pictureBoxRect, pageIndex, 0, 0).toString())
            .center();
    }
    // Makes the composed page names "<document>_<page>": slot 2 the page sequence.
    void namePagesBySequence()
    {
        fileNaming().setGlobal(int(exporting::ComponentPageSequence), model::keys::fileNaming::componentType, 2);
    }

    QTemporaryDir m_dir;
    RunStateLog m_states;
    std::shared_ptr<HeldDecode> m_held;
};

TEST_F(OutputExportTest, OnePdfForTheDocument)
{
    setOutputType(0);
    globals().getOutputValue().insert(out::pdfSingleFileName, QStringLiteral("Contact sheet"));
    runExport();

    const QString pdf = exported(QStringLiteral("Contact sheet.pdf"));
    ASSERT_EQ(pdfPageCount(pdf), 3);
    for (int page = 0; page < 3; ++page) {
        const QImage image = rasterizePdfPage(pdf, page, 72);
        const QPointF centre = frameCentre(page);
        EXPECT_TRUE(near(image.pixel(int(centre.x()), int(centre.y())), kColours[page])) << "page " << page + 1;
    }
    EXPECT_EQ(rowTypes(),
              (QList<int>{exporting::RowStart, exporting::RowFile, exporting::RowConclusion, exporting::RowTrailer}));
    const QVariantMap file = fileRows().value(0);
    EXPECT_EQ(file.value(row::exportFilePath).toString(), pdf);
    EXPECT_EQ(file.value(row::customErrorCode).toInt(), 0);
    EXPECT_EQ(file.value(row::fileSizeNumber).toLongLong(), QFileInfo(pdf).size());
    EXPECT_FALSE(file.value(row::outputTime).toString().isEmpty());
    const QVariantMap conclusion = lastRowOfType(exporting::RowConclusion);
    EXPECT_EQ(conclusion.value(row::conclusionString).toString(), QStringLiteral("Export to PDF completed"));
    EXPECT_EQ(conclusion.value(row::conclusionTotals).toString(), QStringLiteral("OK: 1"));
    EXPECT_EQ(m_states.progressValues(), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(m_states.statusTexts(), (QStringList{QStringLiteral("Creating file…"), QStringLiteral("Image: 1.png"),
                                                   QStringLiteral("Image: 2.png"), QStringLiteral("Image: 3.png")}));
    EXPECT_TRUE(outputExport().exportAgainAvailable());
    EXPECT_FALSE(outputExport().exportStopped());
    EXPECT_EQ(outputExport().exportOutputType(), model::OutputType::SinglePdf);
}

// What the windows show along a run: the controls of a run under way from the start, Start
// usable again before the files open, the rest once the conclusion is written.
TEST_F(OutputExportTest, TheControlsFollowTheRun)
{
    setOutputType(1);
    globals().getPreferencesValue().insert(prefs::autoSwitchWhenFinished, true);
    std::optional<ExportRunState> whileOpening;
    opener().onOpen = [&](const QString &) {
        if (!whileOpening)
            whileOpening = outputExport().runState();
    };
    outputExport().setExportWindowOpen(true);
    m_states.states.clear();
    runExport();

    ExportRunState running;
    running.running = true;
    running.startEnabled = false;
    running.cancelShown = true;
    running.historyButtonsEnabled = false;
    running.progressShown = true;
    running.progressMaximum = 3;
    running.statusShown = true;
    running.statusText = QStringLiteral("Creating file…");
    running.exportWindowOpen = true;
    EXPECT_EQ(m_states.states.value(0), running);

    ASSERT_TRUE(whileOpening);
    EXPECT_FALSE(whileOpening->running);
    EXPECT_TRUE(whileOpening->startEnabled);
    EXPECT_TRUE(whileOpening->cancelShown) << "the rest ends after the files are opened";
    EXPECT_FALSE(whileOpening->exportAgainAvailable);

    ExportRunState ended = running;
    ended.running = false;
    ended.startEnabled = true;
    ended.cancelShown = false;
    ended.historyButtonsEnabled = true;
    ended.progressShown = false;
    ended.progressValue = 3;
    ended.statusShown = false;
    ended.statusText = QStringLiteral("Image: 3.png");
    ended.exportAgainAvailable = true;
    EXPECT_EQ(outputExport().runState(), ended);
    EXPECT_EQ(opener().openedFiles.size(), 3);
    EXPECT_TRUE(outputExport().isExportWindowOpen());
}

TEST_F(OutputExportTest, OnePdfPerPageWithComposedNamesAndAPageRange)
{
    setOutputType(1);
    namePagesBySequence();
    runExport();
    for (int page = 1; page <= 3; ++page) {
        const QString pdf = exported(pageFile(page, "pdf"));
        ASSERT_EQ(pdfPageCount(pdf), 1) << qPrintable(pdf);
        const QPointF centre = frameCentre(page - 1);
        EXPECT_TRUE(near(rasterizePdfPage(pdf, 0, 72).pixel(int(centre.x()), int(centre.y())), kColours[page - 1]));
    }
    EXPECT_EQ(outputExport().exportedFiles().size(), 3);
    EXPECT_EQ(lastRowOfType(exporting::RowConclusion).value(row::conclusionTotals).toString(), QStringLiteral("OK: 3"));

    // Pages 2 and 3 only (indexes 1 and 2): a second run, after a separator.
    QDir(exportFolder()).removeRecursively();
    QDir().mkpath(exportFolder());
    outputExport().setExportPagesType(1);
    outputExport().setExportFromPageIndex(1);
    outputExport().setExportToPageIndex(2);
    runExport();
    EXPECT_FALSE(QFileInfo::exists(exported(pageFile(1, "pdf"))));
    EXPECT_TRUE(QFileInfo::exists(exported(pageFile(2, "pdf"))));
    EXPECT_TRUE(QFileInfo::exists(exported(pageFile(3, "pdf"))));
    EXPECT_EQ(m_states.states.value(0).progressMaximum, 3);
    EXPECT_EQ(m_states.states.last().progressMaximum, 2);
    EXPECT_EQ(rowTypes().mid(0, 7), (QList<int>{4, 0, 0, 0, 2, 5, 3}));

    // A range that no longer holds (pages were removed): only the first page.
    QDir(exportFolder()).removeRecursively();
    QDir().mkpath(exportFolder());
    outputExport().setExportFromPageIndex(2);
    outputExport().setExportToPageIndex(7);
    runExport();
    EXPECT_EQ(QDir(exportFolder()).entryList(QDir::Files), QStringList{pageFile(1, "pdf")});
}

TEST_F(OutputExportTest, OneImagePerPage)
{
    setOutputType(2);
    globals().getOutputValue().insert(out::imagesFormat, 2); // PNG
    globals().getOutputValue().insert(out::imagesResolution, 72.0f);
    runExport();

    const QSizeF page(globals().getDocumentValue().value(doc::width).toDouble(),
                      globals().getDocumentValue().value(doc::height).toDouble());
    for (int i = 1; i <= 3; ++i) {
        const QString path = exported(pageFile(i, "png"));
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << qPrintable(path);
        EXPECT_EQ(image.size(), QSize(int(std::ceil(page.width())), int(std::ceil(page.height()))));
        const QPointF centre = frameCentre(i - 1);
        EXPECT_TRUE(near(image.pixel(int(centre.x()), int(centre.y())), kColours[i - 1]));
    }
    EXPECT_EQ(lastRowOfType(exporting::RowConclusion).value(row::conclusionString).toString(),
              QStringLiteral("Export to Images completed"));
    for (const QVariantMap &file : fileRows())
        EXPECT_GT(file.value(row::fileSizeNumber).toLongLong(), 0);

    // An unknown format: no extension, nothing written, the row failed.
    globals().getOutputValue().insert(out::imagesFormat, 7);
    runExport();
    const QList<QVariantMap> failed = fileRows();
    ASSERT_EQ(failed.size(), 3);
    EXPECT_EQ(failed[0].value(row::customErrorCode).toInt(), exporting::ImageNotCreated);
    EXPECT_FALSE(QFileInfo::exists(exported(pageFile(1, ""))));
    EXPECT_EQ(lastRowOfType(exporting::RowConclusion).value(row::conclusionTotals).toString(),
              QStringLiteral("OK: 0, failed: 3"));
}

TEST_F(OutputExportTest, ImageFilesCarryTheProfileOfTheirPixels)
{
    // Another program shows each file as the preview shows the page: its pixels, read
    // through the profile the file carries, are the drawing's sRGB colours (gray: their
    // luminance); CMYK pixels are the drawing's colours made through that profile.
    setOutputType(2);
    globals().getOutputValue().insert(out::imagesResolution, 72.0f);
    globals().getOutputValue().insert(out::imagesQualityType, 3);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    VipsBlob *cmykBlob = nullptr;
    ASSERT_EQ(vips_profile_load("cmyk", &cmykBlob, nullptr), 0);
    size_t cmykLength = 0;
    const void *cmykData = vips_blob_get(cmykBlob, &cmykLength);
    cmsHPROFILE libvipsCmyk = cmsOpenProfileFromMem(cmykData, cmsUInt32Number(cmykLength));
    const QString cmykDescription = profileDescription(libvipsCmyk);

    const char *const extensions[] = {"jpg", "tiff", "png"};
    for (int format = 0; format < 3; ++format) {
        for (int colourModel = 0; colourModel < 3; ++colourModel) {
            SCOPED_TRACE(::testing::Message() << "format " << format << ", model " << colourModel);
            globals().getOutputValue().insert(out::imagesFormat, format);
            globals().getOutputValue().insert(out::imagesColorModelType, colourModel);
            QDir(exportFolder()).removeRecursively();
            QDir().mkpath(exportFolder());
            runExport();
            // PNG holds no CMYK: RGB.
            const int model = format == 2 && colourModel == 2 ? 1 : colourModel;
            for (int i = 1; i <= 3; ++i) {
                const vips::VImage image =
                    vips::VImage::new_from_file(QFile::encodeName(exported(pageFile(i, extensions[format]))));
                const QByteArray bytes = embeddedProfile(image);
                cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
                ASSERT_TRUE(profile) << "page " << i << " carries no profile";
                const QPointF centre = frameCentre(i - 1);
                std::vector<int> pixel;
                for (const double v : image.getpoint(int(centre.x()), int(centre.y())))
                    pixel.push_back(int(std::lround(v)));
                const QColor drawn = kColours[i - 1];
                std::vector<int> expected{drawn.red(), drawn.green(), drawn.blue()};
                std::vector<int> seen;
                switch (model) {
                case 0:
                    EXPECT_EQ(cmsGetColorSpace(profile), cmsSigGrayData);
                    seen = converted(profile, TYPE_GRAY_8, srgb, TYPE_RGB_8, pixel, INTENT_RELATIVE_COLORIMETRIC);
                    expected.assign(3, srgbLuminance(drawn));
                    break;
                case 1:
                    EXPECT_EQ(cmsGetColorSpace(profile), cmsSigRgbData);
                    EXPECT_EQ(profileDescription(profile), QStringLiteral("sRGB"));
                    seen = converted(profile, TYPE_RGB_8, srgb, TYPE_RGB_8, pixel, INTENT_RELATIVE_COLORIMETRIC);
                    break;
                default:
                    EXPECT_EQ(cmsGetColorSpace(profile), cmsSigCmykData);
                    EXPECT_EQ(profileDescription(profile), cmykDescription);
                    seen = pixel;
                    expected = converted(srgb, TYPE_RGB_8, profile, TYPE_CMYK_8, expected, INTENT_PERCEPTUAL);
                    break;
                }
                ASSERT_EQ(seen.size(), expected.size()) << "page " << i;
                for (size_t c = 0; c < seen.size(); ++c)
                    EXPECT_NEAR(seen[c], expected[c], 3) << "page " << i << ", component " << c;
                cmsCloseProfile(profile);
            }
        }
    }
    cmsCloseProfile(libvipsCmyk);
    vips_area_unref(VIPS_AREA(cmykBlob));
    cmsCloseProfile(srgb);
}

TEST_F(OutputExportTest, AnImagePageInManyBandsShowsEachPictureWhole)
{
    // At 300 dpi the page is written in bands; the picture, decoded once and stretched
    // over its frame, lies across their borders and shows whole, no row of it missing.
    globals().getDocumentValue().insert(doc::pictureFittingType, 3);
    setOutputType(2);
    globals().getOutputValue().insert(out::imagesFormat, 2);
    globals().getOutputValue().insert(out::imagesResolution, 300.0f);
    outputExport().setExportPagesType(1);
    runExport();

    const QImage image(exported(pageFile(1, "png")));
    ASSERT_EQ(image.size(), QSize(2550, 3300));
    const QRectF frame =
        platform::rectFromString(output().getPageItemObject(model::keys::pageItem::pictureBoxRect, 0, 0, 0).toString());
    const int x = int(frame.center().x() * 300 / 72);
    QList<int> red;
    for (int y = 0; y < image.height(); ++y)
        if (near(image.pixel(x, y), kColours[0]))
            red << y;
    ASSERT_FALSE(red.isEmpty());
    EXPECT_EQ(red.last() - red.first() + 1, red.size()) << "one run, no band left out";
    EXPECT_NEAR(red.first(), frame.top() * 300 / 72, 2);
    EXPECT_NEAR(red.last(), frame.bottom() * 300 / 72, 2);
    EXPECT_EQ(fileRows().value(0).value(row::customErrorCode).toInt(), 0);
}

TEST_F(OutputExportTest, AnImageTooLargeForItsFormatFailsItsRowWithTheReason)
{
    // US Letter at 8000 dpi is 68000 × 88000 pixels: more than a JPEG side holds.
    setOutputType(2);
    globals().getOutputValue().insert(out::imagesFormat, 0);
    globals().getOutputValue().insert(out::imagesResolution, 8000.0f);
    outputExport().setExportPagesType(1);
    runExport();

    const QVariantMap file = fileRows().value(0);
    EXPECT_EQ(file.value(row::customErrorCode).toInt(), exporting::ImageNotCreated);
    const QString message = file.value(row::customErrorMessage).toString();
    EXPECT_TRUE(message.startsWith(exporting::exportErrorMessage(exporting::ImageNotCreated))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("68000 × 88000")) && message.contains(QStringLiteral("65500")))
        << qPrintable(message);
    EXPECT_TRUE(QDir(exportFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(OutputExportTest, AnImageTooWideToWriteInBoundedMemoryFailsItsRowAtOnce)
{
    // US Letter at 99999 dpi is 849992 × 1099989 pixels: PNG and TIFF hold that, but
    // rows that wide would take gigabytes to write. The page is refused before any file
    // is made, with the reason, where it used to grow the program without end.
    setOutputType(2);
    globals().getOutputValue().insert(out::imagesResolution, 99999.0f);
    outputExport().setExportPagesType(1);
    for (const int format : {2, 1}) {
        globals().getOutputValue().insert(out::imagesFormat, format);
        ASSERT_TRUE(outputExport().startExportingButtonAction());
        QDeadlineTimer deadline(20000);
        while (outputExport().isOutputInProgress() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        const bool refused = !outputExport().isOutputInProgress();
        if (!refused) {
            outputExport().cancelExportButtonAction();
            waitForEnd();
        }
        ASSERT_TRUE(refused) << "format " << format << " was still being written after 20 s";

        const QVariantMap file = fileRows().value(0);
        EXPECT_EQ(file.value(row::customErrorCode).toInt(), exporting::ImageNotCreated) << format;
        const QString message = file.value(row::customErrorMessage).toString();
        EXPECT_TRUE(message.startsWith(exporting::exportErrorMessage(exporting::ImageNotCreated)))
            << qPrintable(message);
        EXPECT_TRUE(message.contains(QStringLiteral("849992 × 1099989")) && message.contains(QStringLiteral(" MB")))
            << qPrintable(message);
        EXPECT_TRUE(QDir(exportFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(OutputExportTest, StopEndsALargeImagePageBetweenItsBands)
{
    // A PNG page at 2400 dpi takes many seconds; Stop, once the page is under way, ends
    // it at the next band and leaves no file behind.
    setOutputType(2);
    globals().getOutputValue().insert(out::imagesFormat, 2);
    globals().getOutputValue().insert(out::imagesResolution, 2400.0f);
    outputExport().setExportPagesType(1);
    ASSERT_TRUE(outputExport().startExportingButtonAction());
    QDeadlineTimer deadline(600000);
    while (!outputExport().runState().statusText.startsWith(QStringLiteral("Image:"))
           && outputExport().isOutputInProgress() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    ASSERT_TRUE(outputExport().isOutputInProgress()) << "the page was written before it could be stopped";
    outputExport().cancelExportButtonAction();
    waitForEnd();

    const QDir folder(exportFolder());
    EXPECT_TRUE(folder.entryList(QDir::Files | QDir::Hidden).isEmpty())
        << qPrintable(folder.entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')));
    EXPECT_EQ(lastRowOfType(exporting::RowConclusion).value(row::conclusionString).toString(),
              QStringLiteral("Export to Images stopped"));
}

// The colour an exported page file (PDF or image at 72 dpi) shows at `point`.
QRgb exportedColourAt(const QString &path, const QPointF &point)
{
    const QImage image = path.endsWith(QLatin1String(".pdf")) ? rasterizePdfPage(path, 0, 72) : QImage(path);
    return image.isNull() ? 0 : image.pixel(int(point.x()), int(point.y()));
}

TEST_F(OutputExportTest, AnAnsweredPageGivesItsNameToNoLaterPage)
{
    // Page 2's file exists (page 3's too in the last case); the answer for page 2 never
    // hands its name to page 3, which is written under its own name or asked about it.
    using exporting::DuplicateSkipped;
    using exporting::ExportOk;
    struct Case
    {
        const char *what;
        QList<int> existing; // pages whose files are there before the run, holding "kept"
        QList<DuplicateFileChoice> answers;
        QList<int> asked;   // the pages whose files are asked about
        QList<int> codes;   // of the three rows
        QList<int> written; // the page each row's file holds afterwards; 0 the kept file
        int numbered;       // the page whose file got the name with the added digit
    };
    const Case cases[] = {
        {"Skip", {2}, {DuplicateFileChoice::Skip}, {2}, {ExportOk, DuplicateSkipped, ExportOk}, {1, 0, 3}, 0},
        {"Replace", {2}, {DuplicateFileChoice::Replace}, {2}, {ExportOk, ExportOk, ExportOk}, {1, 2, 3}, 0},
        {"Add Digit", {2}, {DuplicateFileChoice::AddDigit}, {2}, {ExportOk, ExportOk, ExportOk}, {1, 2, 3}, 2},
        {"Skip, then page 3's own file",
         {2, 3},
         {DuplicateFileChoice::Skip, DuplicateFileChoice::Replace},
         {2, 3},
         {ExportOk, DuplicateSkipped, ExportOk},
         {1, 0, 3},
         0},
    };
    globals().getPreferencesValue().insert(prefs::autoSwitchWhenFinished, true);
    globals().getOutputValue().insert(out::imagesFormat, 2); // PNG
    globals().getOutputValue().insert(out::imagesResolution, 72.0f);
    for (const char *extension : {"pdf", "png"}) {
        setOutputType(qstrcmp(extension, "pdf") == 0 ? 1 : 2);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(extension) + ", " + c.what);
            const auto fileOf = [&](int page) {
                return page == c.numbered
                           ? exported(pageFile(page, "") + QStringLiteral("1.") + QLatin1String(extension))
                           : exported(pageFile(page, extension));
            };
            QDir(exportFolder()).removeRecursively();
            QDir().mkpath(exportFolder());
            for (int page : c.existing)
                ASSERT_TRUE(writeBytes(exported(pageFile(page, extension)), "kept"));
            question().askedNames.clear();
            question().answers = QQueue<DuplicateFileChoice>(c.answers);
            opener().openedFiles.clear();
            runExport();

            QStringList asked;
            for (int page : c.asked)
                asked << pageFile(page, extension);
            EXPECT_EQ(QStringList(question().askedNames).join(QLatin1Char(' ')).toStdString(),
                      asked.join(QLatin1Char(' ')).toStdString());
            EXPECT_EQ(question().askedOnThreads.value(0), QCoreApplication::instance()->thread());
            const QList<QVariantMap> files = fileRows();
            ASSERT_EQ(files.size(), 3);
            QStringList onDisk;
            QStringList opened;
            for (int page = 1; page <= 3; ++page) {
                SCOPED_TRACE(page);
                const QString path = fileOf(page);
                onDisk << QFileInfo(path).fileName();
                EXPECT_EQ(files[page - 1].value(row::exportFilePath).toString().toStdString(), path.toStdString());
                EXPECT_EQ(files[page - 1].value(row::customErrorCode).toInt(), c.codes[page - 1]);
                const int holds = c.written[page - 1];
                if (holds == 0) {
                    QFile kept(path);
                    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
                    EXPECT_EQ(kept.readAll(), QByteArray("kept"));
                } else {
                    EXPECT_TRUE(near(exportedColourAt(path, frameCentre(holds - 1)), kColours[holds - 1]))
                        << "page " << holds << " in " << qPrintable(path);
                    opened.prepend(path); // the last file opens first
                }
            }
            // Nothing but the rows' files and the files kept is in the folder.
            for (int page : c.existing)
                onDisk << pageFile(page, extension);
            onDisk.removeDuplicates();
            onDisk.sort();
            EXPECT_EQ(QDir(exportFolder())
                          .entryList(QDir::Files | QDir::Hidden, QDir::Name)
                          .join(QLatin1Char(' '))
                          .toStdString(),
                      onDisk.join(QLatin1Char(' ')).toStdString());
            EXPECT_EQ(opener().openedFiles, opened);
            EXPECT_TRUE(lastRowOfType(exporting::RowConclusion)
                            .value(row::conclusionString)
                            .toString()
                            .endsWith(QStringLiteral(" completed")));
        }
    }
}

TEST_F(OutputExportTest, FilesTheDesktopCannotOpenAreToldOncePerRun)
{
    // The desktop opens no page 2: one alert names it, after the run has ended.
    setOutputType(1);
    globals().getPreferencesValue().insert(prefs::autoSwitchWhenFinished, true);
    globals().getPreferencesValue().insert(prefs::warnBeforeReplacingFiles, false); // each run writes its files
    opener().onOpen = [this](const QString &path) { opener().answer = !path.endsWith(pageFile(2, "pdf")); };
    runExport();
    EXPECT_EQ(opener().openedFiles.size(), 3);
    ASSERT_EQ(user().count(FakeUserInteraction::Kind::ModalAlert), 1);
    const auto *alert = user().last(FakeUserInteraction::Kind::ModalAlert);
    EXPECT_EQ(alert->message.toStdString(), "The exported file could not be opened.");
    EXPECT_EQ(alert->informative.toStdString(),
              "The desktop found no application to open \u201cUntitled_002.pdf\u201d, or the application failed. "
              "The exported files stay in the export folder.");
    EXPECT_EQ(alert->style, model::AlertStyle::Warning);
    EXPECT_EQ(lastRowOfType(exporting::RowConclusion).value(row::conclusionString).toString(),
              QStringLiteral("Export to PDF completed")); // the files themselves were written

    // No file opens: still one alert, naming them in the order they were written.
    user().calls.clear();
    opener().onOpen = {};
    opener().answer = false;
    runExport();
    ASSERT_EQ(user().count(FakeUserInteraction::Kind::ModalAlert), 1);
    alert = user().last(FakeUserInteraction::Kind::ModalAlert);
    EXPECT_EQ(alert->message.toStdString(), "The exported files could not be opened.");
    EXPECT_EQ(alert->informative.toStdString(),
              "The desktop found no application to open \u201cUntitled_001.pdf\u201d, \u201cUntitled_002.pdf\u201d, "
              "\u201cUntitled_003.pdf\u201d, or the application failed. The exported files stay in the export "
              "folder.");

    // Nothing asked to open, or all opened: no alert.
    user().calls.clear();
    globals().getPreferencesValue().insert(prefs::autoSwitchWhenFinished, false);
    runExport();
    opener().answer = true;
    globals().getPreferencesValue().insert(prefs::autoSwitchWhenFinished, true);
    runExport();
    EXPECT_EQ(user().count(FakeUserInteraction::Kind::ModalAlert), 0);
}

TEST_F(OutputExportTest, StopInTheQuestionEndsTheRun)
{
    // Stop at page 2: later pages are absent, the run is "stopped", nothing is opened.
    setOutputType(1);
    globals().getPreferencesValue().insert(prefs::autoSwitchWhenFinished, true);
    QFile(exported(pageFile(2, "pdf"))).open(QIODevice::WriteOnly);
    question().answers << DuplicateFileChoice::Stop;
    runExport();
    const QList<QVariantMap> files = fileRows();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[1].value(row::customErrorCode).toInt(), exporting::UserCanceled);
    EXPECT_FALSE(QFileInfo::exists(exported(pageFile(3, "pdf"))));
    EXPECT_EQ(QFileInfo(exported(pageFile(2, "pdf"))).size(), 0); // left alone
    EXPECT_EQ(lastRowOfType(exporting::RowConclusion).value(row::conclusionString).toString(),
              QStringLiteral("Export to PDF stopped"));
    EXPECT_TRUE(opener().openedFiles.isEmpty());
    EXPECT_FALSE(outputExport().exportStopped());
}

TEST_F(OutputExportTest, StopAtAnImagePageEndsTheRun)
{
    setOutputType(2);
    globals().getOutputValue().insert(out::imagesFormat, 2);
    QFile(exported(pageFile(2, "png"))).open(QIODevice::WriteOnly);
    question().answers << DuplicateFileChoice::Stop;
    runExport();
    const QList<QVariantMap> files = fileRows();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].value(row::customErrorCode).toInt(), 0);
    EXPECT_EQ(files[1].value(row::customErrorCode).toInt(), exporting::DuplicateSkipped);
    EXPECT_EQ(files[1].value(row::customErrorMessage).toString(),
              QStringLiteral("Export skipped. Duplicate file found."));
    EXPECT_FALSE(QImage(exported(pageFile(1, "png"))).isNull());
    EXPECT_EQ(QFileInfo(exported(pageFile(2, "png"))).size(), 0); // left alone
    EXPECT_FALSE(QFileInfo::exists(exported(pageFile(3, "png"))));
    EXPECT_EQ(lastRowOfType(exporting::RowConclusion).value(row::conclusionString).toString(),
              QStringLiteral("Export to Images stopped"));
}

TEST_F(OutputExportTest, SkippingTheSinglePdfEndsTheRun)
{
    setOutputType(0);
    QFile(exported(QStringLiteral("Untitled.pdf"))).open(QIODevice::WriteOnly);
    question().answers << DuplicateFileChoice::Skip;
    runExport();
    const QList<QVariantMap> files = fileRows();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].value(row::customErrorCode).toInt(), exporting::DuplicateSkipped);
    EXPECT_EQ(files[0].value(row::customErrorMessage).toString(),
              QStringLiteral("Export skipped. Duplicate file found."));
    EXPECT_EQ(QFileInfo(exported(QStringLiteral("Untitled.pdf"))).size(), 0);
    EXPECT_EQ(lastRowOfType(exporting::RowConclusion).value(row::conclusionTotals).toString(),
              QStringLiteral("OK: 0, failed: 1"));
}

TEST_F(OutputExportTest, AMissingPictureMakesAWarningRow)
{
    setOutputType(1);
    ASSERT_TRUE(QFile::remove(picturePath(0)));
    runExport();
    const QList<QVariantMap> files = fileRows();
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0].value(row::type).toInt(), exporting::RowFileWithWarnings);
    EXPECT_EQ(files[0].value(row::customErrorCode).toInt(), 0);
    EXPECT_EQ(files[0].value(row::customErrorMessage).toString(), QStringLiteral("Error importing '1.png' (page 1)"));
    EXPECT_EQ(files[1].value(row::type).toInt(), exporting::RowFile);
    EXPECT_EQ(pdfPageCount(exported(pageFile(1, "pdf"))), 1); // the frame is still drawn
    EXPECT_EQ(lastRowOfType(exporting::RowConclusion).value(row::conclusionTotals).toString(),
              QStringLiteral("OK: 3 (1 with warnings)"));
}

TEST_F(OutputExportTest, PicturesThatCannotBeDrawnWholeMakeWarningRows)
{
    // The first declares ten thousand megapixels in a few bytes; the second is a JPEG
    // whose data ends early. Neither is exported as OK with invented pixels.
    ASSERT_TRUE(writeBytes(picturePath(0), pngDeclaringSize(100000, 100000)));
    const QString jpeg = m_dir.filePath(QStringLiteral("whole.jpg"));
    ASSERT_TRUE(writeQuadrantJpeg(jpeg, {400, 300}));
    ASSERT_TRUE(writeCutCopy(jpeg, picturePath(1), QFileInfo(jpeg).size() * 2 / 3));
    setOutputType(1);
    runExport();
    const QList<QVariantMap> files = fileRows();
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0].value(row::type).toInt(), exporting::RowFileWithWarnings);
    EXPECT_EQ(files[0].value(row::customErrorMessage).toString(), QStringLiteral("Error importing '1.png' (page 1)"));
    EXPECT_EQ(files[1].value(row::type).toInt(), exporting::RowFileWithWarnings);
    EXPECT_EQ(files[1].value(row::customErrorMessage).toString(), QStringLiteral("Error importing '2.png' (page 2)"));
    EXPECT_EQ(files[2].value(row::type).toInt(), exporting::RowFile);
    EXPECT_EQ(lastRowOfType(exporting::RowConclusion).value(row::conclusionTotals).toString(),
              QStringLiteral("OK: 3 (2 with warnings)"));
}

// Stop while a page's picture decodes (held back until Stop is pressed, however slow the
// rest of the run): the run ends at once, and the page is left out whole instead of
// being drawn without its picture. The files hold the pages finished before; a file
// without any is not written; the row of what was not written says the run was
// stopped, and no row warns of the picture.
TEST_F(OutputExportTest, AStopWhileAPictureDecodesLeavesItsPageOut)
{
    using exporting::ExportOk;
    using exporting::UserCanceled;
    struct Case
    {
        const char *what;
        int outputType;
        int largePage;
        QStringList files;
        QList<int> codes;
        const char *totals;
    };
    const Case cases[] = {
        {"one PDF, stopped on its first page", 0, 1, {}, {UserCanceled}, "OK: 0, failed: 1"},
        {"one PDF, stopped on page 2", 0, 2, {QStringLiteral("Untitled.pdf")}, {ExportOk}, "OK: 1"},
        {"a PDF per page", 1, 2, {pageFile(1, "pdf")}, {ExportOk, UserCanceled}, "OK: 1, failed: 1"},
        {"an image per page", 2, 2, {pageFile(1, "png")}, {ExportOk, UserCanceled}, "OK: 1, failed: 1"},
    };
    globals().getOutputValue().insert(out::imagesFormat, 2);
    // The large picture (400 megapixels, made at once) reads its file on a libvips
    // thread while it decodes, where it is held. Pages at 72 dpi are drawn quickly.
    globals().getOutputValue().insert(out::pdfResolution, 72.0f);
    globals().getOutputValue().insert(out::imagesResolution, 72.0f);
    const QByteArray large = greyJpeg(20000, 20000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < kColours.size(); ++i)
            ASSERT_TRUE(i == c.largePage - 1 ? writeBytes(picturePath(i), large)
                                             : writeSolidPicture(picturePath(i), kColours[i]));
        QDir(exportFolder()).removeRecursively();
        QDir().mkpath(exportFolder());
        setOutputType(c.outputType);
        holdDecodeOf(picturePath(c.largePage - 1));
        runAndStopAt(QStringLiteral("Image: %1.png").arg(c.largePage));

        EXPECT_EQ(QDir(exportFolder()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString(),
                  c.files.join(QLatin1Char(' ')).toStdString());
        const QList<QVariantMap> files = fileRows();
        QList<int> codes;
        for (const QVariantMap &file : files) {
            codes << file.value(row::customErrorCode).toInt();
            EXPECT_EQ(file.value(row::type).toInt(), exporting::RowFile)
                << qPrintable(file.value(row::customErrorMessage).toString());
        }
        EXPECT_EQ(codes, c.codes);
        if (!files.isEmpty() && codes.last() == UserCanceled) {
            EXPECT_EQ(files.last().value(row::customErrorMessage).toString(), QStringLiteral("User canceled"));
        }
        if (c.outputType == 0 && !c.files.isEmpty()) {
            const QString pdf = exported(c.files.first());
            EXPECT_EQ(pdfPageCount(pdf), 1) << "only the page finished";
            const QPointF centre = frameCentre(0);
            EXPECT_TRUE(near(rasterizePdfPage(pdf, 0, 72).pixel(int(centre.x()), int(centre.y())), kColours[0]));
        }
        const QVariantMap conclusion = lastRowOfType(exporting::RowConclusion);
        EXPECT_TRUE(conclusion.value(row::conclusionString).toString().endsWith(QStringLiteral(" stopped")));
        EXPECT_EQ(conclusion.value(row::conclusionTotals).toString().toStdString(), c.totals);
    }

    // The PDF to print holds only the page finished too, and it is not printed.
    ASSERT_TRUE(writeSolidPicture(picturePath(0), kColours[0]));
    ASSERT_TRUE(writeBytes(picturePath(1), large));
    holdDecodeOf(picturePath(1));
    QObject context;
    QObject::connect(&outputExport(), &OutputExport::printPageDrawn, &context, [this](int page, int) {
        if (page == 1) {
            outputExport().cancelPrintPDFCreation();
            openHeldDecode();
        }
    });
    std::optional<QString> printed;
    ASSERT_TRUE(outputExport().printDocument([&printed](const QString &pdf) { printed = pdf; }));
    waitForEnd();
    ASSERT_TRUE(printed.has_value());
    EXPECT_TRUE(printed->isEmpty());
    EXPECT_EQ(pdfPageCount(QDir(outputExport().workingFolderPath()).filePath(QStringLiteral("Untitled.pdf"))), 1);
}

// A damaged picture is drawn as far as it can be read, as the preview shows it, and its
// row still warns that the file is damaged.
TEST_F(OutputExportTest, ADamagedPictureIsDrawnAsFarAsItReadsAndWarns)
{
    const QString whole = m_dir.filePath(QStringLiteral("whole.jpg"));
    ASSERT_TRUE(writeQuadrantJpeg(whole, {400, 300}));
    ASSERT_TRUE(writeCutCopy(whole, picturePath(0), QFileInfo(whole).size() * 2 / 3));
    setOutputType(1);
    runExport();

    const QList<QVariantMap> files = fileRows();
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0].value(row::type).toInt(), exporting::RowFileWithWarnings);
    EXPECT_EQ(files[0].value(row::customErrorMessage).toString(), QStringLiteral("Error importing '1.png' (page 1)"));
    // The picture's upper part: red at its left, blue at its right, as it was read.
    const QImage page = rasterizePdfPage(exported(pageFile(1, "pdf")), 0, 72);
    const QRectF frame =
        platform::rectFromString(output().getPageItemObject(model::keys::pageItem::pictureBoxRect, 0, 0, 0).toString());
    int red = 0, blue = 0;
    for (int y = int(frame.top()); y < int(frame.center().y()); ++y) {
        red += near(page.pixel(int(frame.left() + frame.width() / 4), y), QColor(255, 0, 0));
        blue += near(page.pixel(int(frame.right() - frame.width() / 4), y), QColor(0, 0, 255));
    }
    EXPECT_GT(red, 0);
    EXPECT_GT(blue, 0);
}

// A decode that the Stop ended is no damaged file: nothing is printed of the reads it
// refused, while a file cut short still says so.
TEST_F(OutputExportTest, AStoppedDecodePrintsNoReadError)
{
    // Page 2's picture: 400 megapixels, shrunk on load to the frame's pixels at 72 dpi,
    // so each strip of the result reads much of the file. Its decode is held once it
    // reads there until Stop is pressed, and its next read is refused.
    const QByteArray large = greyJpeg(20000, 20000);
    ASSERT_TRUE(writeBytes(picturePath(1), large));
    globals().getOutputValue().insert(out::pdfResolution, 72.0f);
    setOutputType(0);
    {
        StderrCapture capture;
        ASSERT_TRUE(capture.active());
        holdDecodeOf(picturePath(1));
        runAndStopAt(QStringLiteral("Image: 2.png"));
        const QString printed = capture.text();
        ASSERT_EQ(pdfPageCount(exported(QStringLiteral("Untitled.pdf"))), 1) << "stopped while the picture decoded";
        for (const QString &text : {QStringLiteral("read error"), QStringLiteral("Premature end"),
                                    QStringLiteral("error in tile"), QStringLiteral("warnings")})
            EXPECT_FALSE(printed.contains(text)) << qPrintable(printed);
    }
    ASSERT_TRUE(writeBytes(picturePath(1), large.left(large.size() / 2)));
    ASSERT_TRUE(QFile::remove(exported(QStringLiteral("Untitled.pdf"))));
    StderrCapture capture;
    runExport();
    const QString printed = capture.text();
    EXPECT_TRUE(printed.contains(QStringLiteral("Premature end of JPEG file"))) << qPrintable(printed);
}

TEST_F(OutputExportTest, CancelEndsTheRunAfterThePageUnderWay)
{
    outputExport().setRunsOnCallingThread(true);
    m_states.onChange = [this](const ExportRunState &state) {
        if (state.progressValue == 1)
            outputExport().cancelExportButtonAction();
    };
    globals().getPreferencesValue().insert(prefs::autoSwitchWhenFinished, true);

    setOutputType(1);
    ASSERT_TRUE(outputExport().startExportingButtonAction());
    EXPECT_EQ(QDir(exportFolder()).entryList(QDir::Files), QStringList{pageFile(1, "pdf")});
    EXPECT_EQ(lastRowOfType(exporting::RowConclusion).value(row::conclusionString).toString(),
              QStringLiteral("Export to PDF stopped"));
    EXPECT_TRUE(opener().openedFiles.isEmpty());

    // One PDF: closed with the pages drawn so far, and no empty page after them.
    setOutputType(0);
    ASSERT_TRUE(outputExport().startExportingButtonAction());
    EXPECT_EQ(pdfPageCount(exported(QStringLiteral("Untitled.pdf"))), 1);
    EXPECT_EQ(lastRowOfType(exporting::RowConclusion).value(row::conclusionTotals).toString(), QStringLiteral("OK: 1"));
}

TEST_F(OutputExportTest, ExportAgainRepeatsWithTheSettingsAsTheyStandNow)
{
    setOutputType(0);
    outputExport().exportAgainAction(); // nothing to repeat yet
    EXPECT_EQ(user().count(FakeUserInteraction::Kind::Beep), 1);
    EXPECT_TRUE(m_states.states.isEmpty());

    runExport();
    EXPECT_TRUE(outputExport().runState().exportAgainAvailable);
    globals().getOutputValue().insert(out::pdfSingleFileName, QStringLiteral("Again"));
    m_states.states.clear();
    outputExport().exportAgainAction();
    waitForEnd();
    EXPECT_EQ(pdfPageCount(exported(QStringLiteral("Again.pdf"))), 3);
    // The sheet is up, and Export and Print are off, from before the run starts until
    // after it has ended.
    const QList<ExportRunState> &states = m_states.states;
    ASSERT_GE(states.size(), 3);
    EXPECT_TRUE(states.first().exportAgainSheetShown);
    EXPECT_FALSE(states.first().exportAndPrintEnabled);
    EXPECT_FALSE(states.first().running);
    for (qsizetype i = 1; i + 1 < states.size(); ++i)
        EXPECT_TRUE(states[i].exportAgainSheetShown) << i;
    EXPECT_FALSE(states.last().exportAgainSheetShown);
    EXPECT_TRUE(states.last().exportAndPrintEnabled);
    EXPECT_FALSE(states.last().running);
    EXPECT_FALSE(states[states.size() - 2].running) << "the sheet closes once the run has ended";
    EXPECT_FALSE(outputExport().hasExportCompletionBlock());

    // A document switch: nothing to repeat, and the page range starts over.
    outputExport().setExportPagesType(1);
    outputExport().setExportFromPageIndex(1);
    outputExport().setExportToPageIndex(2);
    outputExport().resetExportStateForDocument();
    EXPECT_FALSE(outputExport().runState().exportAgainAvailable);
    EXPECT_EQ(outputExport().exportPagesType(), 0);
    EXPECT_EQ(outputExport().exportFromPageIndex(), 0);
    EXPECT_EQ(outputExport().exportToPageIndex(), 0);
    outputExport().exportAgainAction();
    EXPECT_EQ(user().count(FakeUserInteraction::Kind::Beep), 2);
}

TEST_F(OutputExportTest, WithoutAnExportFolderNothingStarts)
{
    globals().getPreferencesValue().insert(prefs::destFolderPath, QString());
    EXPECT_FALSE(outputExport().startExportingButtonAction());
    EXPECT_EQ(user().count(FakeUserInteraction::Kind::Beep), 1);
    const auto *alert = user().last(FakeUserInteraction::Kind::ModalAlert);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message, QStringLiteral("No export folder selected."));
    EXPECT_EQ(alert->informative, QStringLiteral("Select an export folder and try again."));
    EXPECT_FALSE(history().hasOutputLog());
    EXPECT_FALSE(outputExport().isOutputInProgress());
    EXPECT_EQ(outputExport().exportOutputType(), OutputExport::kNoRunYet);
}

// A PDF that cannot be written, as on a full disk, fails its row with the defined
// message and the system's reason, one PDF or one per page, drawn for protection or
// not: whether the disk fills at the file's end (small pages) or while cairo still
// writes it (pages with large pictures).
TEST_F(OutputExportTest, APdfThatCannotBeWrittenTellsTheSystemsReason)
{
    outputExport().setRunsOnCallingThread(true);
    globals().getOutputValue().insert(out::pdfPassword, QStringLiteral("s3cret"));
    const QString reason = qt_error_string(EFBIG);
    for (bool largePictures : {false, true}) {
        if (largePictures) {
            for (int i = 0; i < kColours.size(); ++i)
                ASSERT_TRUE(writeNoisePicture(picturePath(i)));
        }
        for (bool protect : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "large pictures " << largePictures << ", protected " << protect);
            globals().getOutputValue().insert(out::encrypt, protect);
            QList<QVariantMap> single;
            QList<QVariantMap> perPage;
            {
                FileSizeLimit full; // as on a full disk
                setOutputType(0);
                ASSERT_TRUE(outputExport().startExportingButtonAction());
                single = fileRows();
                setOutputType(1);
                ASSERT_TRUE(outputExport().startExportingButtonAction());
                perPage = fileRows();
            }
            ASSERT_EQ(single.size(), 1);
            EXPECT_EQ(single[0].value(row::customErrorCode).toInt(), exporting::SingleFileNotCreated);
            EXPECT_EQ(single[0].value(row::customErrorMessage).toString().toStdString(),
                      QStringLiteral("An error occurred while creating the PDF/Image file. Make sure that the PDF or "
                                     "image File and container folder have write permissions. (%1)")
                          .arg(reason)
                          .toStdString());
            ASSERT_EQ(perPage.size(), 3);
            for (int page = 1; page <= 3; ++page) {
                EXPECT_EQ(perPage[page - 1].value(row::customErrorCode).toInt(), exporting::PageFileNotCreated);
                EXPECT_EQ(
                    perPage[page - 1].value(row::customErrorMessage).toString().toStdString(),
                    QStringLiteral("Error creating PDF file for page %1 (%2)").arg(page).arg(reason).toStdString());
            }
            EXPECT_EQ(lastRowOfType(exporting::RowConclusion).value(row::conclusionTotals).toString(),
                      QStringLiteral("OK: 0, failed: 3"));
            EXPECT_TRUE(QDir(exportFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty())
                << "nothing cut short is left";
            EXPECT_TRUE(QDir(outputExport().workingFolderPath()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
    }
}

// An image that cannot be written, as on a full disk, fails its row with the defined
// message and the system's one reason, in every format (TIFF reads back what it wrote).
TEST_F(OutputExportTest, AnImageThatCannotBeWrittenTellsTheSystemsReason)
{
    outputExport().setRunsOnCallingThread(true);
    setOutputType(2);
    for (int format : {0, 1, 2}) {
        SCOPED_TRACE(format);
        globals().getOutputValue().insert(out::imagesFormat, format);
        {
            FileSizeLimit full;
            ASSERT_TRUE(outputExport().startExportingButtonAction());
        }
        const QList<QVariantMap> files = fileRows();
        ASSERT_EQ(files.size(), 3);
        for (int i = 0; i < files.size(); ++i) {
            EXPECT_EQ(files[i].value(row::customErrorCode).toInt(), exporting::ImageNotCreated);
            EXPECT_EQ(
                files[i].value(row::customErrorMessage).toString().toStdString(),
                QStringLiteral("Cannot create image file from PDF. (%1)").arg(qt_error_string(EFBIG)).toStdString());
        }
        EXPECT_TRUE(QDir(exportFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// Replace never removes the old file before its successor is complete: when the new
// one cannot be written, the old one is still there, whole.
TEST_F(OutputExportTest, AReplacedFileStaysWholeWhenItsSuccessorCannotBeWritten)
{
    outputExport().setRunsOnCallingThread(true);
    for (int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        QDir(exportFolder()).removeRecursively();
        QDir().mkpath(exportFolder());
        setOutputType(type);
        ASSERT_TRUE(outputExport().startExportingButtonAction());
        QStringList paths;
        for (const QVariantMap &file : fileRows())
            paths << file.value(row::exportFilePath).toString();
        ASSERT_FALSE(paths.isEmpty());
        for (const QString &path : paths) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("previous");
        }

        question().answers.clear();
        for (qsizetype i = 0; i < paths.size(); ++i)
            question().answers << DuplicateFileChoice::Replace;
        {
            FileSizeLimit full;
            ASSERT_TRUE(outputExport().startExportingButtonAction());
        }
        EXPECT_TRUE(question().answers.isEmpty()) << "every file was asked about and replaced";
        const QList<QVariantMap> files = fileRows();
        ASSERT_EQ(files.size(), paths.size());
        for (const QVariantMap &file : files) {
            EXPECT_NE(file.value(row::customErrorCode).toInt(), 0);
            EXPECT_FALSE(file.value(row::overwritePrevious).toBool()) << "the earlier file was kept, not replaced";
        }
        for (const QString &path : paths) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
            EXPECT_EQ(file.readAll(), QByteArray("previous")) << qPrintable(path);
        }
        EXPECT_EQ(QDir(exportFolder()).entryList(QDir::Files | QDir::Hidden).size(), paths.size())
            << "no temporary file is left";
    }
}

TEST_F(OutputExportTest, ADocumentWithoutPagesEndsNormally)
{
    output().setInMemoryPageArray({});
    runExport();
    EXPECT_TRUE(fileRows().isEmpty());
    const QVariantMap conclusion = lastRowOfType(exporting::RowConclusion);
    EXPECT_EQ(conclusion.value(row::conclusionString).toString(), QStringLiteral("Export to PDF completed"));
    EXPECT_EQ(conclusion.value(row::conclusionTotals).toString(), QStringLiteral("OK: 0"));
    EXPECT_TRUE(QDir(exportFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(OutputExportTest, AStoredTypeNoExportMakesWritesNothing)
{
    // Printing is never an export setting; the others are damaged values.
    for (int stored : {3, 7, -1, 100}) {
        SCOPED_TRACE(stored);
        setOutputType(stored);
        runExport();
        EXPECT_TRUE(fileRows().isEmpty());
        EXPECT_EQ(lastRowOfType(exporting::RowConclusion).value(row::conclusionString).toString(),
                  QStringLiteral(" completed"));
        EXPECT_EQ(outputExport().exportOutputType(), OutputExport::kNoRunYet);
        EXPECT_TRUE(QDir(exportFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_TRUE(QDir(outputExport().workingFolderPath()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(OutputExportTest, AProtectedPdfOpensOnlyWithItsPassword)
{
    setOutputType(0);
    globals().getOutputValue().insert(out::encrypt, true);
    globals().getOutputValue().insert(out::pdfPassword, QStringLiteral("s3cret"));
    runExport();
    const QString pdf = exported(QStringLiteral("Untitled.pdf"));
    EXPECT_EQ(fileRows().value(0).value(row::customErrorCode).toInt(), 0);
    EXPECT_EQ(fileRows().value(0).value(row::fileSizeNumber).toLongLong(), QFileInfo(pdf).size());
    EXPECT_EQ(pdfPageCount(pdf), -1);
    const QByteArray uri = QUrl::fromLocalFile(pdf).toEncoded();
    PopplerDocument *document = poppler_document_new_from_file(uri.constData(), "s3cret", nullptr);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(poppler_document_get_n_pages(document), 3);
    g_object_unref(document);
    EXPECT_EQ(QDir(exportFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Untitled.pdf")});
}

TEST_F(OutputExportTest, AProtectionThatFailsIsReportedOnItsRow)
{
    if (!kOpenFileLimitUsable)
        GTEST_SKIP() << "a sanitizer's runtime needs free file descriptors";
    // The last page is drawn; from then on no file can be opened, so the written PDF
    // cannot be read back to be protected.
    outputExport().setRunsOnCallingThread(true);
    globals().getPreferencesValue().insert(prefs::warnBeforeReplacingFiles, false);
    const QString pdf = exported(QStringLiteral("Untitled.pdf"));
    {
        QFile earlier(pdf); // an earlier export, replaced only by a protected successor
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    std::optional<OpenFileLimit> limit;
    m_states.onChange = [&limit](const ExportRunState &state) {
        if (state.progressValue == 3 && !limit)
            limit.emplace();
    };
    globals().getPreferencesValue().insert(prefs::autoSwitchWhenFinished, true);
    setOutputType(0);
    globals().getOutputValue().insert(out::encrypt, true);
    globals().getOutputValue().insert(out::pdfPassword, QStringLiteral("s3cret"));
    ASSERT_TRUE(outputExport().startExportingButtonAction());
    ASSERT_TRUE(limit && limit->active());
    limit.reset();

    const QList<QVariantMap> files = fileRows();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].value(row::customErrorCode).toInt(), exporting::PdfNotProtected);
    EXPECT_EQ(files[0].value(row::customErrorMessage).toString(),
              QStringLiteral("Cannot protect the PDF file with a password. (Too many open files)"));
    // No unprotected copy under the export name, nor anywhere else in the folder.
    QFile earlier(pdf);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    EXPECT_EQ(QDir(exportFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Untitled.pdf")});
    EXPECT_EQ(lastRowOfType(exporting::RowConclusion).value(row::conclusionTotals).toString(),
              QStringLiteral("OK: 0, failed: 1"));
    EXPECT_TRUE(opener().openedFiles.isEmpty()); // an unprotected file is not shown as done
}

// An export writes only inside its folder: a link at an export name, pointing outside,
// is the entry replaced (or kept), never the file written through, whatever the output
// type, the protection and the answer to the existing-file question.
TEST_F(OutputExportTest, ALinkAtAnExportNameIsReplacedNeverWrittenThrough)
{
    outputExport().setRunsOnCallingThread(true);
    globals().getOutputValue().insert(out::imagesFormat, 2);
    const QString outside = m_dir.filePath(QStringLiteral("outside.txt"));
    enum Answer { NotAsked, Replace, AddDigit, Skip, Stop };
    const struct
    {
        int outputType;
        bool protect;
        Answer answer;
    } cases[] = {
        {0, false, NotAsked}, {0, false, Replace}, {0, false, AddDigit}, {0, false, Skip},     {0, false, Stop},
        {0, true, NotAsked},  {0, true, Replace},  {1, false, NotAsked}, {1, false, Replace},  {1, false, AddDigit},
        {1, false, Skip},     {1, true, NotAsked}, {1, true, Replace},   {2, false, NotAsked}, {2, false, Replace},
        {2, false, AddDigit}, {2, false, Stop},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "output type " << c.outputType << ", protected " << c.protect << ", answer " << c.answer);
        QDir(exportFolder()).removeRecursively();
        QDir().mkpath(exportFolder());
        {
            QFile file(outside);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("outside");
        }
        const QString link = exported(c.outputType == 0 ? QStringLiteral("Untitled.pdf")
                                                        : pageFile(1, c.outputType == 1 ? "pdf" : "png"));
        ASSERT_TRUE(QFile::link(outside, link));
        setOutputType(c.outputType);
        globals().getOutputValue().insert(out::encrypt, c.protect);
        globals().getOutputValue().insert(out::pdfPassword, QStringLiteral("s3cret"));
        globals().getPreferencesValue().insert(prefs::warnBeforeReplacingFiles, c.answer != NotAsked);
        question().answers.clear();
        const DuplicateFileChoice choices[] = {DuplicateFileChoice::Replace, DuplicateFileChoice::Replace,
                                               DuplicateFileChoice::AddDigit, DuplicateFileChoice::Skip,
                                               DuplicateFileChoice::Stop};
        question().answers << choices[c.answer];
        ASSERT_TRUE(outputExport().startExportingButtonAction());

        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().toStdString(), "outside") << "the file outside the folder is untouched";
        const QFileInfo entry(link);
        const bool replaced = c.answer == NotAsked || c.answer == Replace;
        EXPECT_EQ(entry.isSymLink(), !replaced);
        if (replaced) {
            EXPECT_TRUE(entry.isFile());
            EXPECT_TRUE(fileRows().value(0).value(row::overwritePrevious).toBool());
            EXPECT_EQ(fileRows().value(0).value(row::fileSizeNumber).toLongLong(), entry.size());
        }
        const QDir folder(exportFolder());
        EXPECT_TRUE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                        .filter(QRegularExpression(QStringLiteral("^\\.")))
                        .isEmpty())
            << "no temporary file is left";
        if (c.answer == AddDigit) {
            EXPECT_TRUE(QFileInfo(fileRows().value(0).value(row::exportFilePath).toString()).isFile());
        }
    }
}

// The unprotected pages of a protected PDF are drawn in the program's private working
// folder, never in the export folder; a run stopped while they are drawn leaves only
// the protected file.
TEST_F(OutputExportTest, AProtectedPdfIsDrawnInThePrivateWorkingFolder)
{
    outputExport().setRunsOnCallingThread(true);
    setOutputType(0);
    globals().getOutputValue().insert(out::encrypt, true);
    globals().getOutputValue().insert(out::pdfPassword, QStringLiteral("s3cret"));
    const QString working = outputExport().workingFolderPath();
    bool drawing = false;
    m_states.onChange = [&](const ExportRunState &state) {
        // Page 2: the page before is finished, whether or not page 2's picture is.
        if (drawing || state.statusText != QStringLiteral("Image: 2.png"))
            return;
        drawing = true;
        const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        EXPECT_TRUE(QDir(exportFolder()).entryList(everything).isEmpty())
            << qPrintable(QDir(exportFolder()).entryList(everything).join(QLatin1Char(' ')));
        EXPECT_EQ(QDir(working).entryList(everything).size(), 1) << "the draft, as an interrupted run would leave it";
        EXPECT_EQ(QFileInfo(working).permissions()
                      & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                          | QFile::ExeUser),
                  QFile::Permissions())
            << "only its user reaches the working folder";
        outputExport().cancelExportButtonAction();
    };
    ASSERT_TRUE(outputExport().startExportingButtonAction());
    ASSERT_TRUE(drawing);

    const QString pdf = exported(QStringLiteral("Untitled.pdf"));
    EXPECT_EQ(QDir(exportFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Untitled.pdf")});
    EXPECT_EQ(pdfPageCount(pdf), -1) << "it opens only with the password";
    EXPECT_EQ(fileRows().value(0).value(row::customErrorCode).toInt(), 0);
    EXPECT_TRUE(QDir(working).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(lastRowOfType(exporting::RowConclusion).value(row::conclusionString).toString(),
              QStringLiteral("Export to PDF stopped"));
}

// A file that cannot be written keeps its defined message and tells why.
TEST_F(OutputExportTest, AFailedRowTellsTheSystemsReason)
{
    outputExport().setRunsOnCallingThread(true);
    globals().getPreferencesValue().insert(prefs::warnBeforeReplacingFiles, false);
    globals().getOutputValue().insert(out::imagesFormat, 2);
    const QString tooLong(NAME_MAX + 1 - 4, QLatin1Char('n')); // with ".pdf" or ".png": one byte too many
    const QString notAFile = QStringLiteral("Not a regular file (a FIFO, socket or device).");
    const auto makeFifo = [this](const QString &name) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(exported(name)).constData(), 0644), 0);
    };
    const struct
    {
        const char *what;
        int outputType;
        std::function<void()> prepare;
        QString reason;
        int failedRows; // the first ones
    } cases[] = {
        {"read-only folder", 0, {}, QStringLiteral("Permission denied"), 1},
        {"read-only folder", 1, {}, QStringLiteral("Permission denied"), 3},
        {"read-only folder", 2, {}, QStringLiteral("Permission denied"), 3},
        {"name too long", 0, [&] { globals().getOutputValue().insert(out::pdfSingleFileName, tooLong); },
         QStringLiteral("File name too long"), 1},
        {"name too long", 2,
         [&] {
             // "Untitled" + text + "001" + ".png"
             fileNaming().setGlobal(tooLong.left(tooLong.size() - 11), model::keys::fileNaming::customText, 1);
         },
         QStringLiteral("File name too long"), 3},
        {"FIFO", 0, [&] { makeFifo(QStringLiteral("Untitled.pdf")); }, notAFile, 1},
        {"FIFO", 1, [&] { makeFifo(pageFile(1, "pdf")); }, notAFile, 1},
        {"FIFO", 2, [&] { makeFifo(pageFile(1, "png")); }, notAFile, 1},
    };
    const QVariantMap naming = globals().getFileNamingValue();
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.what << ", output type " << c.outputType);
        QDir(exportFolder()).removeRecursively();
        QDir().mkpath(exportFolder());
        globals().setFileNamingValue(naming);
        globals().getOutputValue().remove(out::pdfSingleFileName);
        if (c.prepare)
            c.prepare();
        setOutputType(c.outputType);
        const QStringList before =
            QDir(exportFolder()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        {
            std::optional<ReadOnlyFolder> readOnly;
            if (QByteArray(c.what) == "read-only folder")
                readOnly.emplace(exportFolder());
            ASSERT_TRUE(outputExport().startExportingButtonAction());
        }
        const QList<QVariantMap> files = fileRows();
        ASSERT_EQ(files.size(), c.outputType == 0 ? 1 : 3);
        const exporting::ExportErrorCode code = c.outputType == 0   ? exporting::SingleFileNotCreated
                                                : c.outputType == 1 ? exporting::PageFileNotCreated
                                                                    : exporting::ImageNotCreated;
        for (int i = 0; i < files.size(); ++i) {
            const QString message = files[i].value(row::customErrorMessage).toString();
            if (i < c.failedRows) {
                EXPECT_EQ(files[i].value(row::customErrorCode).toInt(), code);
                EXPECT_EQ(message, exporting::exportErrorMessage(code, i + 1) + QStringLiteral(" (") + c.reason
                                       + QLatin1Char(')'));
                EXPECT_FALSE(files[i].value(row::overwritePrevious).toBool());
            } else {
                EXPECT_EQ(files[i].value(row::customErrorCode).toInt(), 0) << qPrintable(message);
            }
        }
        // What was there stays as it was (a FIFO stays a FIFO); nothing half-made is left.
        QStringList after =
            QDir(exportFolder()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        for (int i = c.failedRows; i < files.size(); ++i)
            after.removeOne(QFileInfo(files[i].value(row::exportFilePath).toString()).fileName());
        EXPECT_EQ(after, before);
        for (const QString &name : before)
            EXPECT_FALSE(QFileInfo(exported(name)).isFile()) << qPrintable(name) << " was replaced";
    }
}

TEST_F(OutputExportTest, PagesCarryTheirTextsAndThePrintOnlyItsCaptions)
{
    QVariantMap &document = globals().getDocumentValue();
    document.insert(doc::headersOn, true);
    document.insert(doc::headersCaption, QVariantList{QStringLiteral("HEAD")});
    document.insert(doc::footersOn, true);
    document.insert(doc::footersCaption, QVariantList{QStringLiteral("FOOT")});
    document.insert(doc::watermarkOn, true);
    document.insert(doc::watermarkCaption, QVariantList{QStringLiteral("MARK")});
    document.insert(doc::watermarkAngle, 0);
    globals().getCaptionsValue().insert(model::keys::captions::addCaptions, true);
    for (int page = 0; page < 3; ++page)
        output().setPageItemObject(QStringLiteral("Caption %1").arg(page + 1), model::keys::pageItem::captionText, page,
                                   0, 0);
    const auto readPdf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? textpdf::readPage(file.readAll()) : textpdf::PageText();
    };

    // The watermark once on the page (placement 0) or in the frame (placement 1).
    setOutputType(1);
    const QRectF frame =
        platform::rectFromString(output().getPageItemObject(model::keys::pageItem::pictureBoxRect, 1, 0, 0).toString());
    for (int placement : {0, 1}) {
        document.insert(doc::watermarkPlacement, placement);
        QDir(exportFolder()).removeRecursively();
        QDir().mkpath(exportFolder());
        runExport();
        const textpdf::PageText page2 = readPdf(exported(pageFile(2, "pdf")));
        for (const QString &word : {QStringLiteral("HEAD"), QStringLiteral("FOOT"), QStringLiteral("MARK")})
            EXPECT_EQ(page2.text.count(word), 1) << qPrintable(word) << " placement " << placement;
        EXPECT_TRUE(page2.text.contains(QLatin1String("Caption 2"))) << qPrintable(page2.text);
        const QRectF mark = page2.wordBox(QStringLiteral("MARK"));
        EXPECT_EQ(frame.contains(mark), placement == 1) << placement;
    }

    // Printing: the captions, and no header, footer or watermark.
    exporting::ExportSnapshot run =
        exporting::ExportSnapshot::take(model::OutputType::Printing, globals(), output(), fileNaming());
    run.workingFolderPath = outputExport().workingFolderPath();
    run.documentName = QStringLiteral("Print");
    outputExport().exportDocument(run);
    const textpdf::PageText printed = readPdf(QDir(run.workingFolderPath).filePath(QStringLiteral("Print.pdf")));
    EXPECT_TRUE(printed.text.contains(QLatin1String("Caption 1"))) << qPrintable(printed.text);
    for (const QString &word : {QStringLiteral("HEAD"), QStringLiteral("FOOT"), QStringLiteral("MARK")})
        EXPECT_FALSE(printed.text.contains(word)) << qPrintable(word);
}

TEST_F(OutputExportTest, ThePrintRenderDrawsEveryPageAndWritesNoRows)
{
    globals().getDocumentValue().insert(doc::headersOn, true);
    outputExport().setExportPagesType(1); // printing ignores the export range
    outputExport().setExportFromPageIndex(1);
    outputExport().setExportToPageIndex(1);
    QList<int> printed;
    QObject::connect(&outputExport(), &OutputExport::printPageDrawn, [&printed](int page, int count) {
        EXPECT_EQ(count, 3);
        printed << page;
    });
    exporting::ExportSnapshot run =
        exporting::ExportSnapshot::take(model::OutputType::Printing, globals(), output(), fileNaming());
    run.workingFolderPath = outputExport().workingFolderPath();
    run.documentName = QStringLiteral("Trip: day 1.vldoc");
    outputExport().exportDocument(run);
    const QString pdf = QDir(outputExport().workingFolderPath()).filePath(QStringLiteral("Trip- day 1.pdf"));
    EXPECT_EQ(pdfPageCount(pdf), 3);
    EXPECT_EQ(printed, (QList<int>{1, 2, 3}));
    EXPECT_FALSE(history().hasOutputLog());
    EXPECT_TRUE(m_states.states.isEmpty()); // printing shows no status
}

// Closing stops the run and waits for its thread without running the event loop: a
// question the run waits for is answered Stop, and nothing it posted is handled.
TEST_F(OutputExportTest, ClosingDuringARunStopsItWithoutTheEventLoop)
{
    setOutputType(1);
    QFile(exported(pageFile(1, "pdf"))).open(QIODevice::WriteOnly); // asked about at once
    QFile(exported(pageFile(2, "pdf"))).open(QIODevice::WriteOnly);
    ASSERT_TRUE(outputExport().startExportingButtonAction());
    bool eventLoopRan = false;
    QTimer::singleShot(0, [&eventLoopRan] { eventLoopRan = true; });
    closeProgram();
    EXPECT_FALSE(eventLoopRan);
    QCoreApplication::processEvents();
    EXPECT_TRUE(question().askedNames.isEmpty()) << "a question of a closed run is not asked";
    for (const QString &name : QDir(exportFolder()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_EQ(QFileInfo(exported(name)).size(), 0) << qPrintable(name) << " was written";
}

TEST_F(OutputExportTest, ClosingWhileTheQuestionIsShownStopsTheRun)
{
    setOutputType(1);
    QFile(exported(pageFile(2, "pdf"))).open(QIODevice::WriteOnly);
    question().onAsk = [this] { closeProgram(); };
    ASSERT_TRUE(outputExport().startExportingButtonAction());
    QDeadlineTimer deadline(600000);
    while (programOpen() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(programOpen()) << "the question was never asked";
    EXPECT_EQ(question().askedNames, QList<QString>{pageFile(2, "pdf")});
    // Page 1 was written whole; the file asked about was left alone; page 3 never began.
    EXPECT_EQ(pdfPageCount(exported(pageFile(1, "pdf"))), 1);
    EXPECT_EQ(QFileInfo(exported(pageFile(2, "pdf"))).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(exported(pageFile(3, "pdf"))));
}

TEST(OutputExportNames, FileNameForPrint)
{
    const struct
    {
        QString documentName;
        QString expected;
    } cases[] = {
        {QStringLiteral("a/b:c.vldoc"), QStringLiteral("a-b-c.pdf")},
        {QStringLiteral("   "), QStringLiteral("Untitled.pdf")},
        {QString(), QStringLiteral("Untitled.pdf")},
        {QStringLiteral("Holiday.2024.vltmp"), QStringLiteral("Holiday.2024.pdf")},
        {QStringLiteral(" Trip \n"), QStringLiteral("Trip.pdf")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OutputExport::fileNameForPrint(c.documentName), c.expected) << qPrintable(c.documentName);
}

// What writes cut short by a killed program leave in a folder goes with the next export
// into that folder, whichever folder it is; a file another running instance is writing
// there stays, as do links and a person's own files.
TEST_F(OutputExportTest, AnExportRemovesWhatKilledWritersLeftInItsFolder)
{
    setOutputType(0);
    const QDir out(exportFolder());
    const QString outside = m_dir.filePath(QStringLiteral("outside"));
    for (const QString &path : {outside, out.filePath(QStringLiteral("notes.part")),
                                out.filePath(QStringLiteral(".0123456789abcdef.part.txt"))}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    ASSERT_TRUE(QFile::link(outside, out.filePath(QStringLiteral(".fedcba9876543210.part"))));
    UnfinishedWriterProcess killed({out.filePath(QStringLiteral("Untitled.pdf"))});
    UnfinishedWriterProcess running({out.filePath(QStringLiteral("Elsewhere.pdf"))});
    ASSERT_FALSE(killed.writtenName().isEmpty());
    ASSERT_FALSE(running.writtenName().isEmpty());
    killed.kill();
    ASSERT_TRUE(QFileInfo::exists(out.filePath(killed.writtenName()))) << "what the killed writer left";

    runExport();
    EXPECT_EQ(fileRows().value(0).value(row::customErrorCode).toInt(), 0);
    QStringList expected{QStringLiteral(".0123456789abcdef.part.txt"), QStringLiteral(".fedcba9876543210.part"),
                         running.writtenName(), QStringLiteral("Untitled.pdf"), QStringLiteral("notes.part")};
    expected.sort();
    const QStringList left =
        out.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left.join(QStringLiteral(", ")).toStdString(), expected.join(QStringLiteral(", ")).toStdString());
    EXPECT_TRUE(QFileInfo::exists(outside));
}

} // namespace
} // namespace vellora::testing
