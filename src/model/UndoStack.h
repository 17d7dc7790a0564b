#pragma once

#include "model/SharedInstance.h"

#include <QUndoStack>

namespace vellora::model {

// Holds the application's one undo stack: the Edit menu's Undo and Redo run the steps
// that the picture list and page operations push on it. Created once by the application
// (and by the test fixture); emptied on every document load so that undo never crosses
// documents. Main thread only.
class UndoStack : public SharedInstance<UndoStack>
{
public:
    static constexpr int kUndoLimit = 50;

    UndoStack() { m_stack.setUndoLimit(kUndoLimit); }

    QUndoStack &stack() { return m_stack; }
    // Removes every step.
    void clear() { m_stack.clear(); }

private:
    QUndoStack m_stack;
};

// The installed stack, or nullptr when none exists (a tool run without a window).
inline QUndoStack *sharedUndoStack()
{
    UndoStack *holder = UndoStack::instancePointer();
    return holder ? &holder->stack() : nullptr;
}

// Empties the installed stack, if any.
inline void clearUndoStackNow()
{
    if (UndoStack *holder = UndoStack::instancePointer())
        holder->clear();
}

} // namespace vellora::model
