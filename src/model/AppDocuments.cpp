#include "model/AppDocuments.h"

#include "model/Captions.h"
#include "model/Document.h"
#include "model/DocumentDialogs.h"
#include "model/Globals.h"
#include "model/Output.h"
#include "model/Port.h"
#include "model/Preferences.h"
#include "model/UndoStack.h"
#include "model/UserInteraction.h"
#include "model/VariantAccess.h"
#include "model/keys/DocumentFileKeys.h"
#include "model/keys/PreferencesKeys.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace vellora::model {
namespace {

namespace rec = keys::openDocument;

} // namespace

AppDocuments::AppDocuments(Globals &globals, Output &output, Document &document, Captions &captions,
                           Preferences &preferences)
    : m_globals(globals), m_output(output), m_document(document), m_captions(captions), m_preferences(preferences)
{
    m_modifiedTimer.setInterval(kModifiedCheckIntervalMs);
    QObject::connect(&m_modifiedTimer, &QTimer::timeout, [this] { checkForModifiedDocument(); });
}

AppDocuments::~AppDocuments() = default;

UserInteraction &AppDocuments::userInteraction() const
{
    return requirePort(m_ports.userInteraction, "user interaction");
}

DocumentDialogs &AppDocuments::documentDialogs() const
{
    return requirePort(m_ports.documentDialogs, "document dialogs");
}

void AppDocuments::announce(DocumentsChanges changes) const
{
    m_globals.events().announceDocuments(changes);
}

// --- Records ---

QVariantMap AppDocuments::record(int index) const
{
    if (index < 0 || index >= m_records.size())
        return {};
    return m_records.at(index).toMap();
}

QVariantMap *AppDocuments::currentRecord()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_records.size())
        return nullptr;
    return mapIn(m_records[m_currentIndex]);
}

const QVariantMap *AppDocuments::currentRecord() const
{
    if (m_currentIndex < 0 || m_currentIndex >= m_records.size())
        return nullptr;
    return constMapIn(m_records.at(m_currentIndex));
}

bool AppDocuments::recordFlag(int index, const QString &key) const
{
    return record(index).value(key).toBool();
}

void AppDocuments::setRecordValue(int index, const QString &key, const QVariant &value)
{
    if (index < 0 || index >= m_records.size())
        return;
    if (QVariantMap *entry = mapIn(m_records[index]))
        entry->insert(key, value);
}

void AppDocuments::loadAppDocumentsControlsAtStartup()
{
    m_records.clear();
    m_currentIndex = -1;
    hideAppDocumentControlsAccordingToDocumentStatus(true);
    // The splash opens once launching has finished; the empty state waits behind it.
    setEmptyStateHidden(true);
}

void AppDocuments::commitPendingChange()
{
    if (!m_globals.settingsChanged())
        return;
    m_globals.clearSettingsChanged();
    if (QVariantMap *current = currentRecord())
        current->insert(rec::modified, QVariant(true));
    setDocumentEditedWindowIndicator();
}

void AppDocuments::installDocument(const QVariantMap &document)
{
    setAllGlobalsForAppDocumentDictionary(document);
    m_output.recreatePageInfoArrayInMemory();
    resetAllCurrentDocumentFlags();
}

void AppDocuments::resetPreviewShowing()
{
    // Guides and pictures on, auto-flow links off, written in place: this is no change
    // of the document.
    QVariantMap &preferences = m_globals.getPreferencesValue();
    preferences.insert(keys::preferences::previewGuides, QVariant(true));
    preferences.insert(keys::preferences::previewImages, QVariant(true));
    preferences.insert(keys::preferences::showFlowImagesLinkages, QVariant(false));
    m_globals.events().announcePages(PageChange::Geometry);
}

void AppDocuments::documentSettled()
{
    m_globals.clearSettingsChanged();
    startCheckForModifiedAppDocumentTimer();
}

void AppDocuments::presentAddedDocument()
{
    m_globals.events().announcePages(PageChange::Items);
    documentSettled();
    hideAppDocumentControlsAccordingToDocumentStatus(false);
    setDocumentEditedWindowIndicator();
}

