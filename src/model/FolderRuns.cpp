/*
 * Maps a picture-list row to its folder run; with counts 2 and 3, row 2 gives run 1.
 */
#include "model/FolderRuns.h"

namespace vellora::model {

int folderListRowForFileListRow(const QList<int> &runFileCounts, int fileListRow)
{
    qint64 sum = 0;
    for (qsizetype i = 0; i < runFileCounts.size(); ++i) {
        sum += runFileCounts.at(i);
        if (fileListRow < sum)
            return static_cast<int>(i);
    }
    return 0;
}

} // namespace vellora::model
