#pragma once

#include "model/DocumentDialogs.h"

#include <QQueue>
#include <QStringList>
#include <functional>

namespace vellora::testing {

// Stands in for the document panels and the save-changes question: records each call
// and answers from scripted queues (cancelled, "" and Cancel once they run out).
// The model fixtures hand one to the controllers.
class FakeDocumentDialogs final : public model::DocumentDialogs
{
public:
    struct SaveCall
    {
        QString message;
        QString proposedName;
    };

    QList<SaveCall> saveCalls;
    QStringList openMessages;
    QStringList saveChangesMessages;
    QQueue<std::optional<model::SaveLocation>> saveLocations;
    QQueue<QString> openPaths;
    QQueue<model::SaveChangesAnswer> saveChangesAnswers;
    // Runs while the save-changes question is up, as what happens meanwhile.
    std::function<void()> whileAskingSaveChanges;

    std::optional<model::SaveLocation> askSaveLocation(const QString &message, const QString &proposedName) override
    {
        saveCalls.append({message, proposedName});
        return saveLocations.isEmpty() ? std::nullopt : saveLocations.dequeue();
    }
    QString askOpenPath(const QString &message) override
    {
        openMessages.append(message);
        return openPaths.isEmpty() ? QString() : openPaths.dequeue();
    }
    model::SaveChangesAnswer askSaveChanges(const QString &message) override
    {
        saveChangesMessages.append(message);
        if (whileAskingSaveChanges)
            whileAskingSaveChanges();
        return saveChangesAnswers.isEmpty() ? model::SaveChangesAnswer::Cancel : saveChangesAnswers.dequeue();
    }

    void willSaveAs(const QString &path, model::DocumentFormat format = model::DocumentFormat::Document)
    {
        saveLocations.enqueue(model::SaveLocation{path, format});
    }
    void willCancelSave() { saveLocations.enqueue(std::nullopt); }
};

} // namespace vellora::testing
