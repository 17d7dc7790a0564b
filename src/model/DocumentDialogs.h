#pragma once

#include "model/DocumentFile.h"

#include <QString>
#include <optional>

namespace vellora::model {

// Where the save panel said to write, and in which format.
struct SaveLocation
{
    QString path;
    DocumentFormat format = DocumentFormat::Document;
};

// Answers of the question asked before a modified document closes.
enum class SaveChangesAnswer { Save, Cancel, DontSave };

// The panels and the one three-button question of the document files. The composition
// root hands the widget implementation to the open-document manager; tests hand in a
// fake. Main thread only.
class DocumentDialogs
{
public:
    virtual ~DocumentDialogs() = default;

    // A save panel with the message and the name (no extension) in its name field; its
    // format choice starts at Document ("vldoc") and switches to Template ("vltmp").
    // New folders may be made. Nothing when cancelled.
    virtual std::optional<SaveLocation> askSaveLocation(const QString &message, const QString &proposedName) = 0;
    // An open panel for one document or template file; "" when cancelled.
    virtual QString askOpenPath(const QString &message) = 0;
    // A critical alert with the buttons "Save", "Cancel" and "Don't Save", in this order.
    virtual SaveChangesAnswer askSaveChanges(const QString &message) = 0;

protected:
    DocumentDialogs() = default;
    DocumentDialogs(const DocumentDialogs &) = delete;
    DocumentDialogs &operator=(const DocumentDialogs &) = delete;
};

} // namespace vellora::model
