#pragma once

#include "model/AppDocuments.h"

#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace vellora::app {

// The row of document buttons over the preview: one per open document (its title, the
// current one checked, each with a small close button) and the add button after them.
class DocumentButtonsBar final : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentButtonsBar(QWidget *parent = nullptr);

    void showState(const model::DocumentButtonsState &state);
    const model::DocumentButtonsState &state() const { return m_state; }
    QList<QToolButton *> documentButtons() const { return m_documentButtons; }
    QToolButton *addButton() const { return m_addButton; }

Q_SIGNALS:
    void documentChosen(int index);
    void closeRequested(int index);
    void addRequested();

private:
    QHBoxLayout *m_buttons = nullptr;
    QToolButton *m_addButton = nullptr;
    QList<QToolButton *> m_documentButtons;
    QList<QWidget *> m_documentWidgets;
    model::DocumentButtonsState m_state;
};

} // namespace vellora::app
