#pragma once

#include "model/Globals.h"
#include "model/ListRowFacts.h"
#include "model/ListSelection.h"
#include "model/ModelPorts.h"
#include "model/Port.h"
#include "model/SettingsAccess.h"
#include "model/SharedInstance.h"
#include "model/UserInteraction.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

namespace vellora::model {

class Output;

// The picture list controller's model half: the "Pictures" area, the picture list
// ("File List", an ordered list of entry dictionaries whose keys are in
// keys/FileListKeys.h) with its folder runs, and the list operations with their undo
// step. The picture list panel passes its selection in and shows the selection that
// comes back; every operation keeps the entries' "rowSelected" flags as its mirror.
// Reloading the views, scrolling and focus stay with the panel. Main thread only.
class Pictures : public SharedInstance<Pictures>, public SettingsReaders<Pictures>
{
public:
    Pictures(Globals &globals, Output &output);
    // The file chooser and the beep of refused commands.
    void setPorts(const ModelPorts &ports) { m_ports = ports; }
    const ModelPorts &ports() const { return m_ports; }

    // Sorts the list by its settings, keeping the rows whose "rowSelected" is set
    // selected, and announces the new order (commands that change the list outside the
    // list views).
    void forceFolderFileListUpdate();

    // The value under the key in the "Pictures" area; invalid when absent.
    QVariant getGlobal(const QString &key) const;
    // Stores the value under the key or refuses it with a reason; see Globals::setValue.
    SetResult setGlobal(const QVariant &value, const QString &key);

    // The picture list itself (the "File List").
    const QVariantList &folderFileList() const { return fileList(); }
    // The value under the key in entry number index of the picture list; invalid for
    // an index outside the list.
    QVariant getFolderFileListGlobal(const QString &key, qsizetype index) const;

    // A second pair over the "Captions" area, the same as the caption controller's.
    QVariant getCaptionsGlobal(const QString &key) const;
    SetResult setCaptionsGlobal(const QVariant &value, const QString &key);

    // --- Adding (PictureList.cpp) ---

    // The add-files command: deselects every row and brings the list views up to date,
    // then selectMultipleFiles. Answers the selection to show (the files just added and
    // those already listed), or nothing when the chooser was cancelled.
    std::optional<ListSelection> addFilesButtonAction();
    // Asks for files and folders, several at once, and adds the chosen ones as dropped
    // paths are added (importFlowImagesFromFilePaths). False when the chooser was
    // cancelled: then nothing changes.
    bool selectMultipleFiles();

    // Adds dropped or chosen paths, as one undoable step: the undo stack is emptied,
    // every row is deselected, each existing path is added (a folder that is not a
    // package with its files, a package not at all, any other file as itself), the
    // list is sorted and the preview refreshed. The added files and those already
    // listed come back selected. Nothing happens without paths. Files whose names are not
    // text cannot be added: the user is told which.
    ListSelection importFlowImagesFromFilePaths(const QStringList &paths);
    // Adds the visible files of the folder in name order, and those of its subfolders
    // when the preferences include subfolders; never enters a directory twice.
    void addFilesInFolder(const QString &folder);
    // Adds one file (pictures only unless the preferences import every file), or
    // selects the entry that already lists it.
    void addOneFile(const QString &path);
    // Inserts a file not listed yet at the index (appended when the index lies outside
    // 0…count), selected; no type test. The caller registers its own undo step.
    void insertOneFile(const QString &path, qsizetype index);
    // Tells the user which files (names as shown; folders end in "/") were left out for
    // names that are not text, if any: a sheet, so no event loop runs.
    void reportFilesLeftOut(const QStringList &names);
    static bool fileIsBusy(const QString &path);
    bool fileIsAlreadyInList(const QString &path) const;

    // Replaces entry index by a copy holding the record's keys and the value under the
    // key, and records a change. An index outside the list changes nothing.
    void setFolderFileListGlobal(const QVariant &value, const QString &key, qsizetype index);
    // Copies the manual offsets, angle, scale and flip of a page item into entry index.
    void saveManualPlacementValuesForImageIndex(qsizetype index, const QVariantMap &pageItem);
    // Re-reads the file attributes of entry index from the path, keeping its identity,
    // page, selection and picture settings; records no change.
    void forceReloadOfOneFileRecordInfo(const QString &path, qsizetype index);

    // The path as the list keeps it: absolute, without empty or "." components and
    // with each ".." taken back over a real folder (never over a link, whose ".." leads
    // elsewhere), so two spellings of one file make one entry. Links are not followed.
    static QString cleanPicturePath(const QString &path);
    // Cleans the `filePath` of every entry of a list that comes from elsewhere (an
    // opened document); entries are replaced, never edited in place.
    static void cleanFileListPaths(QVariantList &fileList);

    // --- Removing (PictureList.cpp) ---

