// What the page model costs: the heap bytes of one cell (and of one picture-list entry)
// measured over a flowed document of 20,000 cells, then the largest document allowed
// (every cell the page model may hold, each with a picture of its own) flowed, saved and
// opened again, with its time, file size, archive values and peak memory. No picture file
// is read: the list entries name files that need not exist.
#include "model/DocumentFile.h"
#include "model/FileListEntry.h"
#include "model/Globals.h"
#include "model/Output.h"
#include "model/PageModel.h"
#include "model/keys/AreaNames.h"
#include "model/keys/DocumentFileKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PageInfoKeys.h"
#include "model/keys/PicturesKeys.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <optional>
#include <string>
#include <unistd.h>

using namespace vellora;

namespace {

namespace k = model::keys::fileList;

// Bytes handed out by the allocator now.
double heapBytes()
{
    return double(mallinfo2().uordblks);
}

// The process's peak resident memory (VmHWM: unlike ru_maxrss, not inherited across exec).
double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

double residentMegabytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double secondsOf(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Entries as the picture list makes them: every key, a path of a real length, its own dates.
QVariantList pictureList(qint64 count)
{
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);
    QVariantList list;
    list.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        QVariantMap entry = model::fileListEntry::createWith(
            QStringLiteral("/home/someone/Pictures/2026/Summer holiday in the mountains/Day %1/IMG_%2.jpg")
                .arg(i / 200)
                .arg(i, 6, 10, QLatin1Char('0')),
            {QStringLiteral("JPEG image"), base.addSecs(i), base.addSecs(i - 86400), 4'000'000 + i});
        entry.insert(k::rowSelected, false);
        list.append(entry);
    }
    return list;
}

struct Flowed
{
    double seconds = 0;
    double listBytes = 0;
    double pageModelBytes = 0;
    qint64 cells = 0;
};

// Flows `pictures` pictures into pages of rows × columns, adding the pages it needs.
Flowed flowDocument(model::Globals &globals, model::Output &output, int rows, int columns, qint64 pictures)
{
    QVariantMap &document = globals.getDocumentValue();
    document.insert(model::keys::document::rowCount, rows);
    document.insert(model::keys::document::columnCount, columns);
    document.insert(model::keys::document::pictureFrameAngle, 3);
    document.insert(model::keys::document::pictureFrameAngleRandomize, true);
    globals.getOutputValue().insert(model::keys::output::numberOfPages, 1);
    output.recreatePageInfoArrayInMemory();

    Flowed flowed;
    const double beforeList = heapBytes();
    globals.setFolderFileListValue(pictureList(pictures));
    globals.getPicturesValue().insert(model::keys::pictures::fileListCount, int(pictures));
    const double beforeFlow = heapBytes();
    flowed.listBytes = beforeFlow - beforeList;
    flowed.seconds = secondsOf([&] {
        model::PageModelFlags &flags = globals.pageModelFlags();
        flags.autoAddPagesRequested = true;
        flags.frameAnglesNeedReset = true;
        output.updatePageInfoArray();
    });
    // The write-back of each picture's page rebuilt the entries: the list is measured apart.
    flowed.pageModelBytes = heapBytes() - beforeFlow;
    flowed.cells = output.pageCount() * rows * columns;
    return flowed;
}

QVariantMap wholeDocument(model::Globals &globals, const model::Output &output)
{
    namespace area = model::keys::area;
    globals.getPageInfoValue().insert(model::keys::pageInfo::pageInfoArray, output.inMemoryPageArray());
    return {{model::keys::documentFile::documentVersion, model::kDocumentFileVersion},
            {area::pictures, globals.getPicturesValue()},
            {area::document, globals.getDocumentValue()},
            {area::captions, globals.getCaptionsValue()},
            {area::output, globals.getOutputValue()},
            {area::folderFileList, globals.getFolderFileListValue()},
            {area::fileNaming, globals.getFileNamingValue()},
            {area::pageInfo, globals.getPageInfoValue()}};
}

