/*
 * Saves the current document, saves it to another file, and opens document files as further
 * records. The settings store is the working copy: saving gathers its areas into one dictionary
 * and writes that, while opening installs a file's areas into the store and then appends a record
 * for them. Save hands templates and documents without a file to Save As, passing the name in
 * m_proposedSaveName and reading the written path from m_lastSavedPath. Before a write, the
 * pending change is committed and the live page array is copied into the store, because the
 * dictionary holds only what the store holds.
 */
#include "model/AppDocuments.h"

#include "model/DocumentDialogs.h"
#include "model/Globals.h"
#include "model/Output.h"
#include "model/RecentDocuments.h"
#include "model/UserInteraction.h"
#include "model/keys/AreaNames.h"
#include "model/keys/DocumentFileKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/PageInfoKeys.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace vellora::model {
namespace {

namespace area = keys::area;
namespace rec = keys::openDocument;

// The path with the format's extension: the panel's choice decides, whatever was typed.
QString pathWithExtension(const QString &path, DocumentFormat format)
{
    // Another suffix is kept and the wanted one added after it: with the extension "abc",
    // "plan.v2" becomes "plan.v2.abc", while "plan.ABC" is returned as typed.
    const QString extension = extensionOf(format);
    if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) == 0)
        return path;
    return path + u'.' + extension;
}

} // namespace

// Reads the store as it stands. Page changes that exist only in the output controller's live array
// are missing unless storeLivePageArray() ran first.
QVariantMap AppDocuments::dictionaryForEntireDocument() const
{
    return {
        {keys::documentFile::documentVersion, QVariant(kDocumentFileVersion)},
        {area::pictures, m_globals.getPicturesValue()},
        {area::document, m_globals.getDocumentValue()},
        {area::captions, m_globals.getCaptionsValue()},
        {area::output, m_globals.getOutputValue()},
        {area::folderFileList, m_globals.getFolderFileListValue()},
        {area::fileNaming, m_globals.getFileNamingValue()},
        {area::pageInfo, m_globals.getPageInfoValue()},
    };
}

void AppDocuments::storeLivePageArray()
{
    // An empty live array is not copied, so it cannot wipe the pages already held in the area.
    if (!m_output.inMemoryPageArray().isEmpty())
        m_globals.getPageInfoValue().insert(keys::pageInfo::pageInfoArray, m_output.inMemoryPageArray());
}

// Each call uses up a number, even if the dialog that shows the name is then cancelled.
QString AppDocuments::nextUntitledBaseName()
{
    return tr("Untitled-%1").arg(m_untitledCounter++);
}

DocumentFileLimits AppDocuments::documentFileLimits() const
{
    return {m_archiveLimits, m_output.pageModelLimits()};
}

// The current document is skipped, so saving it over its own file is allowed. Records without a
// disk file are skipped too, as their path is just a proposed name.
int AppDocuments::otherDocumentWithFile(const QString &path) const
{
    const QString wanted = sameFileKey(path);
    for (int i = 0; i < m_records.size(); ++i) {
        if (i != m_currentIndex && recordFlag(i, rec::hasDiskFile)
            && sameFileKey(record(i).value(rec::documentPath).toString()) == wanted)
            return i;
    }
    return -1;
}

// Reports a failed write to the user itself, so callers only have to stop on false and leave the
// record's flags alone.
bool AppDocuments::writeDocument(const QString &path, const QVariantMap &document)
{
    QString error;
    if (writeDocumentFile(path, document, &error, documentFileLimits()))
        return true;
    userInteraction().showModalAlert(tr("Error saving document."), error, tr("OK"), {}, AlertStyle::Critical);
    return false;
}

QVariantList AppDocuments::strippedForTemplate(const QVariantList &pages) const
{
    // The output controller gets a copy, so the caller's page list stays as it was.
    QVariantList copy = pages;
    return m_output.pageInfoArrayStrippingContentForTemplate(copy);
}

