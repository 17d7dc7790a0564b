// The picture list controller's sorting commands and the selection kept across a sort.
#include "model/PictureSort.h"
#include "model/Output.h"
#include "model/Pictures.h"
#include "model/VariantAccess.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/PicturesKeys.h"

namespace vellora::model {

namespace p = keys::pictures;

// Row numbers mean nothing once the list is reordered, so the selection goes into the entries'
// flags first, travels with them through the sort and is read back as new row numbers. The runs
// must be marked stale before the folder rows are looked up, or the lookup could work on runs of
// the old order. Only the file rows of the argument are used.
ListSelection Pictures::handleSortFileList(const ListSelection &selection)
{
    storeListRowSelections(validFileRows(selection.fileRows));
    sortFileList();
    initEnclosedFolderArray();
    const QList<int> rows = restoreListRowSelections();
    return {rows, folderRowsForFileRows(rows)};
}

void Pictures::forceFolderFileListUpdate()
{
    // The flags supply the file rows here; the folder rows may stay empty because the sort works
    // them out itself.
    handleSortFileList({restoreListRowSelections(), {}});
    announce(ListChange::Entries | ListChange::Order);
}

void Pictures::sortFileList()
{
    FileListSortSettings settings;
    settings.listType = intValue(p::listType);
    settings.fileAttribute = intValue(p::fileListSortAttribute);
    settings.fileOrder = intValue(p::fileListSortOrderType);
    settings.folderAttribute = intValue(p::folderListSortAttribute);
    settings.folderOrder = intValue(p::folderListSortOrderType);
    model::sortFileList(fileList(), settings);
}

void Pictures::storeListRowSelections(const QList<int> &fileRows)
{
    // The grid view keeps its selection in the flags themselves.
    if (intValue(p::listType) == 2)
        return;
    storeSelectionFlags(fileRows);
}

QList<int> Pictures::restoreListRowSelections() const
{
    return flagFacts().selectedRows();
}

ListSelection Pictures::handleSortMenuSelection(int itemIndex, const ListSelection &selection)
{
    // Items 3 to 8 map onto six consecutive values from SortFileName, so item 5 stores
    // SortFileName + 2. An index without a branch, such as 9, stores nothing, but the sort and the
    // refresh still run.
    if (itemIndex == 2)
        setGlobal(int(SortManual), p::fileListSortAttribute);
    else if (itemIndex >= 3 && itemIndex <= 8)
        setGlobal(int(itemIndex - 3 + SortFileName), p::fileListSortAttribute);
    else if (itemIndex == 10)
        setGlobal(int(SortAscending), p::fileListSortOrderType);
    else if (itemIndex == 11)
        setGlobal(int(SortDescending), p::fileListSortOrderType);
    const ListSelection sorted = handleSortFileList(selection);
    m_globals.pageModelFlags().fileListChanged = true;
    m_output.updatePreviewNow();
    return sorted;
}

ListSelection Pictures::folderListSortPopUpAction(int itemIndex, const ListSelection &selection)
{
    // Item 3 stores SortFolderPath. The order items are 9 and 10, one lower than in the file menu,
    // and no item stores manual order.
    if (itemIndex >= 3 && itemIndex <= 7)
        setGlobal(int(itemIndex - 3 + SortFolderPath), p::folderListSortAttribute);
    else if (itemIndex == 9)
        setGlobal(int(SortAscending), p::folderListSortOrderType);
    else if (itemIndex == 10)
        setGlobal(int(SortDescending), p::folderListSortOrderType);
    const ListSelection sorted = handleSortFileList(selection);
    m_globals.pageModelFlags().fileListChanged = true;
    m_output.updatePreviewNow();
    return sorted;
}

} // namespace vellora::model