// Opens the file in a process of its own, so that its peak memory is the reading's alone.
int openAndReport(const QString &path)
{
    QString error;
    bool opened = false;
    // The document read is kept past the timing: opening installs it, it does not free it.
    std::optional<model::DocumentReadResult> read;
    const double seconds = secondsOf([&] {
        read = model::readDocumentFile(path);
        opened = read->ok();
        if (!opened)
            error = read->failure.informative;
    });
    std::printf("  open:       %7.2f s; %s; peak of the opening process %.0f MB\n", seconds,
                opened ? "opened" : qPrintable(error), peakMegabytes());
    return opened ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--open")
        return openAndReport(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir dir;
    const auto composer = [](const QString &path, qint64 sequence, qint64 page) {
        return QStringLiteral("%1 — picture %2, page %3")
            .arg(path.section(QLatin1Char('/'), -1))
            .arg(sequence)
            .arg(page);
    };

    // One cell: 1,000 pages of 5 × 4, every cell with a picture and a caption.
    {
        model::Globals globals(QDir(dir.path()).filePath(QStringLiteral("cell.ini")));
        globals.loadAllAtStartup();
        model::Output output(globals);
        output.setCaptionComposer(composer);
        const Flowed flowed = flowDocument(globals, output, 5, 4, 20'000);
        std::printf("page model of %lld cells, each with a picture and a caption:\n",
                    static_cast<long long>(flowed.cells));
        std::printf("  %8.0f bytes per cell (with its page's share)\n", flowed.pageModelBytes / double(flowed.cells));
        std::printf("  %8.0f bytes per picture-list entry\n", flowed.listBytes / double(flowed.cells));
    }

    // The largest document allowed.
    constexpr int rows = 5;
    constexpr int columns = 5;
    constexpr qint64 pictures = model::kMaximumCellCount;
    model::Globals globals(QDir(dir.path()).filePath(QStringLiteral("largest.ini")));
    globals.loadAllAtStartup();
    model::Output output(globals);
    output.setCaptionComposer(composer);
    const double heapAtStart = heapBytes();
    const Flowed flowed = flowDocument(globals, output, rows, columns, pictures);
    const QVariantMap document = wholeDocument(globals, output);
    qint64 values = 0;
    const double countSeconds = secondsOf([&] { values = model::archiveValueCount(document); });
    std::printf("largest document: %lld pages of %d x %d = %lld cells (at most %lld), %lld pictures\n",
                static_cast<long long>(output.pageCount()), rows, columns, static_cast<long long>(flowed.cells),
                static_cast<long long>(model::kMaximumCellCount), static_cast<long long>(pictures));
    std::printf("  flow:       %7.2f s; page model %7.1f MB, picture list %7.1f MB, heap in all %7.1f MB\n",
                flowed.seconds, flowed.pageModelBytes / 1048576.0, flowed.listBytes / 1048576.0,
                (heapBytes() - heapAtStart) / 1048576.0);
    std::printf("  archive values: %lld of %lld allowed, counted in %.2f s\n", static_cast<long long>(values),
                static_cast<long long>(platform::plist::Limits{}.maxValues), countSeconds);

    const QString path = QDir(dir.path()).filePath(QStringLiteral("largest.vldoc"));
    QString error;
    bool saved = false;
    const double residentBeforeSave = residentMegabytes();
    const double saveSeconds = secondsOf([&] { saved = model::writeDocumentFile(path, document, &error); });
    std::printf("  save:       %7.2f s; %s, %.1f MB of %.0f MB allowed; resident %.0f MB before, peak %.0f MB\n",
                saveSeconds, saved ? "written" : qPrintable(error), double(QFileInfo(path).size()) / 1048576.0,
                double(platform::plist::Limits{}.maxBytes) / 1048576.0, residentBeforeSave, peakMegabytes());
    std::fflush(stdout);

    const int opened =
        saved ? QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--open"), path}) : 1;
    return saved && opened == 0 && flowed.cells == model::kMaximumCellCount ? 0 : 1;
}
