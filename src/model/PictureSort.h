#pragma once

#include <QString>
#include <QVariantList>

namespace vellora::model {

// The attribute that orders the picture list ("fileListSortAttribute" takes 0 to 6,
// "folderListSortAttribute" 0 and 7 to 11).
enum SortAttribute : int {
    SortManual = 0,     // the order the user gave
    SortFileName = 1,   // last path component, natural order
    SortPath = 2,       // whole path, natural order
    SortKind = 3,       // kind text, case-insensitive
    SortSize = 4,       // size in bytes
    SortModified = 5,   // modification date
    SortCreated = 6,    // creation date
    SortFolderPath = 7, // parent path, case-insensitive
    SortFolderName = 8, // parent folder's name, natural order
    SortFolderModified = 9,
    SortFolderCreated = 10,
    SortFolderLevel = 11, // depth of the parent path, then its name
};

// Sort orders: 0 ascending, 1 descending; any other value sorts nothing.
enum SortOrder : int { SortAscending = 0, SortDescending = 1 };

// The sort settings of the "Pictures" area, with the list view they apply to.
struct FileListSortSettings
{
    int listType = 0; // 0 files view, 1 folders and files, 2 grid
    int fileAttribute = SortManual;
    int fileOrder = SortAscending;
    int folderAttribute = SortFolderPath;
    int folderOrder = SortAscending;
};

// Sorts `count` rows of the list from `first` by the attribute. Every key is read once
// per call (a folder's dates once per folder), a key that cannot be read (a missing
// date) counts as older than every date, and the sort is stable: rows whose keys are
// equal keep their order. Folder attributes keep the files of one folder together
// when two folders share the key. An unknown attribute or order, or a range outside
// the list, leaves the list as it is.
void sortFileListRows(QVariantList &list, qsizetype first, qsizetype count, int attribute, int order);

// The whole sort: outside the files view the folder attribute groups the list first
// and the file attribute then orders each folder run; in the files view the file
// attribute orders the whole list. Manual order (0) sorts nothing.
void sortFileList(QVariantList &list, const FileListSortSettings &settings);

// The folder-level key of a parent path: its number of "/"-separated components
// padded to six digits, "-" and the folder's name ("/Volumes/Photos/Pictures" gives
// "000004-Pictures").
QString folderLevelSortKey(const QString &parentPath);

// The text left-padded with "0" up to the width; a text as long or longer is returned
// as it is, a null text counts as "".
QString stringAddingLeadingZeros(const QString &text, int width);

} // namespace vellora::model
