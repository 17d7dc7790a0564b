#pragma once

#include "model/DocumentFile.h"
#include "model/ModelEvents.h"
#include "model/ModelPorts.h"
#include "model/NewDocument.h"
#include "model/SharedInstance.h"

#include <QCoreApplication>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace vellora::model {

class Captions;
class Document;
class Globals;
class Output;
class Pictures;
class Preferences;
class UserInteraction;
class DocumentDialogs;

// What the document buttons of the main window show: one button per open document,
// in record order, the current one with the selected look, and the add button after
// the last of them.
struct DocumentButtonsState
{
    QStringList titles;     // the file name of each open document (also its tool tip)
    int selectedIndex = -1; // the button with the selected look; -1 none
    bool addButtonVisible = false;
    bool operator==(const DocumentButtonsState &) const = default;
};

// The open documents: up to five whole-document records, one of them current, whose
// areas live in the settings store; switching, closing and quitting; the modified state
// with its half-second check; the document files (save, save as document or template,
// open with its checks); new documents from the splash's choices.
//
// A record is a whole-document dictionary (the areas of a document file) plus the keys of
// keys::openDocument. The current record is stale until the current areas are stored into
// it (before a switch, an open, a new document and on closing).
//
// Every operation that leaves the current document first turns a change recorded since the
// last check into the document's modified state, so no change goes unnoticed however soon
// after it the user acts.
//
// The shell shows what this holds (buttons, edited mark, which controls show, the
// splash) and learns of changes through ModelEvents::openDocumentsChanged; a change of
// the current document is announced (DocumentsChange::Current) after the new one is
// current, so that every panel reloads for it. Main thread only.
class AppDocuments : public SharedInstance<AppDocuments>
{
    Q_DECLARE_TR_FUNCTIONS(AppDocuments)
public:
    static constexpr int kMaximumOpenDocuments = 5;
    static constexpr int kModifiedCheckIntervalMs = 500;

    AppDocuments(Globals &globals, Output &output, Document &document, Captions &captions, Preferences &preferences);
    ~AppDocuments();

    // The alerts and the document panels.
    void setPorts(const ModelPorts &ports) { m_ports = ports; }
    const ModelPorts &ports() const { return m_ports; }
    // Whether an export or print runs (the modified-document check holds back meanwhile).
    void setOutputInProgressCheck(std::function<bool()> check) { m_outputInProgress = std::move(check); }

    // --- Records and switching ---

    // Start-up: no records, document controls hidden, empty state hidden (the splash comes next).
    void loadAppDocumentsControlsAtStartup();
    const QVariantList &openDocumentRecords() const { return m_records; }
    int openDocumentCount() const { return int(m_records.size()); }
    int currentDocumentIndex() const { return m_currentIndex; }
    QVariantMap record(int index) const;
    // Makes the document of the button's tag current; nothing for the current one or a tag
    // that names no document.
    void appDocumentSelectionAction(int tag);
    // Stores the current areas (with the live page array) into the current record.
    void saveCurrentDocumentSettings();
    // Every panel reloads for the current areas; the undo stack is emptied and a re-flow asked for.
    void loadAllDefaultOrAppDocumentControls();
    bool documentControlsLoaded() const { return m_documentControlsLoaded; }
    // The first open document with a file that is the path's file (another spelling of
    // the same file counts) becomes current; false when none is.
    bool selectAppDocumentIfAlreadyOpen(const QString &path);
    bool atLeastOneDocumentIsOpen() const;
    // The current document's file name without extension; "Untitled" without one.
    QString currentAppDocumentName() const;

    // --- Closing and quitting ---

    void closeDocumentMenuAction();
    // Closes the document of the tag (asking to save it when modified).
    void closeAppDocumentButtonAction(int tag);
    // Whether the last close request really closed the document.
    bool documentWasClosed() const { return m_documentWasClosed; }
    // Closes the current document; the window stays (false) while a document was open.
    bool mainWindowIsAllowedToClose();
    // Closes every document, last first, and stops at the first the user keeps.
    bool applicationIsAllowedToQuit();

    // --- Modified state ---

    void startCheckForModifiedAppDocumentTimer();
    void removeCheckForModifiedAppDocumentTimer();
    bool modifiedCheckRunning() const { return m_modifiedTimer.isActive(); }
    // The timer's tick: a recorded change marks the current document modified, once.
    void checkForModifiedDocument();
    void setDocumentEditedWindowIndicator();
    // Forgets the item selection of the document that was current.
    void resetAllCurrentDocumentFlags();

    // --- Buttons and visibility ---

