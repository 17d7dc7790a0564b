/*
 * Appends each call to one list in the order made, then answers from the front of that method's
 * own queue or with its default. The queues are independent, so scripting one kind of question
 * leaves the others on their defaults. count() and last() search the shared list.
 */
#include "FakeUserInteraction.h"

namespace vellora::testing {

int FakeUserInteraction::count(Kind kind) const
{
    int n = 0;
    for (const Call &call : calls)
        n += call.kind == kind ? 1 : 0;
    return n;
}

const FakeUserInteraction::Call *FakeUserInteraction::last(Kind kind) const
{
    // Searched from the back, so the newest call of the kind wins; null when there was none. The
    // pointer leads into the list itself, so use it before another call is recorded.
    for (auto it = calls.crbegin(); it != calls.crend(); ++it)
        if (it->kind == kind)
            return &*it;
    return nullptr;
}

int FakeUserInteraction::showModalAlert(const QString &message, const QString &informative, const QString &firstButton,
                                        const QString &secondButton, model::AlertStyle style)
{
    // The false only fills the allowCreate place, so that the style can follow it.
    calls.append({Kind::ModalAlert, message, informative, firstButton, secondButton, false, style});
    return alertResponses.isEmpty() ? model::AlertFirstButtonReturn : alertResponses.dequeue();
}

bool FakeUserInteraction::displayCautionAlertTwoButtons(const QString &message, const QString &informative,
                                                        const QString &defaultButton, const QString &secondButton)
{
    calls.append({Kind::CautionAlert, message, informative, defaultButton, secondButton});
    return cautionResponses.isEmpty() ? true : cautionResponses.dequeue();
}

void FakeUserInteraction::presentSingleAlertSheet(const QString &message)
{
    calls.append({Kind::AlertSheet, message, {}, {}, {}});
}

QString FakeUserInteraction::chooseFolder(const QString &message, bool allowCreate)
{
    calls.append({Kind::ChooseFolder, message, {}, {}, {}, allowCreate});
    return chosenFolders.isEmpty() ? QString() : chosenFolders.dequeue();
}

QStringList FakeUserInteraction::chooseFilesAndFolders(const QString &message)
{
    calls.append({Kind::ChooseFiles, message, {}, {}, {}});
    // One queued entry is a whole selection: a list of two paths answers one call, not two.
    return chosenFiles.isEmpty() ? QStringList() : chosenFiles.dequeue();
}

QString FakeUserInteraction::chooseImageFile(const QString &message)
{
    calls.append({Kind::ChooseImageFile, message, {}, {}, {}});
    return chosenImageFiles.isEmpty() ? QString() : chosenImageFiles.dequeue();
}

void FakeUserInteraction::beep()
{
    calls.append({Kind::Beep, {}, {}, {}, {}});
}

} // namespace vellora::testing
