/*
 * A one-line editor for a template that mixes literal text with tokens shown as chips. A position
 * counts a chip as 1 and literal text by its UTF-16 units; caret, anchor and hit tests all use it.
 * Keys, input method, clipboard and menu edits go through replaceSelection(), which changes the
 * model, lays it out, records an undo step and emits edited(); undo and redo go through restore().
 * m_pieces runs parallel to the model's elements, so relayout() must follow a model change before
 * anything measures or paints.
 */
#include "controls/TokenField.h"

#include "model/TokenNames.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace vellora::controls {

namespace {

constexpr qreal kBorder = 3; // the field's accent border
constexpr qreal kCornerRadius = 6;
constexpr qreal kInset = kBorder + 3; // from the edge to the content
constexpr qreal kChipPadding = 5;     // inside a chip, left and right of its name
constexpr qreal kChipMargin = 1;      // between a chip and its neighbours
constexpr qreal kChipRise = 1;        // a chip stands this much above and below the text
// Past this many steps the oldest is dropped.
constexpr qsizetype kUndoSteps = 100;

// Chips copied from a field paste back as chips; other text pastes as literal text.
const QString kTemplateMime = QStringLiteral("application/x-vellora-template");

// Replaces the colour's own alpha rather than scaling it.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

TokenField::TokenField(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    relayout();
}

// Loads a value from outside and so does not emit edited(). A value with the same stored form
// changes nothing, which keeps caret, scroll and undo steps when an owner hands back what the
// field just reported.
void TokenField::setTemplate(const QVariant &storedTemplate)
{
    model::TemplateModel shown(storedTemplate);
    if (shown.stored() == m_model.stored())
        return;
    m_model = std::move(shown);
    m_cursor = m_anchor = m_model.length();
    // A field without focus shows the start of its text although the caret is at the end; a
    // focused one scrolls to the caret below.
    m_scroll = 0;
    // Another document's template, or one changed elsewhere: the steps were taken in another.
    m_undo.clear();
    m_redo.clear();
    // -1 matches no caret position, so the next typed character opens a new undo step.
    m_typingAt = -1;
    relayout();
    if (hasFocus())
        ensureCaretVisible();
    update();
}

// Returns false, with nothing changed, for an empty name or the filler.
bool TokenField::insertToken(const QString &name)
{
    if (name.isEmpty() || name == model::tokens::filler)
        return false;
    // Outside editing the token is appended: moving both ends also drops a leftover selection,
    // which would otherwise be replaced.
    if (!isEditing())
        m_cursor = m_anchor = m_model.length();
    replaceSelection([&](qsizetype at) { return m_model.insertToken(at, name); });
    return true;
}

// Out-of-range positions are clamped. Keeping the anchor extends the selection, dropping it
// collapses the selection. Either way the typing run ends, so text typed after a caret move is
// undone separately.
void TokenField::setCursorPosition(qsizetype position, bool keepAnchor)
{
    m_cursor = std::clamp<qsizetype>(position, 0, m_model.length());
    if (!keepAnchor)
        m_anchor = m_cursor;
    m_typingAt = -1;
    ensureCaretVisible();
    restartBlink();
    update();
}

void TokenField::selectAll()
{
    m_anchor = 0;
    m_cursor = m_model.length();
    m_typingAt = -1;
    ensureCaretVisible();
    update();
}

// Puts the selection on the clipboard twice: as plain text with the chips' display names for other
// programs, and as a JSON array of stored elements that insertMimeData() turns back into chips.
void TokenField::copy() const
{
    if (!hasSelection())
        return;
    const QList<model::TemplateModel::Element> part = m_model.slice(selectionStart(), selectionEnd());
    QString text;
    QJsonArray stored;
    for (const model::TemplateModel::Element &element : part) {
        text += element.token ? model::TemplateModel::displayName(element.stored) : element.stored;
        stored.append(element.stored);
    }
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(kTemplateMime, QJsonDocument(stored).toJson(QJsonDocument::Compact));
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void TokenField::cut()
{
    if (!hasSelection())
        return;
    copy();
    // Returning the position unchanged inserts nothing, which makes the replacement a plain
    // removal.
    replaceSelection([](qsizetype at) { return at; });
}

void TokenField::paste()
{
    insertMimeData(QApplication::clipboard()->mimeData());
}

// Prefers the field's own format. If that is not a JSON array or gives an empty template, the
// plain text is used instead; null data is ignored.
void TokenField::insertMimeData(const QMimeData *data)
{
    if (!data)
        return;
    if (data->hasFormat(kTemplateMime)) {
        const QJsonDocument document = QJsonDocument::fromJson(data->data(kTemplateMime));
        if (document.isArray()) {
            const model::TemplateModel part(document.array().toVariantList());
            if (!part.isEmpty()) {
                replaceSelection([&](qsizetype at) { return m_model.insertElements(at, part.elements()); });
                return;
            }
        }
    }
    if (data->hasText())
        insertText(data->text(), Edit::Other);
}

// The single path for edits. `insert` is called after the selection is gone, with the position
// where it began, and returns the new caret position. Typing in one place shares one undo step:
// typing "a" at 0 stores the old state and leaves m_typingAt at 1; "b" then finds the caret at 1,
// stores nothing, and one undo removes both.
template <typename Insert>
void TokenField::replaceSelection(Insert insert, Edit edit)
{
    // Taken before the removal, with caret and anchor, so undo also brings back the selection that
    // was replaced.
    const Snapshot before = snapshot();
    // Has to be worked out before the caret moves and the selection is removed.
    const bool continuesTyping = edit == Edit::Typing && !hasSelection() && m_cursor == m_typingAt;
    const qsizetype from = selectionStart();
    m_model.remove(from, selectionEnd());
    m_cursor = m_anchor = insert(from);
    // The caret's x comes from the pieces, so they are rebuilt before scrolling to it.
    relayout();
    ensureCaretVisible();
    restartBlink();
    update();
    // An edit that leaves the stored form equal records no step, keeps the redo steps and emits
    // nothing.
    if (m_model.stored() == before.stored)
        return;
    if (!continuesTyping) {
        m_undo.append(before);
        if (m_undo.size() > kUndoSteps)
            m_undo.removeFirst();
    }
    // The redo steps led on from a state this edit has replaced.
    m_redo.clear();
    m_typingAt = edit == Edit::Typing ? m_cursor : -1;
    // Emitted last, when model, layout and undo steps agree, so a receiver may call back into the
    // field.
    Q_EMIT edited(m_model.stored());
}

TokenField::Snapshot TokenField::snapshot() const
{
    return {m_model.stored(), m_cursor, m_anchor};
}

// Shared by undo() and redo(), which handle the two stacks themselves. It emits edited() because
// the value changes for the owner just as it does by typing.
void TokenField::restore(const Snapshot &state)
{
    m_model = model::TemplateModel(QVariant(state.stored));
    m_cursor = std::clamp<qsizetype>(state.cursor, 0, m_model.length());
    m_anchor = std::clamp<qsizetype>(state.anchor, 0, m_model.length());
    m_typingAt = -1;
    relayout();
    ensureCaretVisible();
    restartBlink();
    update();
    Q_EMIT edited(m_model.stored());
}

// The present state moves to the redo stack before it is overwritten. With steps A, B and present
// state C, undo leaves A to undo, shows B and holds C for redo.
void TokenField::undo()
{
    if (m_undo.isEmpty())
        return;
    m_redo.append(snapshot());
    restore(m_undo.takeLast());
}

void TokenField::redo()
{
    if (m_redo.isEmpty())
        return;
    // No limit is checked: a redo step exists because an undo took one off this stack, so the two
    // together stay within kUndoSteps.
    m_undo.append(snapshot());
    restore(m_redo.takeLast());
}

void TokenField::insertText(const QString &text, Edit edit)
{
    // Without this, an empty text would delete the selection; input methods send such empty
    // commits while composing.
    if (text.isEmpty())
        return;
    replaceSelection([&](qsizetype at) { return m_model.insertText(at, text); }, edit);
}

// With no selection, the element before the caret is selected first and then removed like any
// other selection. A chip is one position, so it goes whole. The snapshot sees that selection, so
// undo brings the removed part back selected.
void TokenField::deleteBackward()
{
    if (!hasSelection())
        m_anchor = m_model.previousPosition(m_cursor);
    replaceSelection([](qsizetype at) { return at; });
}

void TokenField::deleteForward()
{
    if (!hasSelection())
        m_anchor = m_model.nextPosition(m_cursor);
    replaceSelection([](qsizetype at) { return at; });
}

// Tells which keys the field claims before shortcuts get them. Keep it in step with
// handleMovementKey(), handleEditingKey() and the Tab case in event(): a key handled there but
// missing here can be taken by a shortcut first.
bool TokenField::overridesShortcut(const QKeyEvent *event)
{
    static const QKeySequence::StandardKey editing[] = {
        QKeySequence::Undo,
        QKeySequence::Redo,
        QKeySequence::Copy,
        QKeySequence::Cut,
        QKeySequence::Paste,
        QKeySequence::SelectAll,
        QKeySequence::Delete,
        QKeySequence::MoveToPreviousChar,
        QKeySequence::MoveToNextChar,
        QKeySequence::SelectPreviousChar,
        QKeySequence::SelectNextChar,
        QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine,
        QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine,
        QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument,
    };
    for (const QKeySequence::StandardKey key : editing) {
        if (event->matches(key))
            return true;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        return true;
    default:
        break;
    }
    const QString text = event->text();
    // The same test for typed text as in handleEditingKey(). Ctrl combinations are left to
    // shortcuts unless the table above lists them.
    return !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier);
}

bool TokenField::event(QEvent *event)
{
    // Editing keys belong to the field, before any shortcut of a menu that shares them.
    if (event->type() == QEvent::ShortcutOverride && overridesShortcut(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    // Tab makes a token rather than moving the focus; Shift+Tab still leaves the field.
    if (event->type() == QEvent::KeyPress) {
        // Caught here because QWidget::event() uses Tab to move the focus before keyPressEvent()
        // would see it.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab
            && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            insertToken(model::tokens::captionCharacterTokenNames().at(model::tokens::CharTab));
            return true;
        }
    }
    return QWidget::event(event);
}

void TokenField::keyPressEvent(QKeyEvent *event)
{
    if (handleMovementKey(event) || handleEditingKey(event))
        return;
    // The base class ignores keys it has no use for, so they travel on to the parent widget.
    QWidget::keyPressEvent(event);
}

bool TokenField::handleMovementKey(QKeyEvent *event)
{
    struct Move
    {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        int direction; // -2 start, -1 back, 1 forward, 2 end
    };
    static const Move moves[] = {
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, -1},
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, 1},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, -2},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, 2},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, -2},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, 2},
    };
    for (const Move &move : moves) {
        const bool select = event->matches(move.select);
        if (!select && !event->matches(move.move))
            continue;
        // Stays 0 for direction -2, the start.
        qsizetype target = 0;
        // A plain Left or Right with a selection collapses it to that edge instead of stepping:
        // with 2 to 5 selected, Left goes to 2 and Right to 5. With the select variant, the caret
        // steps and the anchor stays.
        if (move.direction == 2)
            target = m_model.length();
        else if (move.direction == -1)
            target = hasSelection() && !select ? selectionStart() : m_model.previousPosition(m_cursor);
        else if (move.direction == 1)
            target = hasSelection() && !select ? selectionEnd() : m_model.nextPosition(m_cursor);
        setCursorPosition(target, select);
        return true;
    }
    return false;
}

