/*
 * Carries picture rows through a drag and applies the drop to the picture list. The dragged
 * positions are packed into bytes, then checked against the current list and sorted when unpacked.
 * moveDraggedPictureRows takes such rows, has movedPictureRows build the reordered list, and
 * stores it together with the sort order, selection and undo step.
 */
#include "workspace/PictureListDrag.h"

#include "model/ModelRoot.h"
#include "model/keys/PicturesKeys.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>

namespace vellora::workspace {

// Writes a 32-bit count, then 32 bits a row, so three rows take 16 bytes. The stream version is
// fixed to match the decoder's.
QByteArray encodePictureRows(const QList<int> &rows)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << quint32(rows.size());
    for (int row : rows)
        stream << qint32(row);
    return data;
}

std::optional<QList<int>> decodePictureRows(const QByteArray &data, qsizetype listSize)
{
    QDataStream stream(data);
    stream.setVersion(QDataStream::Qt_6_4);
    quint32 count = 0;
    stream >> count;
    // Each position takes 4 bytes: a count the data cannot hold is damage, not a size to reserve.
    if (stream.status() != QDataStream::Ok || count == 0 || qint64(count) > (data.size() - 4) / 4)
        return std::nullopt;
    QList<int> rows;
    rows.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        qint32 row = -1;
        stream >> row;
        if (stream.status() != QDataStream::Ok || row < 0 || row >= listSize)
            return std::nullopt;
        rows.append(row);
    }
    // Bytes left after the announced rows mean the count and the data disagree, so the whole drag
    // is refused.
    if (!stream.atEnd())
        return std::nullopt;
    // unique drops only neighbouring duplicates, so the sort must come first: {5, 2, 5} becomes
    // {2, 5}. movedPictureRows also relies on the ascending order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QVariantList movedPictureRows(const QVariantList &list, const QList<int> &rows, int target, int *first)
{
    qsizetype at = std::clamp<qsizetype>(target, 0, list.size());
    QVariantList moved;
    QVariantList kept;
    kept.reserve(list.size());
    qsizetype next = 0;
    for (qsizetype row = 0; row < list.size(); ++row) {
        // One cursor walks `rows` beside the list; a duplicate or a row out of order would stall
        // it and leave the later rows unmoved.
        if (next < rows.size() && rows.at(next) == row) {
            moved.append(list.at(row));
            ++next;
            // Each row taken from above the target shifts the insertion point up. For A B C D E
            // with rows {1, 3} and target 4, it goes from 4 to 2, giving A C B D E.
            if (row < target)
                --at;
        } else {
            kept.append(list.at(row));
        }
    }
    for (qsizetype i = 0; i < moved.size(); ++i)
        kept.insert(at + i, moved.at(i));
    if (first)
        *first = int(at);
    return kept;
}

model::ListSelection moveDraggedPictureRows(model::ModelRoot &model, const QList<int> &rows, int target)
{
    // Leaves before the undo stack is cleared, so an empty drag changes nothing.
    if (rows.isEmpty())
        return {};
    model::Pictures &pictures = model.pictures();
    model::Globals &globals = model.globals();
    model::clearUndoStackNow();
    // Taken before the list is replaced; registerFileListChange needs this earlier state at the
    // end.
    const QVariantList before = pictures.prepareUndoForFileList();
    int first = 0;
    globals.setFolderFileListValue(movedPictureRows(pictures.folderFileList(), rows, target, &first));

    namespace p = model::keys::pictures;
    pictures.setGlobal(int(model::SortManual), p::fileListSortAttribute);
    if (pictures.getGlobal(p::listType).toInt() == int(model::ListType::Files))
        pictures.setGlobal(int(model::SortManual), p::folderListSortAttribute);
    QList<int> selected;
    // The moved rows now lie together, so two rows with `first` at 2 are selected as 2 and 3.
    for (qsizetype i = 0; i < rows.size(); ++i)
        selected.append(first + int(i));
    pictures.storeSelectionFlags(selected);
    globals.recordGlobalChange();
    pictures.initEnclosedFolderArray();
    pictures.registerFileListChange(before);

    globals.pageModelFlags().fileListChanged = true;
    model.output().updatePreviewNow();
    return {selected, pictures.folderRowsForFileRows(selected)};
}

} // namespace vellora::workspace
