/*
 * Builds the dialog shared by the batch sheets and runs its Apply cycle: apply reads both pop-ups,
 * hands them to the subclass's applyChoice and shows the text it answers. Subclasses supply the
 * texts and carry out the change.
 */
#include "workspace/BatchSheet.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellora::workspace {

BatchSheet::BatchSheet(const Texts &texts, QWidget *parent) : QDialog(parent)
{
    setObjectName(texts.windowName);
    setWindowTitle(texts.title);
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);

    // The indexes are what the changes read: scope 0 the page shown, 1 all pages.
    m_make = new QComboBox(this);
    m_make->setObjectName(texts.makeName);
    m_make->addItems(texts.makeItems);
    m_scope = new QComboBox(this);
    m_scope->setObjectName(texts.scopeName);
    m_scope->addItems({tr("Current Page"), tr("All Pages")});
    m_result = new QLabel(this);
    m_result->setObjectName(texts.resultName);

    auto *form = new QFormLayout;
    form->addRow(texts.makeLabel, m_make);
    form->addRow(tr("On:"), m_scope);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *applyButton = buttons->addButton(tr("Apply"), QDialogButtonBox::ApplyRole);
    QPushButton *doneButton = buttons->addButton(tr("Done"), QDialogButtonBox::AcceptRole);
    // Push buttons in a dialog are auto-default, so a focused Apply would take the Enter key; with
    // this off, Enter goes to Done.
    applyButton->setAutoDefault(false);
    doneButton->setDefault(true);
    connect(applyButton, &QPushButton::clicked, this, &BatchSheet::apply);
    connect(doneButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_result);
    layout->addWidget(buttons);
}

QString BatchSheet::resultText() const
{
    return m_result->text();
}

void BatchSheet::apply()
{
    const std::optional<QString> result = applyChoice(
        m_make->currentIndex(), m_scope->currentIndex() == 0 ? BatchScope::ShownPage : BatchScope::AllPages);
    // Without an answer the line keeps the text of the previous Apply.
    if (result)
        m_result->setText(*result);
}

void BatchSheet::showSheet(BatchSheet *sheet)
{
    // Done deletes the sheet as well, since accept honours this attribute. Pointers returned by
    // the showOver methods are therefore invalid once it closes.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

} // namespace vellora::workspace
