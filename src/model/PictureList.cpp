// The picture list: adding, removing, moving rows, folder runs and the undo step.
#include "model/FileListEntry.h"
#include "model/FolderRuns.h"
#include "model/Output.h"
#include "model/Pictures.h"
#include "model/UndoCommand.h"
#include "model/UndoStack.h"
#include "model/UserInteraction.h"
#include "model/VariantAccess.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/PicturesKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/FileAttributes.h"
#include "platform/FolderListing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <numeric>
#include <sys/stat.h>
#include <vector>

namespace vellora::model {

namespace {

namespace k = keys::fileList;
namespace f = keys::folderList;

// One "File List Change", pushed once the change is made. Undo and redo each keep the
// list as it is at that moment for the opposite step, so a sort or a move made after the
// change is not lost by undoing and redoing it.
class FileListChange final : public UndoCommand
{
public:
    FileListChange(Pictures &pictures, QVariantList before, QVariantList after)
        : UndoCommand(QCoreApplication::translate("Pictures", "File List Change"))
        , m_pictures(pictures)
        , m_before(std::move(before))
        , m_after(std::move(after))
    {
    }

protected:
    void undoStep() override { swapIn(m_before, m_after); }
    void redoStep() override { swapIn(m_after, m_before); }

private:
    void swapIn(const QVariantList &wanted, QVariantList &present)
    {
        // The present list has to be taken first, since the call below replaces it. Undo thus
        // fills `m_after` and redo fills `m_before`, each for the step that follows.
        present = m_pictures.folderFileList();
        m_pictures.undoOrRedoFileListChanges(wanted);
    }

