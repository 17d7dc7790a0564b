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
#include <QThread>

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

// Shows the page (0-based) and gives its thumbnails time to be decoded, so that their
// decodes fall in no figure.
inline void showPageSettled(model::ModelRoot &model, qint64 page, int settleMs = 3000)
{
    model::Output &output = model.output();
    output.setPreviewPageNumber(int(page + 1));
    output.pageArray().selectPages({int(page)});
    output.updatePreviewNow();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < settleMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
}

} // namespace vellora::bench
