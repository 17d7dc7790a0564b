#pragma once

#include "workspace/FrameSelection.h"

#include <QCoreApplication>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace vellora::model {
class ModelRoot;
class UserInteraction;
} // namespace vellora::model

namespace vellora::workspace {

class PageItemTypeChanges;

// One step of a frame's span: one column or row more or less.
enum class SpanStep { Right, Left, Down, Up };

// What fills the selected frame and how its picture sits there: spans over neighbouring
// cells, the picture of a frame positioned by hand fitted, filled, centred, shown at its
// own size or flipped, a chosen file embedded, an auto-flow picture replaced, and a
// picture removed. Every command acts on the one selected frame of the shown page
// (FrameSelection::singleTarget) and does nothing without one.
//
// Undo: a span step is one "Item Change" step holding every cell it changed; fit, fill,
// centre and actual size empty the stack and register one "Item Change" of the frame;
// Remove empties it and registers "Remove Image". Embedding, replacing and flipping
// register nothing and empty the stack, so that no older step can silently take back
// what they did.
//
// Hosting: one instance, made by the composition root; the inspector's buttons and the
// Image menu call it. Main thread only. No widgets.
class FrameContentCommands
{
    Q_DECLARE_TR_FUNCTIONS(FrameContentCommands)
public:
    FrameContentCommands(model::ModelRoot &model, FrameSelection &selection, PageItemTypeChanges &changes,
                         model::UserInteraction &user);
    FrameContentCommands(const FrameContentCommands &) = delete;
    FrameContentCommands &operator=(const FrameContentCommands &) = delete;

    // Grows or shrinks the frame's span by one; refuses (false, nothing changed) a step
    // that would leave the grid, shrink below none, or cover a cell that is embedded,
    // covered or spanning itself.
    bool span(SpanStep step);

    // The picture of the frame placed by hand: the whole picture in the frame, the frame
    // filled, centred at its scale and angle, or shown at 100 %. A frame without a
    // readable picture of some size beeps and changes nothing.
    void fitManualImage();
    void fillManualImage();
    void centerManualImage();
    void actualSizeImage();
    // Mirrors the picture of the frame left to right (again: back).
    void flipHorizontally();

    // Asks for one picture file and embeds it in the frame (an auto-flow, empty or
    // embedded cell). Cancel changes nothing.
    void embedChosenFile();
    // The inspector's Replace / Place button: an auto-flow picture is replaced, an empty
    // or embedded frame gets a chosen file embedded; other cells do nothing.
    void importOrReplace();
    // Asks for a file that takes the auto-flow picture's place in the picture list. A file
    // already listed changes nothing and says so.
    void replaceAutoFlowImage();
    // Takes the picture out of the frame: an auto-flow picture leaves the list (the ones
    // after it move up a frame), an embedded picture leaves an empty auto-flow cell.
    void removeImage();

private:
    // The frame, the area its picture fills and the picture's size in points.
    struct ManualTarget
    {
        GridCell cell;
        QRectF area;
        QSizeF picture;
    };
    enum class Fitting { Fit, Fill };

    // The frame's picture area and its picture's size, or a beep and none.
    std::optional<ManualTarget> manualTarget() const;
    void fitOrFill(Fitting fitting);
    // Empties the undo stack and registers the frame's "Item Change".
    void beginFrameEdit(const GridCell &cell);
    // Writes a placement value into the frame and, for an auto-flow picture, its list entry,
    // which the next flow copies back.
    void writePlacement(const GridCell &cell, const QString &key, const QVariant &value);
    // The preview, the inspector and the picture list follow a placement change.
    void finishPlacementChange();
    QVariant valueOf(const GridCell &cell, const QString &key) const;
    qint64 itemTypeOf(const GridCell &cell) const;

    model::ModelRoot &m_model;
    FrameSelection &m_selection;
    PageItemTypeChanges &m_changes;
    model::UserInteraction &m_user;
};

} // namespace vellora::workspace