    // Held by reference: the Pictures object must outlive every command that is still on the undo
    // stack.
    Pictures &m_pictures;
    QVariantList m_before;
    QVariantList m_after;
};

// The root already ends in a slash: "/" and "a" give "/a", not "//a", which would no longer match
// the clean form of the same path.
QString childPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// A real folder, not a link to one: its ".." is the folder the path names before it.
bool isFolderNotLink(const QString &path)
{
    // lstat does not follow a link, so a link to a folder reports itself and is refused. A path
    // that cannot be read counts as no folder too, and the ".." after it is then kept.
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

// Gives a path one absolute spelling. `addOneFile`, `insertOneFile` and `fileIsAlreadyInList`
// compare paths as plain strings, so without this "/a//b.jpg" and "/a/b.jpg" would be two entries.
// Links are not resolved, and an empty path stays empty.
QString Pictures::cleanPicturePath(const QString &path)
{
    if (path.isEmpty())
        return path;
    // Most paths are clean already (a folder walk builds them so): no second pass.
    if (path.startsWith(QLatin1Char('/')) && !path.contains(QLatin1String("//")) && !path.contains(QLatin1String("/./"))
        && !path.contains(QLatin1String("/../")) && !path.endsWith(QLatin1String("/."))
        && !path.endsWith(QLatin1String("/..")) && (path.size() == 1 || !path.endsWith(QLatin1Char('/'))))
        return path;
    // A relative path is taken from the current directory of the process, so its result depends on
    // when it is cleaned.
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
    QStringList kept;
    for (const QString &part : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (kept.isEmpty())
                continue; // "/.." is "/"
            // Dropping a folder with its ".." is right only for a real folder, since the ".." of a
            // link leads to the parent of its target. With b a real folder, "/a/./b/../c" becomes
            // "/a/c"; with b a link it becomes "/a/b/../c". Once a ".." has been kept, a ".."
            // directly after it is kept as well.
            if (kept.last() != QLatin1String("..") && isFolderNotLink(QLatin1Char('/') + kept.join(QLatin1Char('/')))) {
                kept.removeLast();
                continue;
            }
        }
        kept.append(part);
    }
    return QLatin1Char('/') + kept.join(QLatin1Char('/'));
}

// Entries are rewritten only where cleaning changes the path, so the others go on sharing their
// data with whoever else holds them. Values that are not dictionaries are passed over.
void Pictures::cleanFileListPaths(QVariantList &fileList)
{
    for (QVariant &value : fileList) {
        if (value.typeId() != QMetaType::QVariantMap)
            continue;
        const QString path = value.toMap().value(k::filePath).toString();
        const QString clean = cleanPicturePath(path);
        if (clean == path)
            continue;
        QVariantMap entry = value.toMap();
        entry.insert(k::filePath, clean);
        value = entry;
    }
}

// --- Adding ---

std::optional<ListSelection> Pictures::addFilesButtonAction()
{
    removeListRowSelectionFlags();
    forceFolderFileListUpdate();
    // No value means that nothing was chosen; the selection flags have been cleared by then all
    // the same.
    if (!selectMultipleFiles())
        return std::nullopt;
    const QList<int> rows = restoreListRowSelections();
    return ListSelection{rows, folderRowsForFileRows(rows)};
}

// True says only that something was chosen, not that the list gained an entry: the files may all
// be listed already or be refused.
bool Pictures::selectMultipleFiles()
{
    const QStringList chosen = userInteraction().chooseFilesAndFolders(QCoreApplication::translate(
        "Pictures", "Choose files and/or folders. Use Shift or Ctrl for multiple selections:"));
    if (chosen.isEmpty())
        return false;
    importFlowImagesFromFilePaths(chosen);
    return true;
}

// Imports files and folders as one step: snapshot, add, sort, register, refresh. The rows answered
// are those after the sort, and an empty list of paths only reads back the stored selection.
ListSelection Pictures::importFlowImagesFromFilePaths(const QStringList &paths)
{
    if (paths.isEmpty()) {
        const QList<int> rows = restoreListRowSelections();
        return {rows, folderRowsForFileRows(rows)};
    }
    clearUndoStackNow();
    // Taken before the flags are cleared, so undoing the import brings back the earlier selection
    // along with the earlier entries.
    const QVariantList before = prepareUndoForFileList();
    removeListRowSelectionFlags();

    // One index serves the whole import. The folder walks below find it in place and neither
    // rebuild nor drop it.
    const bool ownIndex = beginImportIndex();
    m_leftOutNames.clear();
    for (const QString &given : paths) {
        const QString path = cleanPicturePath(given);
        const QFileInfo info(path);
        if (!path.isEmpty() && platform::mayBeUndecodablePath(path))
            m_leftOutNames.append(info.fileName());
        if (path.isEmpty() || !info.exists())
            continue;
        if (info.isDir()) {
            // A package is a directory but is not walked, and it is not added as a file either.
            if (!platform::isPackage(path))
                addFilesInFolder(path);
        } else {
            addOneFile(path);
        }
    }
    // The index maps paths to row numbers, so it has to go before the sort below gives the entries
    // other rows.
    if (ownIndex)
        m_importIndex.reset();

    const QList<int> added = restoreListRowSelections();
    const ListSelection selection = handleSortFileList({added, {}});
    // Registered after the sort, so the step spans both the import and the new order, and one undo
    // takes back the two together.
    registerFileListChange(before);
    m_globals.pageModelFlags().fileListChanged = true;
    m_output.updatePreviewNow();
    // The names are moved out of the member before the sheet opens, so the next import does not
    // report them again.
    reportFilesLeftOut(std::exchange(m_leftOutNames, {}));
    return selection;
}

void Pictures::reportFilesLeftOut(const QStringList &names)
{
    if (names.isEmpty())
        return;
    // A name that is not text cannot be held in the list, nor in a document; a path
    // made up for it would name another file, or none.
    constexpr qsizetype kNamesShown = 10;
    QString message =
        names.size() == 1
            ? QCoreApplication::translate("Pictures",
                                          "“%1” was not added: its name is not valid UTF-8 text, which the picture "
                                          "list cannot hold. Rename the file to add it.")
                  .arg(names.first())
            : QCoreApplication::translate("Pictures",
                                          "%1 files were not added: their names are not valid UTF-8 text, which the "
                                          "picture list cannot hold. Rename them to add them.")
                  .arg(names.size());
    // A single name already stands in the message. With 12 names the first ten are listed,
    // followed by "… and 2 more"; with exactly ten there is no such last line.
    if (names.size() > 1) {
        message += QLatin1String("\n");
        for (qsizetype i = 0; i < std::min(names.size(), kNamesShown); ++i)
            message += QLatin1String("\n") + names.at(i);
        if (names.size() > kNamesShown)
            message += QLatin1String("\n")
                       + QCoreApplication::translate("Pictures", "… and %1 more").arg(names.size() - kNamesShown);
    }
    userInteraction().presentSingleAlertSheet(message);
}

// Each call starts with its own set of entered folders. A folder given twice in one import is
// therefore walked twice, and its files are caught as duplicates by their paths instead.
void Pictures::addFilesInFolder(const QString &folder)
{
    const bool ownIndex = beginImportIndex();
    QSet<QString> enteredFolders;
    addFilesInFolder(cleanPicturePath(folder), enteredFolders);
    if (ownIndex)
        m_importIndex.reset();
}

// Answers true only to the caller that built the index, and that caller must reset it. A nested
// caller gets false and leaves it alone; resetting it there would send the rest of the import back
// to walking the list for each file.
bool Pictures::beginImportIndex()
{
    if (m_importIndex)
        return false;
    m_importIndex.emplace();
    const QVariantList &list = fileList();
    for (qsizetype row = 0; row < list.size(); ++row) {
        const QString path = list.at(row).toMap().value(k::filePath).toString();
        if (!m_importIndex->contains(path)) // the first entry of a path is the one that counts
            m_importIndex->insert(path, row);
    }
    return true;
}

void Pictures::addFilesInFolder(const QString &folder, QSet<QString> &enteredFolders)
{
    // A link back to an ancestor would lead round for ever: enter each directory once.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // The canonical path resolves links and is empty for a folder that does not exist, so a
    // missing folder ends here as well.
    if (canonical.isEmpty() || enteredFolders.contains(canonical))
        return;
    // Entered before the walk descends: a link inside this folder that leads back to it is met
    // while the folder is still being walked.
    enteredFolders.insert(canonical);

    const bool includeSubfolders = boolPreference(keys::preferences::list_includeSubfolders);
    const QSet<QString> hidden = platform::hiddenNamesOfFolder(folder);
    const platform::FolderItems items = platform::folderItemsInNameOrder(folder);
    // Those the walk would have taken, had their names been text, are told of.
    for (const platform::UnnamedItem &item : items.unnamed) {
        if (!platform::isInvisibleItem(item.shownName, hidden) && (!item.isFolder || includeSubfolders))
            m_leftOutNames.append(item.isFolder ? item.shownName + QLatin1Char('/') : item.shownName);
    }
    for (const QString &name : items.names) {
        const QString path = childPath(folder, name);
        const QFileInfo info(path);
        if (!info.exists() || platform::isInvisibleItem(name, hidden) || fileIsBusy(path))
            continue;
        if (info.isDir()) {
            if (includeSubfolders && !platform::isPackage(path))
                addFilesInFolder(path, enteredFolders);
            // A directory never reaches `addOneFile`, whether or not it was walked.
            continue;
        }
        addOneFile(path);
    }
}

// Adds a file once. A path that is already listed gets its row selected instead, so the user sees
// where it is, and the change is marked in both cases.
void Pictures::addOneFile(const QString &given)
{
    const QString path = cleanPicturePath(given);
    const qsizetype existing = indexOfPath(path);
    if (existing >= 0) {
        setFolderFileListGlobal(true, k::rowSelected, existing);
        markFileListChanged(true);
        return;
    }
    // Import type 0 takes only files that conform to a picture; other values take any file. The
    // test comes after the lookup, so a listed file is selected even if the preference would
    // refuse it now.
    if (intPreference(keys::preferences::list_documentListImportType) == 0 && !platform::fileConformsToPicture(path))
        return;
    appendEntry(path);
    markFileListChanged(true);
}

// Unlike `addOneFile`, this neither asks the import type nor selects an entry that exists: a
// duplicate only marks the list as changed.
void Pictures::insertOneFile(const QString &given, qsizetype index)
{
    const QString path = cleanPicturePath(given);
    if (indexOfPath(path) < 0) {
        QVariantList &list = fileList();
        // An index equal to the size is valid and inserts at the end; anything outside the range
        // appends rather than failing.
        if (index >= 0 && index <= list.size())
            list.insert(index, fileListEntry::create(path));
        else
            list.append(fileListEntry::create(path));
        syncFileListCount();
        m_globals.recordGlobalChange();
    }
    markFileListChanged(true);
}

bool Pictures::fileIsBusy(const QString &path)
{
    return platform::fileIsBusy(path);
}

bool Pictures::fileIsAlreadyInList(const QString &path) const
{
    return indexOfPath(cleanPicturePath(path)) >= 0;
}

void Pictures::setFolderFileListGlobal(const QVariant &value, const QString &key, qsizetype index)
{
    QVariantList &list = fileList();
    // An index outside the list is ignored without a change being recorded, so callers need not
    // check it.
    if (index < 0 || index >= list.size())
        return;
    // Written in place: an entry that undo snapshots or the last flow share is copied
    // first, and a batch writing two keys of one entry copies it once.
    QVariant &slot = list[index];
    QVariantMap *entry = mapIn(slot);
    if (!entry || !fileListEntry::holdsOnlyRecordKeys(*entry)) {
        slot = fileListEntry::withRecordKeys(slot.toMap());
        // The assignment above replaced the dictionary the old pointer led into, so the pointer
        // has to be fetched again before the write.
        entry = mapIn(slot);
    }
    entry->insert(key, value);
    m_globals.recordGlobalChange();
}

// Copies the placement values a page cell carries into the list entry. A key missing from the cell
// is skipped, not reset, so the entry keeps the value it had.
void Pictures::saveManualPlacementValuesForImageIndex(qsizetype index, const QVariantMap &pageItem)
{
    for (const QString &key :
         {k::pageItemKey_imageCustomOffsetX, k::pageItemKey_imageCustomOffsetY, k::pageItemKey_imageCustomAngle,
          k::pageItemKey_imageCustomScale, k::pageItemKey_imageCustomHasHorFlip}) {
        const auto it = pageItem.constFind(key);
        if (it != pageItem.constEnd())
            setFolderFileListGlobal(it.value(), key, index);
    }
}

// Makes a new record, then lays the page, selection, placement and caption values of the old entry
// over it. What is not in the list of keys comes fresh from `create`. A key the old entry lacks
// keeps the value of the new record.
void Pictures::forceReloadOfOneFileRecordInfo(const QString &path, qsizetype index)
{
    QVariantList &list = fileList();
    if (index < 0 || index >= list.size())
        return;
    const QVariantMap old = list.at(index).toMap();
    QVariantMap entry = fileListEntry::create(path);
    for (const QString &key :
         {k::filePath, k::picturePageIndex, k::exportFileWithChangedByUser, k::rowSelected,
          k::pageItemKey_imageCustomOffsetX, k::pageItemKey_imageCustomOffsetY, k::pageItemKey_imageCustomAngle,
          k::pageItemKey_imageCustomScale, k::pageItemKey_placementType, k::pageItemKey_imageCustomHasHorFlip,
          k::pageItemKey_captionType, k::pageItemKey_captionText}) {
        const auto it = old.constFind(key);
        if (it != old.constEnd())
            entry.insert(key, it.value());
    }
    list[index] = entry;
}

// --- Removing ---

ListSelection Pictures::removeSelectedFilesAction(const ListSelection &selection)
{
    const QList<int> rows = validFileRows(selection.fileRows);
    // The rows are checked before the undo stack is touched, so a command with nothing to remove
    // costs the user no undo steps.
    if (rows.isEmpty()) {
        userInteraction().beep();
        return selection;
    }
    clearUndoStackNow();
    const QVariantList before = prepareUndoForFileList();
    removeSelectedFiles(rows);
    registerFileListChange(before);
    return afterRemoval();
}

// Works on an empty list too: no row is removed and no step is pushed, as the list equals its
// snapshot, but the refresh still runs.
ListSelection Pictures::removeAllFiles()
{
    clearUndoStackNow();
    const QVariantList before = prepareUndoForFileList();
    QList<int> all(fileList().size());
    std::iota(all.begin(), all.end(), 0);
    removeSelectedFiles(all);
    registerFileListChange(before);
    announce(ListChange::Thumbnails);
    m_listHadEntries = false;
    return afterRemoval();
}

// The common end of the two file removals. It answers an empty selection, because the row numbers
// the caller held may now name other files or none.
ListSelection Pictures::afterRemoval()
{
    m_globals.pageModelFlags().fileListChanged = true;
    m_output.updatePreviewNow();
    m_globals.events().announcePages(PageChange::ItemSelection);
    return {};
}

void Pictures::removeSelectedFiles(const QList<int> &rows)
{
    const QList<int> valid = validFileRows(rows);
    if (valid.isEmpty())
        return;
    // The rows are marked first and taken out together. Removing them one at a time would shift
    // each later row number.
    std::vector<bool> removed(size_t(fileList().size()), false);
    for (int row : valid)
        removed[size_t(row)] = true;
    removeRows(removed); // the folder runs are rebuilt below
    syncFileListCount();
    m_globals.recordGlobalChange();
    initEnclosedFolderArray();
    m_globals.events().announcePages(PageChange::ItemSelection);
}

// Removes the files of the selected folder runs. The runs are brought up to date before the folder
// rows are checked, since those rows are positions among the runs; duplicates and rows out of
// range are dropped.
ListSelection Pictures::removeSelectedFolders(const ListSelection &selection)
{
    initEnclosedFolderArray();
    QList<int> folderRows;
    for (int row : selection.folderRows)
        if (row >= 0 && row < enclosedFolderArray().size() && !folderRows.contains(row))
            folderRows.append(row);
    if (folderRows.isEmpty()) {
        userInteraction().beep();
        return selection;
    }
    std::sort(folderRows.begin(), folderRows.end());

    // The same undo step as removing files: the list before this command comes back.
    clearUndoStackNow();
    const QVariantList before = prepareUndoForFileList();
    std::vector<bool> removed(size_t(fileList().size()), false);
    for (int folderRow : folderRows) {
        const QVariantMap run = enclosedFolderArray().at(folderRow).toMap();
        const int first = std::max(0, run.value(f::firstListRow).toInt());
        // One past the last row of the run, held within the list: a run with first row 3 and 4
        // files marks rows 3 to 6, and in a list of 6 entries only 3 to 5.
        const qsizetype end = std::min(qsizetype(removed.size()), qsizetype(first) + run.value(f::fileCount).toInt());
        for (qsizetype row = first; row < end; ++row)
            removed[size_t(row)] = true;
    }
    removeRows(removed);
    syncFileListCount();
    m_globals.recordGlobalChange();
    initEnclosedFolderArray();
    registerFileListChange(before);
    m_globals.pageModelFlags().fileListChanged = true;
    m_globals.events().announcePages(PageChange::ItemSelection);
    m_output.updatePreviewNow();
    return {};
}

// Selects every folder run and lets `removeSelectedFolders` do the work, so it is undone the same
// way. With no runs that call beeps and pushes no step.
ListSelection Pictures::removeAllFolders()
{
    initEnclosedFolderArray();
    ListSelection all;
    for (int row = 0; row < enclosedFolderArray().size(); ++row)
        all.folderRows.append(row);
    const ListSelection left = removeSelectedFolders(all);
    announce(ListChange::Thumbnails);
    m_listHadEntries = false;
    return left;
}

void Pictures::updateFolderListAfterFileListRemoval(int row)
{
    // This lookup also brings the cached runs up to date, which is why `m_enclosedFolderArray` may
    // be read directly afterwards.
    const int folderRow = getFolderListRowByFileListRow(row);
    if (folderRow < 0 || folderRow >= m_enclosedFolderArray.size())
        return;
    // Edited here: no longer what the paths alone would make.
    m_folderRunsGeneration.reset();
    QVariantMap run = m_enclosedFolderArray.at(folderRow).toMap();
    const int first = run.value(f::firstListRow).toInt();
    const int count = run.value(f::fileCount).toInt();
    if (row < first || row >= first + count)
        return; // a row outside every run
    // The last file of a folder takes its run along, so no run with a count of 0 remains.
    if (count <= 1) {
        m_enclosedFolderArray.removeAt(folderRow);
        return;
    }
    run.insert(f::fileCount, count - 1);
    m_enclosedFolderArray[folderRow] = run;
}

void Pictures::removeListRowSelectionFlags()
{
    storeSelectionFlags({});
}

void Pictures::removeInvalidFilesFromFileList()
{
    QVariantList &list = fileList();
    // The row advances only when its entry stays. After a removal the next entry has moved into
    // the same row and must be looked at too.
    for (qsizetype row = 0; row < list.size();) {
        const QString path = list.at(row).toMap().value(k::filePath).toString();
        if (path.isEmpty() || platform::checkFolderExistance(path))
            list.removeAt(row);
        else
            ++row;
    }
    syncFileListCount();
}

// --- Folder runs ---

const QVariantList &Pictures::enclosedFolderArray() const
{
    // The stale flag only asks for a check. The runs are made again when the generation of the
    // paths differs as well, so stale runs over unchanged paths cost one comparison.
    if (m_folderRunsStale) {
        // The runs follow from the files in their order alone: while those stand, the
        // runs made for them do (a flow only gives the entries other pages).
        const ListRowFacts &facts = rowFacts();
        if (m_folderRunsGeneration != facts.pathsGeneration()) {
            const std::vector<ListRowFacts::Row> &rows = facts.rows();
            m_enclosedFolderArray = folderRunsOfPaths(qsizetype(rows.size()),
                                                      [&rows](qsizetype row) { return rows[size_t(row)].filePath; });
            m_folderRunsGeneration = facts.pathsGeneration();
        }
        m_folderRunsStale = false;
    }
    return m_enclosedFolderArray;
}

int Pictures::getFolderListRowByFileListRow(int row) const
{
    QList<int> counts;
    counts.reserve(enclosedFolderArray().size());
    for (const QVariant &run : enclosedFolderArray())
        counts.append(run.toMap().value(f::fileCount).toInt());
    return folderListRowForFileListRow(counts, row);
}

// Answers each run that holds at least one of the file rows, once and in ascending order. With
// runs over rows 0 to 2 and 3 to 4, file rows 4 and 1 give folder rows 0 and 1.
QList<int> Pictures::folderRowsForFileRows(const QList<int> &fileRows) const
{
    QList<int> folderRows;
    if (fileRows.isEmpty())
        return folderRows;
    for (int folderRow = 0; folderRow < enclosedFolderArray().size(); ++folderRow) {
        const QVariantMap run = enclosedFolderArray().at(folderRow).toMap();
        const int first = run.value(f::firstListRow).toInt();
        const int end = first + run.value(f::fileCount).toInt();
        for (int row : fileRows) {
            if (row >= first && row < end) {
                folderRows.append(folderRow);
                break;
            }
        }
    }
    return folderRows;
}

// --- Moving ---

ListSelection Pictures::handleMoveRowsUp(const ListSelection &selection)
{
    return moveRows(selection, false);
}

ListSelection Pictures::handleMoveRowsDown(const ListSelection &selection)
{
    return moveRows(selection, true);
}

// Moves the selected rows by one place, all or none, and answers where they are now. It registers
// no undo step of its own.
ListSelection Pictures::moveRows(const ListSelection &selection, bool down)
{
    QList<int> rows = validFileRows(selection.fileRows);
    if (rows.isEmpty()) {
        userInteraction().beep();
        return selection;
    }
    // The grid view moves as the files view does; the folders-and-files view keeps
    // rows inside the selected folder's run.
    const bool foldersView = intValue(keys::pictures::listType) == 1;
    initEnclosedFolderArray();
    const QVariantList &runs = enclosedFolderArray(); // read before the list moves
    QList<int> folderRows;
    for (int row : selection.folderRows)
        if (row >= 0 && row < runs.size())
            folderRows.append(row);
    std::sort(folderRows.begin(), folderRows.end());
    auto runOf = [&runs](int folderRow) { return runs.at(folderRow).toMap(); };

    QVariantList &list = fileList();
    if (down) {
        // The length of the list, not the count setting, bounds the move.
        qsizetype limit = list.size();
        if (foldersView) {
            if (folderRows.isEmpty()) {
                userInteraction().beep();
                return selection;
            }
            const QVariantMap run = runOf(folderRows.last());
            limit = std::min<qsizetype>(limit, run.value(f::firstListRow).toInt() + run.value(f::fileCount).toInt());
        }
        // The rows are sorted, so the last one decides for all. In a list of 5, selecting rows 2
        // and 4 refuses the move down, because row 4 has nowhere to go; moving row 2 alone would
        // change the spacing of the selection.
        if (rows.last() >= limit - 1) {
            userInteraction().beep();
            return selection;
        }
        // From the bottom up, so that neighbouring rows do not swap with each other. Moving rows 1
        // and 2 of A B C D gives A B D C, then A D B C. From the top down, B would go down twice
        // and C would end above its old place.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            list.swapItemsAt(*it, *it + 1);
            ++*it;
        }
    } else {
        // The first row decides here. In the folders view the first row of the topmost selected
        // folder is a limit as well, since a step above it would leave the run.
        if (rows.first() <= 0
            || (foldersView && !folderRows.isEmpty()
                && rows.first() == runOf(folderRows.first()).value(f::firstListRow).toInt())) {
            userInteraction().beep();
            return selection;
        }
        // Ascending for the same reason as the descending walk above: the upper neighbour has
        // already made room.
        for (int &row : rows) {
            list.swapItemsAt(row, row - 1);
            --row;
        }
    }

