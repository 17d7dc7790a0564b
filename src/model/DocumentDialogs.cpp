/*
 * Passes each question to the current DocumentDialogs instance; when there is none, the answer is
 * the one for a cancelled panel.
 */
#include "model/DocumentDialogs.h"

namespace vellora::model {

std::optional<SaveLocation> askSaveLocation(const QString &message, const QString &proposedName)
{
    DocumentDialogs *dialogs = DocumentDialogs::instancePointer();
    return dialogs ? dialogs->askSaveLocation(message, proposedName) : std::nullopt;
}

QString askOpenPath(const QString &message)
{
    DocumentDialogs *dialogs = DocumentDialogs::instancePointer();
    return dialogs ? dialogs->askOpenPath(message) : QString();
}

SaveChangesAnswer askSaveChanges(const QString &message)
{
    DocumentDialogs *dialogs = DocumentDialogs::instancePointer();
    // Cancel, not DontSave: with nobody to ask, no one has agreed to lose the changes.
    return dialogs ? dialogs->askSaveChanges(message) : SaveChangesAnswer::Cancel;
}

} // namespace vellora::model