// Key sequences are tested before the typed-text branch, which takes whatever printable key
// remains. False means the key was not used.
bool TokenField::handleEditingKey(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Undo))
        undo();
    else if (event->matches(QKeySequence::Redo))
        redo();
    else if (event->matches(QKeySequence::SelectAll))
        selectAll();
    else if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::Cut))
        cut();
    else if (event->matches(QKeySequence::Paste))
        paste();
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        insertToken(model::tokens::captionCharacterTokenNames().at(model::tokens::CharReturn));
    else if (event->key() == Qt::Key_Backspace)
        deleteBackward();
    else if (event->matches(QKeySequence::Delete))
        deleteForward();
    else if (const QString text = event->text();
             !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier))
        insertText(text);
    else
        return false;
    return true;
}

// Takes committed text alone; text still being composed is not shown in the field.
void TokenField::inputMethodEvent(QInputMethodEvent *event)
{
    insertText(event->commitString());
    event->accept();
}

QVariant TokenField::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle: {
        const QRectF content = contentRect();
        // From content to widget coordinates: with the content at 6, the caret at 100 and a scroll
        // of 40, the rectangle starts at 66.
        return QRectF(content.left() + xOf(m_cursor) - m_scroll, content.top(), 1, content.height()).toRect();
    }
    // Position 0 goes with the empty surrounding text below; a real caret position would lie
    // outside it.
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return 0;
    case Qt::ImSurroundingText:
        return QString();
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void TokenField::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The press sets the anchor from which mouseMoveEvent() extends the selection; Shift keeps the
    // earlier anchor.
    setCursorPosition(positionAt(event->position()), event->modifiers() & Qt::ShiftModifier);
}

