#pragma once

#include "model/UserInteraction.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

namespace vellora::testing {

// Stands in for the alerts and the folder and file choosers: records every call and answers
// from scripted queues (first button, default button, "cancelled" once they run
// out). The model fixtures hand one to the controllers.
class FakeUserInteraction final : public model::UserInteraction
{
public:
    enum class Kind { ModalAlert, CautionAlert, AlertSheet, ChooseFolder, ChooseFiles, ChooseImageFile, Beep };

    struct Call
    {
        Kind kind;
        QString message;
        QString informative;
        QString firstButton;
        QString secondButton;
        bool allowCreate = false;
        model::AlertStyle style = model::AlertStyle::Informational;
    };

    QList<Call> calls;
    QQueue<int> alertResponses;       // answers of showModalAlert (default 1000)
    QQueue<bool> cautionResponses;    // answers of displayCautionAlertTwoButtons (default true)
    QQueue<QString> chosenFolders;    // answers of chooseFolder (default "", cancelled)
    QQueue<QStringList> chosenFiles;  // answers of chooseFilesAndFolders (default none, cancelled)
    QQueue<QString> chosenImageFiles; // answers of chooseImageFile (default "", cancelled)

    int count(Kind kind) const;
    const Call *last(Kind kind) const;

    int showModalAlert(const QString &message, const QString &informative, const QString &firstButton,
                       const QString &secondButton, model::AlertStyle style) override;
    bool displayCautionAlertTwoButtons(const QString &message, const QString &informative, const QString &defaultButton,
                                       const QString &secondButton) override;
    void presentSingleAlertSheet(const QString &message) override;
    QString chooseFolder(const QString &message, bool allowCreate) override;
    QStringList chooseFilesAndFolders(const QString &message) override;
    QString chooseImageFile(const QString &message) override;
    void beep() override;
};

} // namespace vellora::testing
