#pragma once

#include "model/TemplateModel.h"

#include <QBasicTimer>
#include <QList>
#include <QWidget>

class QMimeData;

namespace vellora::controls {

// A one-line field for a caption, header, footer or watermark template: literal text
// with tokens drawn as chips. A chip is one unbreakable unit for the caret, selection,
// Backspace and Delete, and is never opened as text. Return and Tab insert the
// "Return ¶" and "Right ind tab ➔" tokens and keep the focus; pasted text is literal
// text. Every change the user makes is sent at once with the new stored template, so
// the owner stores it and runs its follow-ups; setTemplate() sends nothing. The field
// keeps its own undo history of the user's changes (Ctrl+Z, Ctrl+Shift+Z): a run of
// typed characters is one step, any other change one step each; undoing and redoing
// are changes like the others and are sent too. Showing another template forgets it.
class TokenField final : public QWidget
{
    Q_OBJECT
public:
    explicit TokenField(QWidget *parent = nullptr);

    // Shows a stored template, the caret at its end; a template equal to the one shown
    // changes nothing, so an owner that reloads the field after storing keeps the caret.
    void setTemplate(const QVariant &storedTemplate);
    QStringList storedTemplate() const { return m_model.stored(); }
    const model::TemplateModel &templateModel() const { return m_model; }

    // True while the field has the keyboard focus (also while a menu pops up over it).
    bool isEditing() const { return hasFocus(); }
    // Inserts the named token at the caret, replacing the selection, while the field is
    // being edited, and at the end otherwise. False, changing nothing, without a name.
    bool insertToken(const QString &name);

    qsizetype cursorPosition() const { return m_cursor; }
    void setCursorPosition(qsizetype position, bool keepAnchor = false);
    qsizetype selectionStart() const { return std::min(m_anchor, m_cursor); }
    qsizetype selectionEnd() const { return std::max(m_anchor, m_cursor); }
    bool hasSelection() const { return m_anchor != m_cursor; }
    void selectAll();

    void copy() const;
    void cut();
    void paste();
    bool isUndoAvailable() const { return !m_undo.isEmpty(); }
    bool isRedoAvailable() const { return !m_redo.isEmpty(); }
    void undo();
    void redo();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

Q_SIGNALS:
    // The user changed the template; the argument is what to store.
    void edited(const QStringList &storedTemplate);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    struct Piece
    {
        qreal x = 0; // from the start of the content
        qreal width = 0;
    };
    // What an undo step gives back: the template with its caret and selection.
    struct Snapshot
    {
        QStringList stored;
        qsizetype cursor = 0;
        qsizetype anchor = 0;
    };
    enum class Edit { Typing, Other };

    static bool overridesShortcut(const QKeyEvent *event);
    bool handleEditingKey(QKeyEvent *event);
    bool handleMovementKey(QKeyEvent *event);
    // Removes the selection, runs the insertion at its place (it returns the caret after
    // what it inserted) and sends the change.
    template <typename Insert>
    void replaceSelection(Insert insert, Edit edit = Edit::Other);
    Snapshot snapshot() const;
    void restore(const Snapshot &state);
    void deleteBackward();
    void deleteForward();
    void insertText(const QString &text, Edit edit = Edit::Typing);
    void insertMimeData(const QMimeData *data);

    void relayout();
    QRectF contentRect() const;
    qreal xOf(qsizetype position) const;
    qsizetype positionAt(qreal x) const;
    qsizetype positionInLiteral(const QString &text, qsizetype start, qreal x) const;
    qsizetype positionAt(const QPointF &point) const;
    void ensureCaretVisible();
    void restartBlink();
    void drawChip(QPainter &painter, const QRectF &rect, const QString &text, bool selected) const;
    void drawLiterals(QPainter &painter, const QRectF &selection) const;

    model::TemplateModel m_model;
    QList<Piece> m_pieces;
    qreal m_contentWidth = 0;
    qreal m_scroll = 0;
    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    bool m_caretShown = true;
    QBasicTimer m_blink;
    QList<Snapshot> m_undo;
    QList<Snapshot> m_redo;
    // Where the last typed character left the caret while a run of typing goes on: the
    // next character typed there joins the run's undo step.
    qsizetype m_typingAt = -1;
};

} // namespace vellora::controls