void TokenField::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        setCursorPosition(positionAt(event->position()), true);
}

void TokenField::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A chip is selected whole, never opened as text; in literal text the element is selected.
    const qreal x = event->position().x() - contentRect().left() + m_scroll;
    for (qsizetype i = 0; i < m_pieces.size(); ++i) {
        const Piece &piece = m_pieces.at(i);
        if (x < piece.x || x >= piece.x + piece.width)
            continue;
        // Adds up the positions of the elements before this one. For "ab", a chip and "cd", the
        // third piece starts at 2 + 1 = 3, and a double click on it selects 3 to 5.
        qsizetype start = 0;
        for (qsizetype j = 0; j < i; ++j)
            start += m_model.elements().at(j).token ? 1 : m_model.elements().at(j).stored.size();
        const model::TemplateModel::Element &element = m_model.elements().at(i);
        // Set directly, since the call below moves just the caret and keeps this anchor.
        m_anchor = start;
        setCursorPosition(start + (element.token ? 1 : element.stored.size()), true);
        return;
    }
}

void TokenField::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(tr("Undo"), this, &TokenField::undo)->setEnabled(isUndoAvailable());
    menu.addAction(tr("Redo"), this, &TokenField::redo)->setEnabled(isRedoAvailable());
    menu.addSeparator();
    menu.addAction(tr("Cut"), this, &TokenField::cut)->setEnabled(hasSelection());
    menu.addAction(tr("Copy"), this, &TokenField::copy)->setEnabled(hasSelection());
    // Read when the menu opens, so Paste is offered for what the clipboard holds now.
    const QMimeData *clipboard = QApplication::clipboard()->mimeData();
    menu.addAction(tr("Paste"), this, &TokenField::paste)
        ->setEnabled(clipboard && (clipboard->hasText() || clipboard->hasFormat(kTemplateMime)));
    menu.addSeparator();
    menu.addAction(tr("Select All"), this, &TokenField::selectAll)->setEnabled(m_model.length() > 0);
    menu.exec(event->globalPos());
}

