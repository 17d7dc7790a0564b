/*
 * Shows the progress of a render as a bar and a line of text, and turns Cancel into the dialog's
 * rejected signal; stopping the work is left to whoever listens.
 */
#include "app/PrintProgressSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellora::app {

PrintProgressSheet::PrintProgressSheet(int pageCount, QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Sheet)
    , m_label(new QLabel(tr("Preparing to Print"), this))
    , m_bar(new QProgressBar(this))
    , m_cancel(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Preparing to Print"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(400, 120);

    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    m_bar->setRange(0, qMax(0, pageCount));
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    // Buttons in a QDialog are auto-default, so Enter could press Cancel without this.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 10);
    column->addWidget(m_label);
    column->addWidget(m_bar);
    column->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);
}

void PrintProgressSheet::updatePrintProgressForPage(int page, int count)
{
    // QProgressBar ignores a value outside its range, so the maximum goes first: on a sheet made
    // for 10 pages, page 11 of 12 would otherwise not move the bar.
    if (m_bar->maximum() != count)
        m_bar->setMaximum(count);
    m_bar->setValue(page);
    m_label->setText(tr("Processing page %1 of %2").arg(page).arg(count));
}

} // namespace vellora::app
