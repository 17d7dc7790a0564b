#pragma once

#include <QString>
#include <QStringList>

namespace vellora::model {

// Answers of a modal alert: which button ended it.
enum AlertResponse : int {
    AlertFirstButtonReturn = 1000,
    AlertSecondButtonReturn = 1001,
};

// What a modal alert is about, which its icon shows: a notice, something refused that the
// user can put right, or an operation that failed.
enum class AlertStyle { Informational, Warning, Critical };

// What the model asks of the user: alerts, folder and file choosers, a beep. The
// composition root hands the widget implementation to the controllers that ask;
// tests hand in a fake. Main thread only.
class UserInteraction
{
public:
    virtual ~UserInteraction() = default;

    // A modal alert of the style given; the second button appears only when its title
    // is not empty. Answers AlertFirstButtonReturn or AlertSecondButtonReturn.
    virtual int showModalAlert(const QString &message, const QString &informative, const QString &firstButton,
                               const QString &secondButton = {}, AlertStyle style = AlertStyle::Informational) = 0;

    // Beeps, then asks a question in a modal alert with two buttons; true when the
    // default (first) button was chosen.
    virtual bool displayCautionAlertTwoButtons(const QString &message, const QString &informative,
                                               const QString &defaultButton, const QString &secondButton) = 0;

    // Brings the application to the front and shows a warning with one default
    // button on the main window; does not wait for the answer.
    virtual void presentSingleAlertSheet(const QString &message) = 0;

    // A modal chooser for one folder; the chosen path, or empty when cancelled.
    virtual QString chooseFolder(const QString &message, bool allowCreate) = 0;

    // A modal chooser of existing files and folders of any type, several at once.
    // The chosen paths in the chooser's order; empty when cancelled.
    virtual QStringList chooseFilesAndFolders(const QString &message) = 0;

    // A modal chooser for one picture file of the kinds the program reads; its path, or
    // empty when cancelled.
    virtual QString chooseImageFile(const QString &message) = 0;

    // Feedback for refused input.
    virtual void beep() = 0;

protected:
    UserInteraction() = default;
    UserInteraction(const UserInteraction &) = delete;
    UserInteraction &operator=(const UserInteraction &) = delete;
};

} // namespace vellora::model
