#pragma once

#include "workspace/PageItemTypeChanges.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class QComboBox;
class QLabel;

namespace vellora::workspace {

// The frame of the batch sheets: what to make of the pictures (a pop-up), on which pages
// (the page shown or all pages), Apply and Done, and a result line saying what the last
// Apply changed. Window-modal on the main window without a nested event loop; it stays
// open after each Apply (each apply is its own undo step) until Done closes and deletes it.
class BatchSheet : public QDialog
{
    Q_OBJECT
public:
    QComboBox *makeAllPopUp() const { return m_make; }
    QComboBox *scopePopUp() const { return m_scope; }
    QString resultText() const;

    // Applies the pop-ups' choice and shows its result.
    void apply();

protected:
    struct Texts
    {
        QString title;
        QString makeLabel;
        QStringList makeItems;
        // The object names of the window, of the two pop-ups and of the result line.
        QString windowName;
        QString makeName;
        QString scopeName;
        QString resultName;
    };
    BatchSheet(const Texts &texts, QWidget *parent);

    // Carries out the choice (make: the pop-up's index); answers the result line, or
    // nothing to leave it as it is.
    virtual std::optional<QString> applyChoice(int make, BatchScope scope) = 0;

    // Shows the sheet over the window (application-modal without one) and returns at once.
    static void showSheet(BatchSheet *sheet);

private:
    QComboBox *m_make = nullptr;
    QComboBox *m_scope = nullptr;
    QLabel *m_result = nullptr;
};

} // namespace vellora::workspace