void TokenField::focusInEvent(QFocusEvent *event)
{
    // Arriving by Tab selects everything; after a click the caret stays where the press puts it.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        selectAll();
    restartBlink();
    ensureCaretVisible();
    update();
    QWidget::focusInEvent(event);
}

void TokenField::focusOutEvent(QFocusEvent *event)
{
    // A popup or a switch to another window keeps the selection. Without the popup case, opening
    // the context menu would drop the selection that its Cut and Copy need.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        m_anchor = m_cursor;
    m_typingAt = -1;
    m_blink.stop();
    update();
    QWidget::focusOutEvent(event);
}

void TokenField::resizeEvent(QResizeEvent *event)
{
    // A wider field may now show more text, so the scroll is brought back into range as well.
    ensureCaretVisible();
    QWidget::resizeEvent(event);
}

void TokenField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The pieces hold widths measured in the old font, and the height hint depends on the font
        // too.
        relayout();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void TokenField::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_blink.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_caretShown = !m_caretShown;
    update();
}

// Shows the caret at once, so it stays visible while it moves. The flash time covers a full on and
// off cycle, hence half of it per toggle: 1000 ms gives 500. A time of 0 leaves a steady caret.
void TokenField::restartBlink()
{
    m_caretShown = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
}

// Makes one piece per element, in order, each starting where the last ended. A chip's width
// includes padding and margin on both sides: a name 40 wide takes 40 + 2 * (5 + 1) = 52.
void TokenField::relayout()
{
    const QFontMetricsF metrics(font());
    m_pieces.clear();
    qreal x = 0;
    for (const model::TemplateModel::Element &element : m_model.elements()) {
        const qreal width = element.token ? metrics.horizontalAdvance(model::TemplateModel::displayName(element.stored))
                                                + 2 * (kChipPadding + kChipMargin)
                                          : metrics.horizontalAdvance(element.stored);
        m_pieces.append({x, width});
        x += width;
    }
    m_contentWidth = x;
}