    // An order made by hand no longer follows a sort attribute. A move inside one run leaves the
    // order of the runs alone, so the folders view keeps its folder attribute.
    setGlobal(int(0), keys::pictures::fileListSortAttribute);
    if (!foldersView)
        setGlobal(int(0), keys::pictures::folderListSortAttribute);
    // `rows` holds the new positions by now. The swapped entries took their flags with them, so
    // only flags that differ from this selection are rewritten.
    storeSelectionFlags(rows);
    m_globals.recordGlobalChange();
    initEnclosedFolderArray();

    m_globals.pageModelFlags().fileListChanged = true;
    announce(ListChange::Selection);
    m_output.updatePreviewNow();
    return {rows, folderRowsForFileRows(rows)};
}

int Pictures::numberOfOverflownImages() const
{
    return flagFacts().overflownCount();
}

// Brings only the paths up to date, which is enough for the folder runs. Code that reads the
// selected flags or the overflown count must use `flagFacts`, which updates the same object in
// full.
const ListRowFacts &Pictures::rowFacts() const
{
    m_rowFacts.updatePaths(fileList());
    return m_rowFacts;
}

const ListRowFacts &Pictures::flagFacts() const
{
    m_rowFacts.update(fileList());
    return m_rowFacts;
}

// --- Undo ---

QVariantList Pictures::prepareUndoForFileList() const
{
    return fileList(); // shares the entries; every write replaces an entry
}

void Pictures::registerFileListChange(const QVariantList &before)
{
    QUndoStack *stack = sharedUndoStack();
    // Equal lists push nothing, so a command without effect leaves no empty step. Flags belong to
    // the entries, so a changed selection alone does count as a difference.
    if (!stack || before == fileList())
        return;
    stack->push(new FileListChange(*this, before, fileList()));
}

// Both directions end here. The count and the folder runs are brought in line with the list before
// the change is announced, so listeners do not meet the new entries with old runs.
void Pictures::undoOrRedoFileListChanges(const QVariantList &list)
{
    fileList() = list;
    syncFileListCount();
    m_globals.recordGlobalChange();
    initEnclosedFolderArray();
    m_globals.pageModelFlags().fileListChanged = true;
    announce(ListChange::Entries | ListChange::Selection);
    m_output.updatePreviewNow();
}

// --- Helpers ---

void Pictures::syncFileListCount()
{
    // Only a mirror of the list's length: written when it differs, never read to index.
    const int count = int(fileList().size());
    QVariantMap &area = m_globals.getPicturesValue();
    const QVariant stored = area.value(keys::pictures::fileListCount);
    // The stored type is checked as well as the number: an equal count held as another type is
    // written again as an int.
    if (stored.typeId() == QMetaType::Int && stored.toInt() == count)
        return;
    setGlobal(count, keys::pictures::fileListCount);
}

QList<int> Pictures::validFileRows(const QList<int> &rows) const
{
    const qsizetype size = fileList().size();
    QList<int> valid;
    for (int row : rows)
        if (row >= 0 && row < size)
            valid.append(row);
    std::sort(valid.begin(), valid.end());
    // unique drops only neighbours that are equal, so it needs the sort before it. With 6 entries,
    // {5, 2, 5, -1} becomes {2, 5}. `moveRows` relies on this order when it takes the first and
    // last rows as the limits.
    valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
    return valid;
}

int Pictures::intPreference(const QString &key) const
{
    return m_globals.getPreferencesValue().value(key).toInt();
}

bool Pictures::boolPreference(const QString &key) const
{
    return m_globals.getPreferencesValue().value(key).toBool();
}

qsizetype Pictures::indexOfPath(const QString &path) const
{
    // During an import the lookup goes through the hash, as walking the list for each added file
    // would grow with the square of their number. Code that adds entries meanwhile has to keep the
    // index up to date.
    if (m_importIndex)
        return m_importIndex->value(path, -1);
    const QVariantList &list = fileList();
    for (qsizetype row = 0; row < list.size(); ++row)
        if (list.at(row).toMap().value(k::filePath).toString() == path)
            return row;
    return -1;
}

void Pictures::appendEntry(const QString &path)
{
    QVariantList &list = fileList();
    list.append(fileListEntry::create(path));
    // Without this, a path met twice in the same import would not be found the second time and
    // would be listed twice.
    if (m_importIndex)
        m_importIndex->insert(path, list.size() - 1);
    syncFileListCount();
    m_globals.recordGlobalChange();
}

void Pictures::removeRows(const std::vector<bool> &removed)
{
    // One pass, so removing thousands of rows stays linear; the rows that stay lose their
    // selection flags in the same pass rather than in a second walk over the list.
    const std::vector<ListRowFacts::Row> &facts = flagFacts().rows();
    const QVariantList &list = fileList();
    QVariantList kept;
    kept.reserve(list.size());
    for (qsizetype row = 0; row < list.size(); ++row) {
        // A row beyond the end of the mask counts as one that stays.
        if (size_t(row) < removed.size() && removed[size_t(row)])
            continue;
        const QVariant &value = list.at(row);
        if (!facts[size_t(row)].selected) {
            kept.append(value);
            continue;
        }
        // A new dictionary, so that undo snapshots keep the flags they had.
        QVariantMap entry = value.toMap();
        entry.insert(k::rowSelected, false);
        kept.append(entry);
    }
    // The list is replaced only at the end, since the loop reads the old list and the row facts
    // made from it side by side.
    fileList() = std::move(kept);
}

// Makes `rows` the whole selection: rows not named lose their flag, so an empty list clears it.
// Rows outside the list are ignored.
void Pictures::storeSelectionFlags(const QList<int> &rows)
{
    // The flags as they stand come from the row facts: only the rows whose flag changes
    // are read and rewritten.
    const std::vector<ListRowFacts::Row> &facts = flagFacts().rows();
    std::vector<bool> selected(facts.size(), false);
    for (int row : rows)
        if (row >= 0 && size_t(row) < facts.size())
            selected[size_t(row)] = true;
    std::vector<qsizetype> changed;
    // With rows 1 and 3 selected so far and 3 and 4 wanted, only rows 1 and 4 are rewritten. An
    // unchanged selection leaves before the list is written at all.
    for (size_t row = 0; row < facts.size(); ++row)
        if (facts[row].selected != selected[row])
            changed.push_back(qsizetype(row));
    if (changed.empty())
        return;
    m_rowFacts.letGo(changed);
    QVariantList &list = fileList();
    for (const qsizetype row : changed) {
        const QVariant &value = list.at(row);
        // A new dictionary, so that undo snapshots keep the flags they had.
        QVariantMap entry = value.toMap();
        entry.insert(k::rowSelected, bool(selected[size_t(row)]));
        list[row] = entry;
    }
    m_rowFacts.flagsTurnedOver(list, changed);
}

void Pictures::markFileListChanged(bool autoAddPages)
{
    PageModelFlags &flags = m_globals.pageModelFlags();
    flags.fileListChanged = true;
    // False does not withdraw a request: one made earlier stays set.
    if (autoAddPages)
        flags.autoAddPagesRequested = true;
}

} // namespace vellora::model
