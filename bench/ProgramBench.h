#pragma once

// For benchmarks that run the program as the composition root puts it together.

#include "BenchSupport.h"
#include "ExportCorpus.h"
#include "app/CompositionRoot.h"
#include "model/FileListEntry.h"
#include "model/ModelRoot.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/PicturesKeys.h"
#include "settings/LayoutFields.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <vector>

namespace vellora::bench {

// `count` small JPEGs (160 × 120) kept in the benchmarks' cache folder between runs;
// fewer when they cannot be written.
inline QStringList smallPictureCorpus(int count)
{
    ExportCorpusOptions small;
    small.width = 160;
    small.height = 120;
    small.pngEvery = 0;
    small.pdfEvery = 0;
    return ensureExportCorpus(cacheFolder(QStringLiteral("frame-editing-corpus")), count, small);
}

// Puts the pictures in the open document's list as one list (their facts made up, so
// that no file is read for them) and lets them flow onto the pages.
inline void loadPictureList(model::ModelRoot &model, const QStringList &paths)
{
    model::Globals &globals = model.globals();
    QVariantList list;
    list.reserve(paths.size());
    model::fileListEntry::FileFacts facts;
    facts.kind = QStringLiteral("JPEG image");
    facts.modified = facts.created = QDateTime::currentDateTime();
    facts.size = 6000;
    for (const QString &path : paths) {
        QVariantMap entry = model::fileListEntry::createWith(path, facts);
        entry.insert(model::keys::fileList::rowSelected, false);
        list.append(entry);
    }
    globals.setFolderFileListValue(list);
    globals.getPicturesValue().insert(model::keys::pictures::fileListCount, int(list.size()));
    globals.pageModelFlags().fileListChanged = true;
    model.output().updatePreviewNow();
    QCoreApplication::processEvents();
}

// A new document of `pages` pages of rows × columns frames, set as a user sets it, holding
// the pictures. False when the program refused one of the steps.
inline bool makeProgramDocument(app::CompositionRoot &root, const QStringList &paths, int pages, int rows, int columns)
{
    model::ModelRoot &model = root.model();
    if (!model.appDocuments().createNewAppDocumentSplashScreen({pages, 0, true}))
        return false;
    settings::LayoutFields *fields = settings::LayoutFields::instancePointer();
    if (!fields)
        return false;
    fields->endEditing(settings::LayoutField::Rows, QString::number(rows));
    fields->endEditing(settings::LayoutField::Columns, QString::number(columns));
    loadPictureList(model, paths);
    return true;
}

// Runs the event loop for `ms`, as the program runs while a user looks at the window:
// thumbnails arrive and the window repaints.
inline void runEventLoopFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

// Shows the page (0-based) and gives its thumbnails time to be decoded, so that their
// decodes fall in no figure.
inline void showPageSettled(model::ModelRoot &model, qint64 page, int settleMs = 3000)
{
    model::Output &output = model.output();
    output.setPreviewPageNumber(int(page + 1));
    output.pageArray().selectPages({int(page)});
    output.updatePreviewNow();
    runEventLoopFor(settleMs);
}

// The median and the slowest of a benchmark's figures.
struct Spread
{
    double median = 0;
    double slowest = 0;
};
inline Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

// The machine's load average over 1, 5 and 15 minutes, to print beside the figures.
inline QByteArray loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? load.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

} // namespace vellora::bench