QRectF TokenField::contentRect() const
{
    return QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
}

// Gives the x of a position in content coordinates, before scrolling. A position between two
// elements counts as the start of the later one, and one at or past the end gives the content
// width.
qreal TokenField::xOf(qsizetype position) const
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < m_pieces.size(); ++i) {
        const model::TemplateModel::Element &element = m_model.elements().at(i);
        const qsizetype units = element.token ? 1 : element.stored.size();
        if (position < start + units) {
            if (position <= start)
                return m_pieces.at(i).x;
            // Reached inside literal text alone: a chip has one position, which the test above has
            // answered. The prefix is measured whole, so kerning counts as it does when drawn.
            return m_pieces.at(i).x + QFontMetricsF(font()).horizontalAdvance(element.stored.left(position - start));
        }
        start += units;
    }
    return m_contentWidth;
}

qsizetype TokenField::positionAt(const QPointF &point) const
{
    // The reverse of painting's offset: widget coordinates to content coordinates.
    return positionAt(point.x() - contentRect().left() + m_scroll);
}

qsizetype TokenField::positionAt(qreal x) const
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < m_pieces.size(); ++i) {
        const Piece &piece = m_pieces.at(i);
        const model::TemplateModel::Element &element = m_model.elements().at(i);
        if (x >= piece.x + piece.width) {
            start += element.token ? 1 : element.stored.size();
            continue;
        }
        // A chip cannot be entered, so the nearer side wins: for one at 20 and 52 wide the middle
        // is 46, so x = 45 gives the position before it and 46 the one after.
        if (element.token)
            return x < piece.x + piece.width / 2 ? start : start + 1;
        return positionInLiteral(element.stored, start, x - piece.x);
    }
    return start;
}

// `start` is the field position of the text's first unit, and x is measured from the text's left
// edge.
qsizetype TokenField::positionInLiteral(const QString &text, qsizetype start, qreal x) const
{
    // The last offset that begins left of x (text widths grow with the offset), moved back
    // to a character boundary; then the nearer of it and the next boundary.
    const QFontMetricsF metrics(font());
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        // Rounds up so the search ends: with low 3 and high 4, rounding down would give 3 again
        // and low would not move.
        const qsizetype middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(middle)) <= x)
            low = middle;
        else
            high = middle - 1;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The search can stop inside a surrogate pair or between a letter and its combining mark,
    // where a caret must not stand.
    finder.setPosition(low);
    if (!finder.isAtBoundary())
        low = std::max<qsizetype>(0, finder.toPreviousBoundary());
    const qsizetype before = start + low;
    const qsizetype after = m_model.nextPosition(before);
    const qreal origin = xOf(start);
    // A tie goes to the earlier boundary: between 10 and 18, x = 14 gives the first and 15 the
    // second.
    return x - (xOf(before) - origin) <= (xOf(after) - origin) - x ? before : after;
}

// Scrolls no further than needed to show the caret. With a usable width of 100, a caret at 150
// moves the scroll from 0 to 50. Needs pieces that match the model.
void TokenField::ensureCaretVisible()
{
    // One unit is kept free for the caret itself, which would be clipped at the right edge.
    const qreal width = std::max<qreal>(1, contentRect().width() - 1);
    const qreal caret = xOf(m_cursor);
    if (caret - m_scroll > width)
        m_scroll = caret - width;
    if (caret < m_scroll)
        m_scroll = caret;
    // After a deletion or a widening, this pulls the text back so no needless gap stays at the
    // right; content that fits gives a scroll of 0.
    m_scroll = std::clamp<qreal>(m_scroll, 0, std::max<qreal>(0, m_contentWidth + 1 - width));
}

QSize TokenField::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Text 16 high gives 16 + 2 * (6 + 1) = 30, rounded up so that fractional font heights are not
    // clipped.
    return QSize(240, int(std::ceil(metrics.height() + 2 * (kInset + kChipRise))));
}

QSize TokenField::minimumSizeHint() const
{
    return QSize(int(4 * kInset), sizeHint().height());
}

