#pragma once

#include "model/ListSelection.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace vellora::model {
class ModelRoot;
}

namespace vellora::workspace {

// Rows dragged inside the picture list travel as their list positions in this type.
inline const QString kPictureRowsMimeType = QStringLiteral("application/x-vellora-picture-rows");

QByteArray encodePictureRows(const QList<int> &rows);
// The positions of a row drag, ascending and once each; nothing when the data is
// damaged, empty, or names a position outside a list of `listSize` entries (a drag from
// another document or an older list must not move the wrong pictures).
std::optional<QList<int>> decodePictureRows(const QByteArray &data, qsizetype listSize);

// The list with the entries at `rows` (ascending, valid) taken out and put back, in
// their order, above the entry that was at `target` (clamped to 0 … the list's length);
// `first` receives their new first position.
QVariantList movedPictureRows(const QVariantList &list, const QList<int> &rows, int target, int *first);

// Moves the rows above `target` as one "File List Change" step (the only one left to
// undo), turns the list to manual order and re-flows the preview. The moved rows come
// back selected.
model::ListSelection moveDraggedPictureRows(model::ModelRoot &model, const QList<int> &rows, int target);

} // namespace vellora::workspace