    // The remove command: beeps without selected rows; otherwise removes them as one
    // undoable step and refreshes the preview. Answers the selection left (none).
    ListSelection removeSelectedFilesAction(const ListSelection &selection);
    // Empties the list as one undoable step.
    ListSelection removeAllFiles();
    // Removes the entries of the rows (no undo step, no preview refresh).
    void removeSelectedFiles(const QList<int> &rows);
    // Removes the files of the selected folder runs as one undoable step; beeps without
    // a selected folder row.
    ListSelection removeSelectedFolders(const ListSelection &selection);
    ListSelection removeAllFolders();
    // Keeps the folder runs usable while rows are removed from the highest down.
    void updateFolderListAfterFileListRemoval(int row);
    void removeListRowSelectionFlags();
    // Drops entries without a path or whose path names a folder; files that no longer
    // exist stay. Sets fileListCount to the number of entries.
    void removeInvalidFilesFromFileList();

    // --- Folder runs (PictureList.cpp) ---

    // Marks the runs for making again from the list; they are made when next read, so a
    // change followed by a flow and a list reload makes them once.
    void initEnclosedFolderArray() { m_folderRunsStale = true; }
    const QVariantList &enclosedFolderArray() const;
    // The folder run that holds the file row (0 when none does).
    int getFolderListRowByFileListRow(int row) const;
    // The folder rows whose runs hold the file rows, ascending.
    QList<int> folderRowsForFileRows(const QList<int> &fileRows) const;

    // --- Moving (PictureList.cpp) ---

    // Move the selected rows one place, within their folder run in the folders-and-files
    // view; beep when they cannot move. The list falls back to manual order.
    ListSelection handleMoveRowsUp(const ListSelection &selection);
    ListSelection handleMoveRowsDown(const ListSelection &selection);

    // Entries that found no cell in the last flow.
    int numberOfOverflownImages() const;
    // Each row's file, selection flag and page state as the list holds them now, read
    // without a look into every entry.
    const ListRowFacts &rowFacts() const;

    // --- Undo (PictureList.cpp) ---

    // A snapshot of the list for the "File List Change" step.
    QVariantList prepareUndoForFileList() const;
    // Pushes the "File List Change" step from the snapshot to the list as it is now
    // (nothing when they are equal or no undo stack exists).
    void registerFileListChange(const QVariantList &before);
    // Puts the list back to the array and refreshes the views and the preview.
    void undoOrRedoFileListChanges(const QVariantList &list);

    // --- Sorting (PictureSort.cpp) ---

    // Sorts the list by the current settings; the same pictures stay selected.
    ListSelection handleSortFileList(const ListSelection &selection);
    // Sorts the list in place by the current settings.
    void sortFileList();
    // Mirrors the selected file rows into "rowSelected" (not in the grid view, whose
    // flags are its selection).
    void storeListRowSelections(const QList<int> &fileRows);
    // The rows whose "rowSelected" is set.
    QList<int> restoreListRowSelections() const;
    // Sets "rowSelected" on exactly the rows in every view, the grid's own selection
    // included (selection mirror; records no change).
    void storeSelectionFlags(const QList<int> &rows);
    // The file sort menu and the folder sort pop-up: store the setting the item index
    // stands for, sort and refresh the preview.
    ListSelection handleSortMenuSelection(int itemIndex, const ListSelection &selection);
    ListSelection folderListSortPopUpAction(int itemIndex, const ListSelection &selection);

    // Set by the list views while the list has entries.
    bool listHadEntries() const { return m_listHadEntries; }
    void setListHadEntries(bool had) { m_listHadEntries = had; }

private:
    QVariantList &fileList() { return m_globals.getFolderFileListValue(); }
    const QVariantList &fileList() const { return m_globals.getFolderFileListValue(); }
    // Sets fileListCount to the list's length (it only mirrors it).
    void syncFileListCount();
    // The rows of the selection that lie inside the list, ascending, once each.
    QList<int> validFileRows(const QList<int> &rows) const;
    int intPreference(const QString &key) const;
    bool boolPreference(const QString &key) const;
    // The row facts with their flags and pages up to date (their files maybe not).
    const ListRowFacts &flagFacts() const;
    qsizetype indexOfPath(const QString &path) const;
    // Builds the path index for an import unless one runs; true when this call built it.
    bool beginImportIndex();
    // Keeps the rows not marked, with their selection flags cleared.
    void removeRows(const std::vector<bool> &removed);
    void appendEntry(const QString &path);
    void addFilesInFolder(const QString &folder, QSet<QString> &enteredFolders);
    ListSelection moveRows(const ListSelection &selection, bool down);
    ListSelection afterRemoval();
    void markFileListChanged(bool autoAddPages);

    UserInteraction &userInteraction() const { return requirePort(m_ports.userInteraction, "user interaction"); }
    void announce(ListChanges changes) const { m_globals.events().announcePictureList(changes); }

    Globals &m_globals;
    Output &m_output;
    ModelPorts m_ports;
    mutable QVariantList m_enclosedFolderArray;
    mutable bool m_folderRunsStale = true;
    // The paths generation the runs were made for; none once they were edited by hand.
    mutable std::optional<quint64> m_folderRunsGeneration;
    mutable ListRowFacts m_rowFacts;
    bool m_listHadEntries = false;
    // Path → row while an import runs, so each file is looked up once.
    std::optional<QHash<QString, qsizetype>> m_importIndex;
    // The items of the import under way left out for names that are not text.
    QStringList m_leftOutNames;
};

} // namespace vellora::model