void AppDocuments::appDocumentSelectionAction(int tag)
{
    if (tag == m_currentIndex || tag < 0 || tag >= m_records.size())
        return;
    commitPendingChange();
    saveCurrentDocumentSettings();
    installDocument(record(tag));
    resetPreviewShowing();
    // Current before the panels reload, so that they show this document's name.
    m_currentIndex = tag;
    loadAllDefaultOrAppDocumentControls();
    if (!recordFlag(tag, rec::modified))
        documentSettled();
    updateAllDocumentButtons();
}

void AppDocuments::saveCurrentDocumentSettings()
{
    const QVariantMap *current = currentRecord();
    if (!current)
        return;
    storeLivePageArray();
    QVariantMap updated = dictionaryForEntireDocument();
    for (const QString &key :
         {rec::hasDiskFile, rec::modified, rec::documentPath, rec::isCurrentDocument, rec::isTemplate})
        updated.insert(key, current->value(key));
    m_records[m_currentIndex] = updated;
}

void AppDocuments::loadAllDefaultOrAppDocumentControls()
{
    m_documentControlsLoaded = false;
    // Every panel reloads for the current document; refreshes its loading causes are dropped.
    PageModelFlags &flags = m_globals.pageModelFlags();
    const bool suppressed = flags.suppressPreviewUpdate;
    flags.suppressPreviewUpdate = true;
    announce(DocumentsChange::Current);
    flags.suppressPreviewUpdate = suppressed;
    clearUndoStackNow();
    m_globals.events().announcePictureList(ListChange::Entries);
    flags.fileListChanged = true;
    m_output.updatePreviewNow();
    m_documentControlsLoaded = true;
}

QString AppDocuments::sameFileKey(const QString &path) const
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(info.absoluteFilePath()).absoluteFilePath() : canonical;
}

bool AppDocuments::selectAppDocumentIfAlreadyOpen(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString wanted = sameFileKey(path);
    for (int i = 0; i < m_records.size(); ++i) {
        const QVariantMap entry = record(i);
        if (entry.value(rec::hasDiskFile).toBool()
            && sameFileKey(entry.value(rec::documentPath).toString()) == wanted) {
            appDocumentSelectionAction(i);
            return true;
        }
    }
    return false;
}

bool AppDocuments::atLeastOneDocumentIsOpen() const
{
    return m_currentIndex >= 0 && !m_records.isEmpty();
}

QString AppDocuments::currentAppDocumentName() const
{
    const QVariantMap *current = currentRecord();
    const QString path = current ? current->value(rec::documentPath).toString() : QString();
    if (path.isEmpty())
        return tr("Untitled");
    return QFileInfo(path).completeBaseName();
}

// --- Closing and quitting ---

void AppDocuments::closeDocumentMenuAction()
{
    if (atLeastOneDocumentIsOpen())
        closeAppDocumentButtonAction(m_currentIndex);
}

void AppDocuments::closeAppDocumentButtonAction(int tag)
{
    m_documentWasClosed = false;
    if (tag < 0 || tag >= m_records.size())
        return;
    appDocumentSelectionAction(tag);
    commitPendingChange();

    if (recordFlag(tag, rec::modified)) {
        const QString name = QFileInfo(record(tag).value(rec::documentPath).toString()).completeBaseName();
        const SaveChangesAnswer answer =
            documentDialogs().askSaveChanges(tr("Save changes to the document '%1' before closing?").arg(name));
        if (answer == SaveChangesAnswer::Cancel)
            return;
        if (answer == SaveChangesAnswer::Save) {
            saveCurrentAppDocumentAction();
            if (recordFlag(tag, rec::modified))
                return;
        }
    }

    const int last = int(m_records.size()) - 1;
    const int neighbour = tag != last ? tag + 1 : tag - 1;
    if (neighbour >= 0)
        appDocumentSelectionAction(neighbour);

    m_records.removeAt(tag);
    m_currentIndex = m_records.isEmpty() ? -1 : (tag != last ? tag : tag - 1);

    if (!m_records.isEmpty()) {
        for (int i = 0; i < m_records.size(); ++i)
            setRecordValue(i, rec::isCurrentDocument, QVariant(i == m_currentIndex));
        updateAllDocumentButtons();
        if (!recordFlag(m_currentIndex, rec::modified))
            documentSettled();
    } else {
        resetAllGlobalsToDefaults();
        // No document, no pages: nothing of the closed document stays in the page model.
        m_output.setInMemoryPageArray({});
        m_output.createItemSelectionArray();
        // The list's entries went with the document: its views and totals follow.
        m_globals.events().announcePictureList(ListChange::Entries);
        m_globals.clearSettingsChanged();
        clearUndoStackNow();
        removeCheckForModifiedAppDocumentTimer();
        setDocumentEditedWindowIndicator();
        hideAppDocumentControlsAccordingToDocumentStatus(true);
    }
    updateAllDocumentButtons();
    announce(DocumentsChange::Visibility);
    setDocumentEditedWindowIndicator();
    m_documentWasClosed = true;
}

