/*
 * Builds a row of document buttons from the state the caller hands in. A changed state replaces
 * the old buttons with new ones, so the index held by a click handler belongs to the state it was
 * built from. Clicks leave as signals and change no state here; the row follows with the next
 * showState call.
 */
#include "app/DocumentButtonsBar.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace vellora::app {

DocumentButtonsBar::DocumentButtonsBar(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(2);
    layout->addLayout(m_buttons);
    m_addButton = new QToolButton(this);
    m_addButton->setText(QStringLiteral("+"));
    m_addButton->setToolTip(tr("New document…"));
    m_addButton->setAutoRaise(true);
    m_addButton->hide();
    layout->addWidget(m_addButton);
    layout->addStretch(1);
    connect(m_addButton, &QToolButton::clicked, this, &DocumentButtonsBar::addRequested);
}

void DocumentButtonsBar::showState(const model::DocumentButtonsState &state)
{
    // An equal state keeps the present widgets; the size check also compares the titles with the
    // buttons really built.
    if (state == m_state && m_documentButtons.size() == state.titles.size())
        return;
    m_state = state;
    // Later, not now: a click on one of these buttons may be what brought the change.
    for (QWidget *old : std::as_const(m_documentWidgets)) {
        // Out of the layout and hidden at once, an old holder takes no room while it waits for
        // deletion. Its two buttons go with it as its children.
        m_buttons->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_documentWidgets.clear();
    m_documentButtons.clear();

    for (int index = 0; index < state.titles.size(); ++index) {
        auto *holder = new QWidget(this);
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *button = new QToolButton(holder);
        button->setText(state.titles.at(index));
        button->setToolTip(state.titles.at(index));
        button->setCheckable(true);
        button->setChecked(index == state.selectedIndex);
        button->setAutoRaise(index != state.selectedIndex);
        auto *close = new QToolButton(holder);
        close->setText(QStringLiteral("×"));
        close->setToolTip(tr("Close"));
        close->setAutoRaise(true);
        row->addWidget(button);
        row->addWidget(close);
        m_buttons->addWidget(holder);
        // The checked look follows the model, not the click.
        connect(button, &QToolButton::clicked, this, [this, button, index] {
            // The click has already toggled the button. With document 0 current, button 1 is
            // unchecked again here until showState brings index 1.
            button->setChecked(index == m_state.selectedIndex);
            Q_EMIT documentChosen(index);
        });
        connect(close, &QToolButton::clicked, this, [this, index] { Q_EMIT closeRequested(index); });
        m_documentWidgets.append(holder);
        m_documentButtons.append(button);
    }
    m_addButton->setVisible(state.addButtonVisible);
}

} // namespace vellora::app