    DocumentButtonsState documentButtonsState() const;
    // The per-document controls of the panels are hidden (no document open).
    bool documentControlsHidden() const { return m_controlsHidden; }
    // The empty-state view over the preview is hidden.
    bool emptyStateHidden() const { return m_emptyStateHidden; }
    // The window's edited mark: some open document is modified.
    bool documentEdited() const;
    // The new-document splash shows (a sheet on the main window, its page count at 1).
    bool splashShown() const { return m_splashShown; }
    // Shows the titles, the selection and the add button as the records now are.
    void updateAllDocumentButtons();
    // The add button and the empty state's New: refuses a sixth document, else the splash.
    void addAppDocumentButtonAction();
    void hideAppDocumentControlsAccordingToDocumentStatus(bool hide);
    void setEmptyStateHidden(bool hidden);

    // --- Document files (AppDocumentsFiles.cpp) ---

    // The whole-document dictionary of the current areas.
    QVariantMap dictionaryForEntireDocument() const;
    // File > Save: writes the current document to its file; a document without one, or a
    // template, goes through Save As. Nothing when no document is current.
    void saveCurrentAppDocumentAction();
    // File > Save As: asks where and in which format, writes, and makes the current
    // document that file. True when a file was written.
    bool saveAppDocumentAs();
    // File > Open and the empty state's Open.
    void openAppDocumentMenuAction();
    QString askUserToSelectFileForOpening();
    // Opens the file as a new open document (or selects it when it is open already).
    // Any failure is reported to the user and leaves the open documents as they were.
    bool openAppDocument(const QString &path);
    // Installs a whole-document dictionary (or record) into the settings store.
    void setAllGlobalsForAppDocumentDictionary(const QVariantMap &document);
    // The archive limits document files are written and read within; the page model's
    // limits come from the output controller. Lowered only by tests.
    void setArchiveLimits(const platform::plist::Limits &limits) { m_archiveLimits = limits; }

    // Shared with new documents: each untitled name takes the counter's value and raises it.
    qint64 untitledCounter() const { return m_untitledCounter; }
    QString lastSavedPath() const { return m_lastSavedPath; }
    bool lastSaveAsSucceeded() const { return m_lastSaveAsSucceeded; }

    // --- New documents (AppDocumentsNew.cpp) ---

    void showSplashWindow();
    void openAppDocumentButtonActionFromSplashScreen();
    void closeSplashWindowButtonAction();
    // A new document from the splash choices; refused (false) when five are open.
    bool createNewAppDocumentSplashScreen(const SplashChoices &choices);
    // The seven document areas back to their defaults.
    void resetAllGlobalsToDefaults();
    void overrideGlobalsWithSplashScreenSettings(int pages, const SplashChoices &choices);
    // Adds the record of the new document (the current areas) and makes it current.
    bool createNewAppDocument();

private:
    UserInteraction &userInteraction() const;
    DocumentDialogs &documentDialogs() const;
    void announce(DocumentsChanges changes) const;
    QVariantMap *currentRecord();
    const QVariantMap *currentRecord() const;
    bool recordFlag(int index, const QString &key) const;
    void setRecordValue(int index, const QString &key, const QVariant &value);
    // Turns a change recorded since the last check into the current document's modified
    // state (the check also runs during output here: it only sets a flag).
    void commitPendingChange();
    // Installs the areas and rebuilds the live page model from them, so that nothing of
    // the previous document stays in it.
    void installDocument(const QVariantMap &document);
    // The preview shows guides and pictures, no links, fitted.
    void resetPreviewShowing();
    // After a document became current and unmodified: forget the reload's changes.
    void documentSettled();
    // A document just opened or made is current and settled: the panels and the shell show it.
    void presentAddedDocument();
    // Refuses a sixth document with its alert; true when one more may be added.
    bool refuseSixthDocument();
    QString nextUntitledBaseName();
    // Copies the live page array into the "Page Info" area when there is one.
    void storeLivePageArray();
    bool writeDocument(const QString &path, const QVariantMap &document);
    QVariantList strippedForTemplate(const QVariantList &pages) const;
    QString sameFileKey(const QString &path) const;
    // The open document other than the current one whose file is the path's; -1 for none.
    int otherDocumentWithFile(const QString &path) const;
    DocumentFileLimits documentFileLimits() const;

    Globals &m_globals;
    Output &m_output;
    Document &m_document;
    Captions &m_captions;
    Preferences &m_preferences;
    ModelPorts m_ports;
    std::function<bool()> m_outputInProgress;

    QVariantList m_records;
    int m_currentIndex = -1;
    qint64 m_untitledCounter = 1;
    bool m_documentWasClosed = false;
    bool m_documentControlsLoaded = false;
    bool m_controlsHidden = true;
    bool m_emptyStateHidden = true;
    bool m_splashShown = false;
    QTimer m_modifiedTimer;

    platform::plist::Limits m_archiveLimits;
    QString m_proposedSaveName;
    QString m_lastSavedPath;
    bool m_lastSaveAsSucceeded = false;
};

// Free forms for other subsystems; they reach the installed manager.
bool appDocumentsAnyOpen();
QString appDocumentsCurrentName();
bool appDocumentsCreateNewFromSplash(const SplashChoices &choices);
void appDocumentsCloseSplash();

} // namespace vellora::model
