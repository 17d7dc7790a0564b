// What the benchmark programs share: where their corpora are kept, the memory and CPU
// figures of this process, reading a figure back from a child's line, and the document
// the export benchmarks lay out and export.
#pragma once

#include "export/ExportHistory.h"
#include "export/FileNaming.h"
#include "export/OutputExport.h"
#include "model/Captions.h"
#include "model/FileListEntry.h"
#include "model/Globals.h"
#include "model/Output.h"
#include "model/PageModel.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PicturesKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "render/FrameDrawing.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSizeF>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <vector>

namespace vellora::bench {

// <user cache>/vellora-bench/<name> (the temporary folder where there is no cache folder):
// corpora made there are reused by later runs.
inline QString cacheFolder(const QString &name)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/vellora-bench/") + name;
}

// A figure of /proc/self/status in MB: "VmHWM:" is the peak resident size, "VmRSS:" the
// present one. Unlike getrusage's peak, it starts afresh in a new program.
inline double statusMegabytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Starts the peak resident size ("VmHWM:") again from the present size.
inline void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// User and system CPU time of this process so far.
inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The number written after `word` in a child's line ("decode 1.25 s, …"), or 0.
inline double figure(const QString &line, const QString &word)
{
    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qsizetype i = parts.indexOf(word);
    return i >= 0 && i + 1 < parts.size() ? parts[i + 1].toDouble() : 0;
}

// How the export document differs from the default settings.
struct ExportLayout
{
    std::optional<QSizeF> page; // points; the default page where empty
    int rows = 0;               // 0: the default grid
    int columns = 0;
    int dpi = 300;
    int qualityType = -1; // index of the picture quality; the default where negative
    QString pdfName = QStringLiteral("export");
};

// A document with default settings but for the layout given, the pictures flowed in with
// their captions, exported as one PDF into `folder`, with the layout's time.
struct ExportDocument
{
    QTemporaryDir settings;
    std::unique_ptr<model::Globals> globals;
    std::unique_ptr<model::Output> output;
    std::unique_ptr<model::Captions> captions;
    double layoutSeconds = 0;

    ExportDocument(const QStringList &paths, const QString &folder, const ExportLayout &layout = {})
    {
        namespace doc = model::keys::document;
        namespace out = model::keys::output;
        globals = std::make_unique<model::Globals>(settings.filePath(QStringLiteral("defaults.ini")));
        globals->loadAllAtStartup();
        output = std::make_unique<model::Output>(*globals);
        captions = std::make_unique<model::Captions>(*globals);
        output->setCaptionComposer(model::composeCaptionForPicture);
        QVariantMap &document = globals->getDocumentValue();
        if (layout.page) {
            document.insert(doc::width, float(layout.page->width()));
            document.insert(doc::height, float(layout.page->height()));
        }
        if (layout.rows > 0 && layout.columns > 0) {
            document.insert(doc::rowCount, layout.rows);
            document.insert(doc::columnCount, layout.columns);
        }
        QVariantList list;
        for (const QString &path : paths)
            list.append(model::fileListEntry::create(path));
        globals->setFolderFileListValue(list);
        globals->getPicturesValue().insert(model::keys::pictures::fileListCount, int(list.size()));
        globals->getPreferencesValue().insert(model::keys::preferences::destFolderPath, folder);
        // The run hands none of its files to the desktop.
        globals->getPreferencesValue().insert(model::keys::preferences::autoSwitchWhenFinished, false);
        QVariantMap &outputSettings = globals->getOutputValue();
        outputSettings.insert(out::outputType, 0);
        outputSettings.insert(out::pdfResolution, layout.dpi);
        if (layout.qualityType >= 0)
            outputSettings.insert(out::pdfExportImageQualityType, layout.qualityType);
        outputSettings.insert(out::pdfSingleFileName, layout.pdfName);
        globals->pageModelFlags().autoAddPagesRequested = true;
        QElapsedTimer timer;
        timer.start();
        output->updatePageInfoArray();
        layoutSeconds = double(timer.nsecsElapsed()) / 1e9;
    }

    // The frames the export draws, in drawing order.
    std::vector<render::FrameCell> cells() const
    {
        std::vector<render::FrameCell> result;
        for (const QVariant &page : output->inMemoryPageArray())
            for (int r = 0; r < output->rowCount(); ++r)
                for (int c = 0; c < output->columnCount(); ++c) {
                    const QVariantMap item = page.toMap().value(model::pageItemKey(r, c)).toMap();
                    if (model::itemTypeHoldsPicture(item.value(model::keys::pageItem::itemType, -1).toInt()))
                        result.push_back(render::FrameCell::fromPageItem(item));
                }
        return result;
    }
    render::FrameDrawingSettings frameSettings() const
    {
        return render::FrameDrawingSettings::fromSettings(render::OutputType::SinglePdf, globals->getDocumentValue(),
                                                          globals->getCaptionsValue(), globals->getOutputValue(),
                                                          globals->getPreferencesValue());
    }
};

// Starts the export run as the Start button does and runs the event loop until it ends;
// false when it did not start.
inline bool exportToEnd(exporting::OutputExport &run)
{
    QObject::connect(&run, &exporting::OutputExport::runEnded, QCoreApplication::instance(), &QCoreApplication::quit);
    if (!run.startExportingButtonAction())
        return false;
    QCoreApplication::exec();
    return true;
}

} // namespace vellora::bench