void TokenField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    // The pen is centred on the outline, so half its width, 1.5, keeps the border inside the
    // widget.
    const QRectF frame = QRectF(rect()).adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2);
    painter.setPen(QPen(isEnabled() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid), kBorder));
    painter.setBrush(pal.color(QPalette::Base));
    painter.drawRoundedRect(frame, kCornerRadius, kCornerRadius);

    const QRectF content = contentRect();
    // Set before the translation, so it is in widget coordinates; it keeps scrolled text off the
    // border.
    painter.setClipRect(content);
    // From here on, x values are those of xOf() and the pieces.
    painter.translate(content.left() - m_scroll, content.top());
    const qreal height = content.height();

    // Stays null without focus or selection, which tells drawLiterals() that one pass is enough.
    QRectF selection;
    if (hasSelection() && hasFocus()) {
        selection = QRectF(QPointF(xOf(selectionStart()), 0), QPointF(xOf(selectionEnd()), height));
        painter.fillRect(selection, pal.color(QPalette::Highlight));
    }
    drawLiterals(painter, selection);

    qsizetype position = 0;
    for (qsizetype i = 0; i < m_pieces.size(); ++i) {
        const model::TemplateModel::Element &element = m_model.elements().at(i);
        if (element.token) {
            const Piece &piece = m_pieces.at(i);
            // A chip is selected when its single position lies in the half-open range from start
            // to end.
            const bool selected = hasFocus() && position >= selectionStart() && position < selectionEnd();
            drawChip(painter, QRectF(piece.x + kChipMargin, 0, piece.width - 2 * kChipMargin, height),
                     model::TemplateModel::displayName(element.stored), selected);
        }
        position += element.token ? 1 : element.stored.size();
    }

    if (hasFocus() && m_caretShown && !hasSelection()) {
        // A whole x with antialiasing off gives a sharp line instead of a blurred one.
        const qreal x = std::round(xOf(m_cursor));
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRectF(x, kChipRise, 1, height - 2 * kChipRise), pal.color(QPalette::Text));
    }
}

// Draws the whole text in two passes, outside and inside the selection, with clips that complement
// each other. Each glyph keeps its place when the selection edge passes through it, which drawing
// separate substrings would not ensure.
void TokenField::drawLiterals(QPainter &painter, const QRectF &selection) const
{
    const QFontMetricsF metrics(font());
    const qreal height = contentRect().height();
    // Centres the line: in a height of 20, a font 16 high with an ascent of 12 has its baseline at
    // 2 + 12 = 14.
    const qreal baseline = (height - metrics.height()) / 2 + metrics.ascent();
    const auto drawAll = [&] {
        for (qsizetype i = 0; i < m_pieces.size(); ++i) {
            if (!m_model.elements().at(i).token)
                painter.drawText(QPointF(m_pieces.at(i).x, baseline), m_model.elements().at(i).stored);
        }
    };
    // Rounded outwards to whole units once and used by both passes, so they neither overlap nor
    // leave a gap.
    const QRegion selected(selection.toAlignedRect());
    painter.save();
    if (!selection.isNull()) {
        // The painter is already translated, so the visible part begins at the scroll offset; the
        // extra unit on each side allows for rounding, and the content clip still applies.
        const QRegion visible(QRectF(m_scroll - 1, -1, contentRect().width() + 2, height + 2).toAlignedRect());
        painter.setClipRegion(visible.subtracted(selected), Qt::IntersectClip);
    }
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    drawAll();
    painter.restore();
    if (selection.isNull())
        return;
    painter.save();
    painter.setClipRegion(selected, Qt::IntersectClip);
    painter.setPen(palette().color(QPalette::HighlightedText));
    drawAll();
    painter.restore();
}

void TokenField::drawChip(QPainter &painter, const QRectF &rect, const QString &text, bool selected) const
{
    const QColor accent = palette().color(QPalette::Highlight);
    const QRectF chip = rect.adjusted(0, kChipRise, 0, -kChipRise);
    // Limited to half the height: a chip 10 high gets a radius of 5, so its ends are at most
    // semicircles.
    const qreal radius = std::min<qreal>(chip.height() / 2, kCornerRadius);
    painter.setPen(QPen(withAlpha(accent, selected ? 1.0 : 0.6), 1));
    painter.setBrush(selected ? accent : withAlpha(accent, 0.2));
    painter.drawRoundedRect(chip, radius, radius);
    painter.setPen(selected ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text));
    painter.drawText(chip, Qt::AlignCenter | Qt::TextSingleLine, text);
}

} // namespace vellora::controls
