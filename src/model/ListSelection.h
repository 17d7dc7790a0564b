#pragma once

#include <QList>

namespace vellora::model {

// The selection of the picture list's views, as the list operations take and return
// it: 0-based rows of the file list and of the folder list (the folder runs). The
// entries' "rowSelected" flags mirror the file rows.
struct ListSelection
{
    QList<int> fileRows;
    QList<int> folderRows;

    bool operator==(const ListSelection &) const = default;
};

} // namespace vellora::model
