#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vellora::app {

// "Preparing to Print": the sheet over the main window while the pages are drawn into
// the PDF to print, with the pages done and Cancel. Cancel, Esc and closing the sheet
// all reject it.
class PrintProgressSheet final : public QDialog
{
    Q_OBJECT
public:
    PrintProgressSheet(int pageCount, QWidget *mainWindow);

    // Page `page` (1-based) of `count` is drawn.
    void updatePrintProgressForPage(int page, int count);

    QLabel *label() const { return m_label; }
    QProgressBar *progressBar() const { return m_bar; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QLabel *m_label;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
};

} // namespace vellora::app