void AppDocuments::saveCurrentAppDocumentAction()
{
    if (!currentRecord())
        return;
    // A change of the last half second is the document's before anything is decided.
    commitPendingChange();
    // The index and a copy of the record are taken after the commit, so they describe the document
    // with its pending change already counted.
    const int index = m_currentIndex;
    const QVariantMap current = record(index);

    const bool isTemplate = current.value(rec::isTemplate).toBool();
    if (isTemplate || !current.value(rec::hasDiskFile).toBool()) {
        // A template is never overwritten by Save: it is saved as a new document.
        m_proposedSaveName = isTemplate ? tr("Untitled-%1.%2").arg(m_untitledCounter++).arg(documentFileExtension)
                                        : current.value(rec::documentPath).toString();
        // The proposed name is valid for this one call. It is cleared whatever the result, or a
        // later Save As would offer it instead of the next untitled name.
        const bool saved = saveAppDocumentAs();
        m_proposedSaveName.clear();
        if (saved) {
            setRecordValue(index, rec::hasDiskFile, QVariant(true));
            setRecordValue(index, rec::documentPath, QVariant(m_lastSavedPath));
            setRecordValue(index, rec::modified, QVariant(false));
        }
    } else {
        storeLivePageArray();
        // A failed write returns before the modified state is cleared, so the document still
        // counts as unsaved.
        if (!writeDocument(current.value(rec::documentPath).toString(), dictionaryForEntireDocument()))
            return;
        setRecordValue(index, rec::modified, QVariant(false));
    }

    // Also reached when Save As was cancelled. The pending change is not lost then, because
    // commitPendingChange() has already moved it into the record's modified state, which stays
    // set.
    m_globals.clearSettingsChanged();
    startCheckForModifiedAppDocumentTimer();
    setDocumentEditedWindowIndicator();
    updateAllDocumentButtons();
}

bool AppDocuments::saveAppDocumentAs()
{
    // Both results are reset first, so after any early return they cannot report the file of an
    // earlier save.
    m_lastSavedPath.clear();
    m_lastSaveAsSucceeded = false;
    if (!currentRecord())
        return false;
    commitPendingChange();

    // A proposed name loses its last suffix here, since the panel's format decides the extension:
    // "Untitled-3.abc" is offered as "Untitled-3". Without a proposal the next untitled number is
    // taken.
    const QString name =
        m_proposedSaveName.isEmpty() ? nextUntitledBaseName() : QFileInfo(m_proposedSaveName).completeBaseName();
    const std::optional<SaveLocation> location =
        documentDialogs().askSaveLocation(tr("Save current document as:"), name);
    if (!location || location->path.isEmpty())
        return false;
    const bool asTemplate = location->format == DocumentFormat::Template;
    // The extension is settled before the check for other open documents, so the check compares
    // the path that will really be written.
    const QString path = QFileInfo(pathWithExtension(location->path, location->format)).absoluteFilePath();
    // Two open documents on one file would overwrite each other's work unasked.
    if (const int other = otherDocumentWithFile(path); other >= 0) {
        userInteraction().showModalAlert(
            tr("Error saving document."),
            tr("“%1” is the file of another open document. Close that document first, or save "
               "under another name.")
                .arg(QFileInfo(record(other).value(rec::documentPath).toString()).fileName()),
            tr("OK"), {}, AlertStyle::Warning);
        return false;
    }

    storeLivePageArray();
    QVariantMap document = dictionaryForEntireDocument();
    if (asTemplate)
        document =
            templateDocumentFrom(document, [this](const QVariantList &pages) { return strippedForTemplate(pages); });
    // Nothing in the record has changed up to here, so a failed write leaves the document tied to
    // its former file, if it had one.
    if (!writeDocument(path, document))
        return false;

    const int index = m_currentIndex;
    setRecordValue(index, rec::hasDiskFile, QVariant(true));
    setRecordValue(index, rec::documentPath, QVariant(path));
    setRecordValue(index, rec::isTemplate, QVariant(asTemplate));
    if (asTemplate) {
        // The open document becomes what the template holds (no pictures, embedded ones
        // included, and no password), so what the user sees is what the file holds.
        installDocument(document);
        m_globals.pageModelFlags().fileListChanged = true;
        m_globals.events().announcePictureList(ListChange::Entries);
        m_output.updatePreviewNow();
    }
    // Comes after the template has been installed, so that changes recorded by the install do not
    // leave the freshly saved document marked as modified.
    setRecordValue(index, rec::modified, QVariant(false));
    m_globals.clearSettingsChanged();
    startCheckForModifiedAppDocumentTimer();
    setDocumentEditedWindowIndicator();
    updateAllDocumentButtons();
    m_lastSavedPath = path;
    m_lastSaveAsSucceeded = true;
    recentDocuments::noteRecentDocument(m_globals.userDefaults(), path);
    return true;
}

