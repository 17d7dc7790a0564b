#pragma once

#include "export/FileNaming.h"
#include "model/PageTextComposer.h"
#include "model/SettingEnums.h"

#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace vellora::model {
class Globals;
class Output;
} // namespace vellora::model

namespace vellora::exporting {

// Everything an export or print run reads, copied on the main thread when the run
// starts. The export thread reads nothing live: the copies are implicitly shared, so
// taking them is cheap and a later change on the main thread detaches its own copy.
struct ExportSnapshot
{
    // What the run produces; Preview for a stored type no export makes: nothing is drawn.
    model::OutputType outputType = model::OutputType::SinglePdf;

    QVariantMap document;
    QVariantMap captions;
    QVariantMap output;
    QVariantMap preferences;
    QVariantList pages; // the page array; empty when the document has none
    qint64 rowCount = 0;
    qint64 columnCount = 0;

    // 0-based pages to draw, both included (first > last: none).
    qint64 firstPage = 0;
    qint64 lastPage = -1;

    QString documentName;
    QString destFolderPath;
    QString workingFolderPath;
    FileNameComposer naming{QVariantMap(), QString()};
    model::PageTextEnvironment textEnvironment;

    // The run's settings and pages from the live model, for `outputType`; the page range
    // is the caller's to set.
    static ExportSnapshot take(model::OutputType outputType, model::Globals &globals, const model::Output &output,
                               const FileNaming &fileNaming);

    // Page size in points, read as single-precision values.
    QSizeF pageSize() const;
};

} // namespace vellora::exporting