bool AppDocuments::mainWindowIsAllowedToClose()
{
    if (!atLeastOneDocumentIsOpen())
        return true;
    // The window stays whatever the answer: it shows the empty state or the kept document.
    closeDocumentMenuAction();
    return false;
}

bool AppDocuments::applicationIsAllowedToQuit()
{
    while (!m_records.isEmpty()) {
        closeAppDocumentButtonAction(int(m_records.size()) - 1);
        if (!m_documentWasClosed)
            return false;
    }
    return true;
}

// --- Modified state ---

void AppDocuments::startCheckForModifiedAppDocumentTimer()
{
    m_modifiedTimer.start();
}

void AppDocuments::removeCheckForModifiedAppDocumentTimer()
{
    m_modifiedTimer.stop();
}

void AppDocuments::checkForModifiedDocument()
{
    if (m_outputInProgress && m_outputInProgress())
        return;
    if (!m_globals.settingsChanged())
        return;
    removeCheckForModifiedAppDocumentTimer();
    commitPendingChange();
}

bool AppDocuments::documentEdited() const
{
    for (int i = 0; i < m_records.size(); ++i)
        if (recordFlag(i, rec::modified))
            return true;
    return false;
}

void AppDocuments::setDocumentEditedWindowIndicator()
{
    announce(DocumentsChange::Edited);
}

void AppDocuments::resetAllCurrentDocumentFlags()
{
    m_output.createItemSelectionArray();
    m_globals.events().announcePages(PageChange::ItemSelection);
}

// --- Buttons and visibility ---

DocumentButtonsState AppDocuments::documentButtonsState() const
{
    DocumentButtonsState state;
    for (int i = 0; i < m_records.size(); ++i)
        state.titles.append(QFileInfo(record(i).value(rec::documentPath).toString()).fileName());
    state.selectedIndex = m_currentIndex;
    state.addButtonVisible = !m_controlsHidden && m_records.size() < kMaximumOpenDocuments;
    return state;
}

void AppDocuments::updateAllDocumentButtons()
{
    announce(DocumentsChange::Buttons);
}

bool AppDocuments::refuseSixthDocument()
{
    if (m_records.size() < kMaximumOpenDocuments)
        return false;
    userInteraction().beep();
    userInteraction().showModalAlert(tr("A maximum of 5 documents can be open at the same time."),
                                     tr("Close some existing documents and try again"), tr("OK"), {},
                                     AlertStyle::Warning);
    return true;
}

void AppDocuments::addAppDocumentButtonAction()
{
    if (refuseSixthDocument())
        return;
    showSplashWindow();
}

void AppDocuments::hideAppDocumentControlsAccordingToDocumentStatus(bool hide)
{
    m_controlsHidden = hide;
    announce(DocumentsChange::Visibility);
    setEmptyStateHidden(!hide);
    updateAllDocumentButtons();
}

void AppDocuments::setEmptyStateHidden(bool hidden)
{
    m_emptyStateHidden = hidden;
    announce(DocumentsChange::Visibility);
}

// --- Free forms ---

bool appDocumentsAnyOpen()
{
    AppDocuments *documents = AppDocuments::instancePointer();
    return documents && documents->atLeastOneDocumentIsOpen();
}

QString appDocumentsCurrentName()
{
    AppDocuments *documents = AppDocuments::instancePointer();
    return documents ? documents->currentAppDocumentName() : AppDocuments::tr("Untitled");
}

bool appDocumentsCreateNewFromSplash(const SplashChoices &choices)
{
    AppDocuments *documents = AppDocuments::instancePointer();
    return documents && documents->createNewAppDocumentSplashScreen(choices);
}

void appDocumentsCloseSplash()
{
    if (AppDocuments *documents = AppDocuments::instancePointer())
        documents->closeSplashWindowButtonAction();
}

} // namespace vellora::model
