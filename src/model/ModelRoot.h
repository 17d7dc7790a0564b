#pragma once

#include "model/AppDocuments.h"
#include "model/Captions.h"
#include "model/Document.h"
#include "model/Globals.h"
#include "model/ModelPorts.h"
#include "model/Output.h"
#include "model/Pictures.h"
#include "model/Preferences.h"
#include "model/UndoStack.h"

#include <memory>

namespace vellora::platform {
class UserDefaults;
}

namespace vellora::model {

// The model's controllers, built once in the start-up order and owned here: the settings
// store (its areas loaded), the undo stack, preferences, document, captions, output,
// pictures and the open documents. The ports are handed to every controller that asks
// the user something. The application's composition root and the test fixtures build
// the model through this one class, so both are wired the same way.
class ModelRoot
{
public:
    // `userDefaults` null: the application's own user defaults.
    ModelRoot(std::unique_ptr<platform::UserDefaults> userDefaults, const ModelPorts &ports);
    ~ModelRoot();

    ModelRoot(const ModelRoot &) = delete;
    ModelRoot &operator=(const ModelRoot &) = delete;

    // The last step of start-up, once every view has loaded: refreshes may draw from now on.
    void finishStartup();

    Globals &globals() { return m_globals; }
    UndoStack &undoStack() { return m_undoStack; }
    Preferences &preferences() { return m_preferences; }
    Document &document() { return m_document; }
    Captions &captions() { return m_captions; }
    Output &output() { return m_output; }
    Pictures &pictures() { return m_pictures; }
    AppDocuments &appDocuments() { return m_appDocuments; }
    const ModelPorts &ports() const { return m_ports; }

private:
    ModelPorts m_ports;
    // Members are built in this order and destroyed in the reverse one.
    Globals m_globals;
    UndoStack m_undoStack;
    Preferences m_preferences;
    Document m_document;
    Captions m_captions;
    Output m_output;
    Pictures m_pictures;
    AppDocuments m_appDocuments;
};

} // namespace vellora::model
