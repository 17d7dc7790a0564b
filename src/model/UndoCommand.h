#pragma once

#include <QUndoCommand>

namespace vellora::model {

// What lets consecutive steps merge into one (QUndoCommand::id). Steps of one kind made
// one after another while the user keeps changing the same thing of one frame (dragging
// a picture, stepping its scale) become one step; None never merges. The numbers are
// only compared while the program runs.
enum class UndoMergeId : int {
    None = -1,
    PictureOffset = 1,
    PictureScale,
    PictureAngle,
    FrameCaptionText,
};

// The base of every undo step of the model. A step is pushed once its work has
// succeeded, so the redo that QUndoStack::push runs at once does nothing; from then on
// undo and redo run the step's own work. Each step holds a reference to the part of the
// model it changes, taken when it is made: the stack that holds it is built before that
// part and emptied or destroyed after it (see ModelRoot).
class UndoCommand : public QUndoCommand
{
public:
    explicit UndoCommand(const QString &text, UndoMergeId mergeId = UndoMergeId::None)
        : QUndoCommand(text), m_mergeId(mergeId)
    {
    }

    int id() const override { return int(m_mergeId); }

    void undo() final { undoStep(); }
    void redo() final
    {
        if (m_pushed)
            redoStep();
        m_pushed = true;
    }

protected:
    virtual void undoStep() = 0;
    virtual void redoStep() = 0;

private:
    UndoMergeId m_mergeId;
    bool m_pushed = false;
};

} // namespace vellora::model
