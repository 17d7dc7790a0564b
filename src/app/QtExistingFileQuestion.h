#pragma once

#include "export/ExistingFileQuestion.h"

#include <QPointer>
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

private:
    QPointer<QWidget> m_mainWindow;
};

} // namespace vellora::app
