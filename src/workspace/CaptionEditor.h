#pragma once

#include "platform/FontResolver.h"

#include <QTimer>
#include <QWidget>
#include <optional>

class QLabel;
class QTextEdit;
class QToolButton;

namespace vellora::model {
class ModelRoot;
}
namespace vellora::controls {
class SymbolButton;
}

namespace vellora::workspace {

struct GridCell;
struct InspectorState;

// The caption editor of the one frame selected on the shown page, the content of the
// inspector's caption popover: its title ("Caption for: '<file>'"), the notice for an
// automatic caption, the placeholder for no or several frames, the caption as plain
// text (the style markers left out), buttons for a smaller and a larger editing font,
// and the popover's close button and move icon.
//
// Typing keeps the caption: an automatic one becomes typed text (type 2), and the text
// goes into the cell and, for an auto-flow picture, into its list entry, so it travels
// with the picture. Typing registers no undo step and so empties the undo stack: an
// older step would bring back the text typed over. The preview and the inspector
// refresh once per event-loop turn, however many keys came in it.
//
// The frame edited is FrameSelection's single target; without a frame selection or a
// single target typing changes nothing. Main thread only.
class CaptionEditor final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDefaultFontSize = 12;
    static constexpr int kSmallestFontSize = 6;
    static constexpr int kLargestFontSize = 72;

    explicit CaptionEditor(model::ModelRoot &model, QWidget *parent = nullptr);
    ~CaptionEditor() override;

    // The inspector's caption fields for the state, and the text reloaded from the
    // frame (the cursor stays where it was).
    void showState(const InspectorState &state);

    // The editing font's size in points; it lasts as long as the editor.
    int fontSize() const { return m_fontSize; }
    void smallerFontSize();
    void largerFontSize();

    QTextEdit *textView() const { return m_text; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *noticeLabel() const { return m_notice; }
    QLabel *placeholderLabel() const { return m_placeholder; }
    controls::SymbolButton *smallerButton() const { return m_smaller; }
    controls::SymbolButton *largerButton() const { return m_larger; }
    QToolButton *closeButton() const { return m_close; }
    QLabel *moveIcon() const { return m_move; }

Q_SIGNALS:
    void closeRequested();

private:
    std::optional<GridCell> target() const;
    void initCustomCaptionFields();
    void setSingleImageCaptionTextViewAttributes();
    void setFontSize(int size);
    void textDidChange();
    void refreshAfterTyping();
    QString typedText() const;

    model::ModelRoot &m_model;
    platform::FontResolver m_fonts;
    int m_fontSize = kDefaultFontSize;
    bool m_loading = false;
    bool m_textAllowed = false; // the inspector shows the text view
    QTimer m_refresh;

    QLabel *m_move = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_close = nullptr;
    QLabel *m_placeholder = nullptr;
    QTextEdit *m_text = nullptr;
    controls::SymbolButton *m_smaller = nullptr;
    controls::SymbolButton *m_larger = nullptr;
    QLabel *m_notice = nullptr;
};

} // namespace vellora::workspace
