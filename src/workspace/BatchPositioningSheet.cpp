#include "workspace/BatchPositioningSheet.h"

#include "workspace/PageItemTypeChanges.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellora::workspace {

BatchPositioningSheet::BatchPositioningSheet(PageItemTypeChanges &changes, QWidget *parent)
    : QDialog(parent), m_changes(changes)
{
    setObjectName(QStringLiteral("batchChangePositioningWindow"));
    setWindowTitle(tr("Change Positioning"));
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);

    // The indexes are what the change reads: make 0 automatic, 1 manual; scope 0 the
    // page shown, 1 all pages.
    m_make = new QComboBox(this);
    m_make->setObjectName(QStringLiteral("makeAllPositioningPopUp"));
    m_make->addItems({tr("Auto"), tr("Manual")});
    m_scope = new QComboBox(this);
    m_scope->setObjectName(QStringLiteral("scopePositioningPopUp"));
    m_scope->addItems({tr("Current Page"), tr("All Pages")});
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("batchChangePositioningResultTextField"));

    auto *form = new QFormLayout;
    form->addRow(tr("Make positioning of all images:"), m_make);
    form->addRow(tr("On:"), m_scope);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *applyButton = buttons->addButton(tr("Apply"), QDialogButtonBox::ApplyRole);
    QPushButton *doneButton = buttons->addButton(tr("Done"), QDialogButtonBox::AcceptRole);
    applyButton->setAutoDefault(false);
    doneButton->setDefault(true);
    connect(applyButton, &QPushButton::clicked, this, &BatchPositioningSheet::apply);
    connect(doneButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_result);
    layout->addWidget(buttons);
}

void BatchPositioningSheet::run(PageItemTypeChanges &changes, QWidget *window)
{
    BatchPositioningSheet sheet(changes, window);
    sheet.exec();
}

QString BatchPositioningSheet::resultText() const
{
    return m_result->text();
}

void BatchPositioningSheet::apply()
{
    const int make = m_make->currentIndex();
    if (make != 0 && make != 1) {
        m_result->setText(PageItemTypeChanges::batchResultText(0));
        return;
    }
    const int changed =
        m_changes.batchChangePositioning(make == 0 ? model::PlacementType::Automatic : model::PlacementType::Manual,
                                         m_scope->currentIndex() == 0 ? BatchScope::ShownPage : BatchScope::AllPages);
    m_result->setText(PageItemTypeChanges::batchResultText(changed));
}

} // namespace vellora::workspace
