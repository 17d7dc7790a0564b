/*
 * Copies the settings, pages and naming state of the live model into one value, so that a run can
 * read them without going back to the model. The destination folder is read from the preferences
 * copy taken a few steps earlier, so the two cannot disagree.
 */
#include "export/ExportSnapshot.h"

#include "model/AppDocuments.h"
#include "model/Globals.h"
#include "model/Output.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/PreferencesKeys.h"

namespace vellora::exporting {

ExportSnapshot ExportSnapshot::take(model::OutputType outputType, model::Globals &globals, const model::Output &output,
                                    const FileNaming &fileNaming)
{
    ExportSnapshot run;
    run.naming = fileNaming.snapshot();
    run.outputType = outputType;
    run.document = globals.getDocumentValue();
    run.captions = globals.getCaptionsValue();
    run.output = globals.getOutputValue();
    run.preferences = globals.getPreferencesValue();
    run.pages = output.inMemoryPageArray();
    run.rowCount = output.rowCount();
    run.columnCount = output.columnCount();
    run.firstPage = 0;
    // Pages count from 0, so three pages give the range 0 to 2. An empty array gives -1, which
    // lies before firstPage and so means no page.
    run.lastPage = run.pages.size() - 1;
    run.documentName = model::appDocumentsCurrentName();
    run.destFolderPath = run.preferences.value(model::keys::preferences::destFolderPath).toString();
    run.textEnvironment = model::PageTextEnvironment::system();
    return run;
}

QSizeF ExportSnapshot::pageSize() const
{
    return QSizeF(document.value(model::keys::document::width).toFloat(),
                  document.value(model::keys::document::height).toFloat());
}

} // namespace vellora::exporting
