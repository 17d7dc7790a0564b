/*
 * Wires the controllers around one settings store and one undo stack. The initializer list builds
 * them, then the body loads the settings, hands out the ports and loads the document controls
 * last.
 */
#include "model/ModelRoot.h"

#include "platform/UserDefaults.h"

namespace vellora::model {

ModelRoot::ModelRoot(std::unique_ptr<platform::UserDefaults> userDefaults, const ModelPorts &ports)
    : m_ports(ports)
    , m_globals(std::move(userDefaults))
    , m_preferences(m_globals)
    , m_document(m_globals)
    , m_captions(m_globals)
    , m_output(m_globals, &m_undoStack.stack())
    , m_pictures(m_globals, m_output)
    , m_appDocuments(m_globals, m_output, m_document, m_captions, m_preferences)
{
    m_globals.deletePreferencesIfOptionKeyPressed();
    m_globals.loadAllAtStartup();
    m_output.setPorts(ports);
    m_pictures.setPorts(ports);
    m_appDocuments.setPorts(ports);
    // Runs after setPorts(), so the ports are already in place during this load.
    m_appDocuments.loadAppDocumentsControlsAtStartup();
}

ModelRoot::~ModelRoot() = default;

void ModelRoot::finishStartup()
{
    m_globals.pageModelFlags().startupFinished = true;
}

} // namespace vellora::model
