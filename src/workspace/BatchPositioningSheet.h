#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace vellora::workspace {

class PageItemTypeChanges;

// The batch positioning sheet: every picture of the page shown, or of every page, to
// automatic or manual positioning. Window-modal on the main window; it stays open after
// each Apply, showing how many pictures changed ("No changes" when none did), so the
// user can apply again (each apply is its own undo step) until Done closes it.
class BatchPositioningSheet final : public QDialog
{
    Q_OBJECT
public:
    BatchPositioningSheet(PageItemTypeChanges &changes, QWidget *parent = nullptr);

    // Opens the sheet over the window and returns once it is closed.
    static void run(PageItemTypeChanges &changes, QWidget *window);

    QComboBox *makeAllPopUp() const { return m_make; }
    QComboBox *scopePopUp() const { return m_scope; }
    QString resultText() const;

    // Applies the pop-ups' choice.
    void apply();

private:
    PageItemTypeChanges &m_changes;
    QComboBox *m_make = nullptr;
    QComboBox *m_scope = nullptr;
    QLabel *m_result = nullptr;
};

} // namespace vellora::workspace