void AppDocuments::openAppDocumentMenuAction()
{
    // Checked before the file panel, so with five documents open the user is not asked for a file
    // at all.
    if (refuseSixthDocument())
        return;
    const QString path = askUserToSelectFileForOpening();
    if (path.isEmpty())
        return;
    openAppDocument(path);
    // Runs whether or not the file could be opened.
    m_output.updatePreviewNow();
}

QString AppDocuments::askUserToSelectFileForOpening()
{
    return documentDialogs().askOpenPath(tr("Choose Vellora Pro document or template:"));
}

bool AppDocuments::openAppDocument(const QString &path)
{
    // An open document is selected even when no further one could be opened.
    if (selectAppDocumentIfAlreadyOpen(path))
        return true;
    if (refuseSixthDocument())
        return false;

    commitPendingChange();
    // The store is about to be overwritten, so the current areas must be in their record first.
    // This runs while m_currentIndex still names the old document.
    saveCurrentDocumentSettings();

    const DocumentReadResult read = readDocumentFile(path, documentFileLimits());
    // The file has only been read at this point. Returning here leaves the store, the records and
    // the current index with the document that was current.
    if (!read.ok()) {
        userInteraction().beep();
        userInteraction().showModalAlert(read.failure.message, read.failure.informative, tr("OK"), {},
                                         AlertStyle::Critical);
        return false;
    }

    installDocument(*read.document);
    resetPreviewShowing();

    // The record is current before the panels reload, so that they show this document's
    // name (the file-name example, for one); it takes the reloaded areas afterwards.
    QVariantMap newRecord = dictionaryForEntireDocument();
    // Absolute, so that a later Save writes where the file was found.
    newRecord.insert(rec::documentPath, QVariant(QFileInfo(path).absoluteFilePath()));
    newRecord.insert(rec::hasDiskFile, QVariant(true));
    newRecord.insert(rec::modified, QVariant(false));
    newRecord.insert(rec::isCurrentDocument, QVariant(true));
    // Judged by the path's format. The mark makes a later Save go through Save As, so the template
    // file is not overwritten.
    newRecord.insert(rec::isTemplate, QVariant(documentFormatOfPath(path) == DocumentFormat::Template));
    m_records.append(newRecord);
    // The new record is the last one: with two documents open before, the index becomes 2.
    m_currentIndex = int(m_records.size()) - 1;
    loadAllDefaultOrAppDocumentControls();
    // The index has moved, so this writes to the new record and picks up whatever the panels
    // changed in the areas while reloading.
    saveCurrentDocumentSettings();

    presentAddedDocument();
    recentDocuments::noteRecentDocument(m_globals.userDefaults(), path);
    return true;
}

// Replaces each of the seven areas as a whole. An area absent from the dictionary becomes an empty
// map or list, so no values of the previous document remain in it. The version and the record keys
// are not read, which is why a file's dictionary and an open record both fit.
void AppDocuments::setAllGlobalsForAppDocumentDictionary(const QVariantMap &document)
{
    QVariantList fileList = document.value(area::folderFileList).toList();
    // Done on the local list before it is handed over, so the store receives the normalized form.
    normalizeFileListArrayIfNeeded(fileList);
    m_globals.setFolderFileListValue(fileList);
    m_globals.setPicturesValue(document.value(area::pictures).toMap());
    m_globals.setDocumentValue(document.value(area::document).toMap());
    m_globals.setCaptionsValue(document.value(area::captions).toMap());
    m_globals.setOutputValue(document.value(area::output).toMap());
    m_globals.setPageInfoValue(document.value(area::pageInfo).toMap());
    m_globals.setFileNamingValue(document.value(area::fileNaming).toMap());
}

} // namespace vellora::model
