/*
 * Shows and edits the caption of the single selected picture. showState takes the inspector's
 * state and loads the caption, guarded by m_loading so that the editor's own changes are not taken
 * for typing. Each real keystroke goes through textDidChange into the page item, and for auto-flow
 * pictures into the picture list as well. A zero-length timer then refreshes the page, which leads
 * back to a load that finds the same text and leaves the caret alone.
 */
#include "workspace/CaptionEditor.h"

#include "controls/Appearance.h"
#include "controls/SymbolButton.h"
#include "model/ModelRoot.h"
#include "model/PageModel.h"
#include "model/StyleMarkers.h"
#include "model/keys/AreaNames.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/PageKeys.h"
#include "workspace/FrameSelection.h"
#include "workspace/InspectorState.h"
#include "workspace/PageItemTypeChanges.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vellora::workspace {

namespace {

namespace item = model::keys::pageItem;
using model::toInt;

controls::SymbolButton *fontButton(const QString &icon, const QString &toolTip, const char *name, QWidget *parent)
{
    auto *button = new controls::SymbolButton(true, parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(toolTip);
    return button;
}

} // namespace

CaptionEditor::CaptionEditor(model::ModelRoot &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("customCaptionEditor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto *titleRow = new QHBoxLayout;
    // The move icon says the popover can be dragged off into a window of its own.
    m_move = new QLabel(QStringLiteral("\u2725"), this);
    m_move->setObjectName(QStringLiteral("customCaptionPopoverMoveIcon"));
    m_move->setToolTip(tr("Drag to keep this panel open in a window of its own"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("captionForPictureNameTextField"));
    // A picture name containing something like <b> is shown literally instead of being read as
    // markup.
    m_title->setTextFormat(Qt::PlainText);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("customCaptionPopoverCloseButton"));
    m_close->setText(QStringLiteral("\u00D7"));
    m_close->setAutoRaise(true);
    m_close->setToolTip(tr("Close"));
    connect(m_close, &QToolButton::clicked, this, &CaptionEditor::closeRequested);
    titleRow->addWidget(m_move);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_close);
    column->addLayout(titleRow);

    m_placeholder = new QLabel(this);
    m_placeholder->setObjectName(QStringLiteral("captionNoSelectionTextField"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    column->addWidget(m_placeholder);

    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("singleImageCaptionTextView"));
    // Captions are stored as plain text, so pasted formatting is dropped.
    m_text->setAcceptRichText(false);
    m_text->setMinimumSize(260, 90);
    column->addWidget(m_text, 1);
    // textChanged also fires when the program sets the text; textDidChange tells the two apart by
    // m_loading.
    connect(m_text, &QTextEdit::textChanged, this, &CaptionEditor::textDidChange);
    // The caption is written in the colour of the popover's text, whatever the appearance
    // (the active window's, as the roles set here are).
    controls::Appearance::follow(this, [this](bool) {
        controls::Appearance::setRoleColor(m_text, QPalette::Text,
                                           palette().color(QPalette::Active, QPalette::WindowText));
    });

    auto *buttons = new QHBoxLayout;
    m_smaller = fontButton(QStringLiteral(":/icons/inspector-smaller.svg"), tr("Decrease display size"),
                           "smallerCaptionFontSizeButton", this);
    m_larger = fontButton(QStringLiteral(":/icons/inspector-larger.svg"), tr("Increase display size"),
                          "largerCaptionFontSizeButton", this);
    connect(m_smaller, &QPushButton::clicked, this, &CaptionEditor::smallerFontSize);
    connect(m_larger, &QPushButton::clicked, this, &CaptionEditor::largerFontSize);
    buttons->addWidget(m_smaller);
    buttons->addWidget(m_larger);
    buttons->addStretch(1);
    column->addLayout(buttons);

    m_notice = new QLabel(tr("Editing an Auto caption will convert it to Editable"), this);
    m_notice->setObjectName(QStringLiteral("captionWarningMessageForAuto"));
    m_notice->setWordWrap(true);
    column->addWidget(m_notice);

    // Keys typed in one turn of the event loop refresh the page once.
    m_refresh.setSingleShot(true);
    // Zero fires as soon as the pending events are handled, and start on a running timer restarts
    // it, so several keystrokes share one timeout.
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &CaptionEditor::refreshAfterTyping);
    connect(&m_model.globals().events(), &model::ModelEvents::settingChanged, this,
            [this](const QString &area, const QString &key) {
                // The caption font can be changed elsewhere; the editor follows it at once.
                if (area == model::keys::area::captions && key == model::keys::captions::textFont)
                    setSingleImageCaptionTextViewAttributes();
            });
    setSingleImageCaptionTextViewAttributes();
}

CaptionEditor::~CaptionEditor() = default;

// Asked again at each use and not kept, so loading and storing go to the cell selected at that
// moment. Empty without a FrameSelection instance or a single target.
std::optional<GridCell> CaptionEditor::target() const
{
    const FrameSelection *selection = FrameSelection::instancePointer();
    return selection ? selection->singleTarget() : std::nullopt;
}

// The buttons must be set before initCustomCaptionFields, which ends by disabling them again for a
// picture whose caption type is None.
void CaptionEditor::showState(const InspectorState &state)
{
    m_title->setText(state.captionForPictureName);
    m_placeholder->setVisible(state.captionNoSelectionShown);
    m_placeholder->setText(state.captionNoSelectionText);
    m_notice->setVisible(state.captionWarningShown);
    m_textAllowed = state.captionTextShown;
    m_smaller->setEnabled(state.captionButtonsEnabled);
    m_larger->setEnabled(state.captionButtonsEnabled);
    initCustomCaptionFields();
}

QString CaptionEditor::typedText() const
{
    // The raw text keeps non-breaking spaces; paragraphs end in a plain line break.
    QString text = m_text->document()->toRawText();
    // Enter gives a paragraph separator and Shift+Enter a line separator; both become a newline,
    // so the result can be compared with the stored caption.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// Without a target the old text stays in the view; only the look is brought up to date.
void CaptionEditor::initCustomCaptionFields()
{
    const std::optional<GridCell> cell = target();
    if (cell) {
        const QString text = model::style::removingStyleMarkers(
            m_model.output().getPageItemObject(item::captionText, cell->page, cell->row, cell->column).toString());
        // The refresh that follows each keystroke finds the text typed: nothing to replace.
        if (text != typedText()) {
            // setPlainText raises textChanged; with the flag set, textDidChange returns before it
            // stores anything. The rollback restores the earlier value on leaving the block.
            const QScopedValueRollback loading(m_loading, true);
            const int position = m_text->textCursor().position();
            m_text->setPlainText(text);
            QTextCursor cursor = m_text->textCursor();
            // characterCount includes the final paragraph mark, so the last valid position is one
            // less. With the caret at 12 and the new text "Harbour", the count is 8 and the caret
            // goes to 7; for an empty text it goes to 0.
            cursor.setPosition(std::clamp(position, 0, m_text->document()->characterCount() - 1));
            m_text->setTextCursor(cursor);
        }
    }
    setSingleImageCaptionTextViewAttributes();
}

void CaptionEditor::setSingleImageCaptionTextViewAttributes()
{
    // Changes of font or alignment below must not pass for typing either.
    const QScopedValueRollback loading(m_loading, true);
    bool shown = m_textAllowed;
    if (const std::optional<GridCell> cell = target(); cell && shown) {
        const qint64 captionType =
            m_model.output().getPageItemObject(item::captionType, cell->page, cell->row, cell->column).toLongLong();
        // Overrides the state given by showState. Nothing here enables the buttons again; the next
        // showState does.
        if (captionType == toInt(model::CaptionType::None)) {
            shown = false;
            m_smaller->setEnabled(false);
            m_larger->setEnabled(false);
        }
    }
    m_text->setVisible(shown);

    const platform::ResolvedFont resolved =
        m_fonts.resolve(m_model.globals().getCaptionsValue().value(model::keys::captions::textFont).toString());
    QFont font(resolved.family);
    // QFont accepts weights from 1 to 1000, so a resolved weight of 0 becomes 1.
    font.setWeight(QFont::Weight(std::clamp(resolved.weight, 1, 1000)));
    font.setItalic(resolved.italic);
    if (resolved.condensed)
        font.setStretch(QFont::Condensed);
    font.setPointSize(m_fontSize);
    // Setting an equal font would only cost another layout of the text; the alignment below is
    // compared for the same reason.
    if (m_text->font() != font)
        m_text->setFont(font);
    QTextOption option = m_text->document()->defaultTextOption();
    if (option.alignment() != Qt::AlignHCenter) {
        option.setAlignment(Qt::AlignHCenter);
        m_text->document()->setDefaultTextOption(option);
    }
}

void CaptionEditor::setFontSize(int size)
{
    // Below 6 points the text cannot be read, above 72 not much of it fits.
    m_fontSize = std::clamp(size, kSmallestFontSize, kLargestFontSize);
    // The size belongs to this view alone: it is applied to the text field and not written to the
    // document. At a limit, a further step leaves it unchanged.
    setSingleImageCaptionTextViewAttributes();
}

void CaptionEditor::smallerFontSize()
{
    setFontSize(m_fontSize - 1);
}

void CaptionEditor::largerFontSize()
{
    setFontSize(m_fontSize + 1);
}

// Stores what was typed in a fixed order: checks first, then the undo stack, the caption type, the
// picture list entry and the page item, and last the delayed refresh.
void CaptionEditor::textDidChange()
{
    if (m_loading)
        return;
    FrameSelection *selection = FrameSelection::instancePointer();
    const std::optional<GridCell> cell = target();
    if (!selection || !cell)
        return;
    model::Output &output = m_model.output();
    const QVariantMap stored = output.pageItemDictionaryForItem(cell->page, cell->row, cell->column);
    const qint64 type = stored.value(item::itemType).toLongLong();
    const QString text = typedText();
    // Stops before the undo stack is emptied, so a cell without a picture or an unchanged text
    // costs the user no undo steps.
    if (!model::itemTypeHoldsPicture(type) || text == stored.value(item::captionText).toString())
        return;

    // Typing registers no step of its own; an older step would silently take the text
    // back. Emptied first, the stack's snapshots no longer share what is written below.
    selection->clearUndoStack();
    // Taken from the copy read before the conversion below, because the answer is needed again
    // after the type has changed.
    const bool wasAutomatic = stored.value(item::captionType).toLongLong() == toInt(model::CaptionType::Automatic);
    if (wasAutomatic)
        PageItemTypeChanges(m_model, *selection)
            .setCaptionType(model::CaptionType::Custom, cell->page, cell->row, cell->column);
    // The list entry carries the text along when the pictures flow again.
    if (type == toInt(model::ItemType::AutoFlowPicture))
        m_model.pictures().setFolderFileListGlobal(text, model::keys::fileList::pageItemKey_captionText,
                                                   stored.value(item::pictureIndex).toLongLong());
    // Written after the conversion to Custom, so the typed text is what the cell ends up holding,
    // whatever the conversion put there.
    output.setPageItemObject(text, item::captionText, cell->page, cell->row, cell->column);
    m_model.globals().recordGlobalChange();
    if (wasAutomatic)
        m_model.globals().pageModelFlags().fileListChanged = true;
    m_refresh.start();
}

// When updatePreviewNow answers false, the change of items is announced here instead, so that
// listeners still learn of the new caption.
void CaptionEditor::refreshAfterTyping()
{
    // Announces the pages, which redraws the preview and refreshes the inspector.
    if (!m_model.output().updatePreviewNow())
        m_model.globals().events().announcePages(model::PageChange::Items);
}

} // namespace vellora::workspace
