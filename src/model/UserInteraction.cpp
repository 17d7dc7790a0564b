/*
 * Passes each question from the model to the installed user interaction and returns its answer.
 * With none installed, the caller still gets an answer: the first button for an alert, an empty
 * result for a chooser.
 */
#include "model/UserInteraction.h"

#include <QCoreApplication>
#include <QDebug>

namespace vellora::model {

namespace {

// Returns null when nothing is installed, after logging which question went unanswered; the caller
// then supplies the default itself.
UserInteraction *installed(const char *what)
{
    UserInteraction *port = UserInteraction::instancePointer();
    if (!port)
        qWarning("No user interaction installed; %s answered by default", what);
    return port;
}

} // namespace

int showModalAlert(const QString &message, const QString &informative, const QString &firstButton,
                   const QString &secondButton)
{
    if (UserInteraction *port = installed("alert"))
        return port->showModalAlert(message, informative, firstButton, secondButton);
    return AlertFirstButtonReturn;
}

bool displayCautionAlertTwoButtons(const QString &message, const QString &informative,
                                   const QString &defaultButton, const QString &secondButton)
{
    if (UserInteraction *port = installed("caution alert"))
        return port->displayCautionAlertTwoButtons(message, informative, defaultButton, secondButton);
    // Stands for the default button, matching the first-button answer of showModalAlert.
    return true;
}

void presentSingleAlertSheet(const QString &message)
{
    if (UserInteraction *port = installed("alert sheet"))
        port->presentSingleAlertSheet(message);
}

QString chooseFolder()
{
    // This form offers no new folder (false), while the one taking a message does (true).
    if (UserInteraction *port = installed("folder chooser"))
        return port->chooseFolder(QCoreApplication::translate("UserInteraction", "Choose a folder:"), false);
    // Reads the same as a cancelled chooser.
    return {};
}

QString chooseFolder(const QString &message)
{
    if (UserInteraction *port = installed("folder chooser"))
        return port->chooseFolder(message, true);
    return {};
}

QStringList chooseFilesAndFolders(const QString &message)
{
    if (UserInteraction *port = installed("file chooser"))
        return port->chooseFilesAndFolders(message);
    return {};
}

void beep()
{
    // Skips installed(), so a beep without a port logs no warning.
    if (UserInteraction *port = UserInteraction::instancePointer())
        port->beep();
}

} // namespace vellora::model
