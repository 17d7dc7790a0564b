#pragma once

#include "model/UserInteraction.h"

#include <QPointer>
#include <QWidget>

namespace vellora::app {

// Alerts and folder and file choosers with Qt widgets. Create one at start-up and keep it
// alive for the run; constructing it installs it for the model's free functions.
class QtUserInteraction final : public model::UserInteraction
{
public:
    explicit QtUserInteraction(QWidget *mainWindow = nullptr);

    // The window that sheets and dialogs are shown on; the active window when none.
    void setMainWindow(QWidget *window) { m_mainWindow = window; }

    int showModalAlert(const QString &message, const QString &informative, const QString &firstButton,
                       const QString &secondButton = {},
                       model::AlertStyle style = model::AlertStyle::Informational) override;
    bool displayCautionAlertTwoButtons(const QString &message, const QString &informative, const QString &defaultButton,
                                       const QString &secondButton) override;
    void presentSingleAlertSheet(const QString &message) override;
    QString chooseFolder(const QString &message, bool allowCreate) override;
    QStringList chooseFilesAndFolders(const QString &message) override;
    QString chooseImageFile(const QString &message) override;
    void beep() override;

private:
    QWidget *parentWindow() const;

    QPointer<QWidget> m_mainWindow;
};

} // namespace vellora::app
