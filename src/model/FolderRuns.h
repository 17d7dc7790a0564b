#pragma once

#include <QList>

namespace vellora::model {

// The folder list shows runs of consecutive picture-list rows from one folder.
// Given each run's file count in list order, the index of the run that holds the
// file-list row: the first run for which the row is below the running sum of
// counts; 0 when there are no runs or the row lies beyond them.
int folderListRowForFileListRow(const QList<int> &runFileCounts, int fileListRow);

} // namespace vellora::model
