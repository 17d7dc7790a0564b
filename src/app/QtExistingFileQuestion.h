#pragma once

#include "export/ExistingFileQuestion.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace vellora::app {

// The existing-file question as a critical alert over the main window; the composition
// root hands it to the export run.
class QtExistingFileQuestion final : public exporting::ExistingFileQuestion
{
public:
    explicit QtExistingFileQuestion(QWidget *mainWindow = nullptr);

    // The window brought to the front and the alert shown on; the active window when none.
    void setMainWindow(QWidget *window) { m_mainWindow = window; }

    exporting::DuplicateFileChoice askWhatToDoWithDuplicateFile(const QString &fileName) override;

    // The alert's buttons, in their order: "Replace", "Skip", "Add Digit", "Stop".
    static QStringList buttonTitles();
    // The answer of the button at `index` in that order; any other ending (-1: the alert
    // was closed without a button) answers Stop.
    static exporting::DuplicateFileChoice choiceForButton(qsizetype index);

private:
    QPointer<QWidget> m_mainWindow;
};

} // namespace vellora::app
