#pragma once

#include "model/SettingEnums.h"

#include <QString>
#include <QVariantList>

namespace vellora::model {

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
