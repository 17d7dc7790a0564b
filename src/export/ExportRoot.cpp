/*
 * Builds the model and the export controllers in member order and ties them together. The model
 * comes first because the others take its globals, and the export run comes last of those because
 * it takes the naming and the history. Destruction runs the other way, so the objects that use the
 * model go before it.
 */
#include "export/ExportRoot.h"

#include "platform/UserDefaults.h"

namespace vellora::exporting {

ExportRoot::ExportRoot(std::unique_ptr<platform::UserDefaults> userDefaults, const model::ModelPorts &modelPorts,
                       const ExportPorts &exportPorts)
    : ExportRoot(std::move(userDefaults), modelPorts, exportPorts, Environment{})
{
}

// The environment's naming and history parts are moved out, each into the one controller that uses
// it.
ExportRoot::ExportRoot(std::unique_ptr<platform::UserDefaults> userDefaults, const model::ModelPorts &modelPorts,
                       const ExportPorts &exportPorts, Environment environment)
    : m_ports(exportPorts)
    , m_model(std::move(userDefaults), modelPorts)
    , m_fileNaming(m_model.globals(), std::move(environment.naming))
    , m_destination(m_model.globals())
    , m_history(std::move(environment.history))
    , m_outputExport(m_model.globals(), m_model.output(), m_fileNaming, m_history)
{
    m_outputExport.setPorts(exportPorts);
    // The check and the handlers below capture `this`, so this object has to stay where it was
    // built.
    m_model.appDocuments().setOutputInProgressCheck([this] { return m_outputExport.isOutputInProgress(); });
    // m_outputExport is the context object, so the connection ends when it is destroyed, before
    // the model goes.
    QObject::connect(&m_model.globals().events(), &model::ModelEvents::openDocumentsChanged, &m_outputExport,
                     [this](model::DocumentsChanges changes) {
                         // Other changes to the open documents leave the export state as it is.
                         if (changes.testFlag(model::DocumentsChange::Current))
                             m_outputExport.resetExportStateForDocument();
                     });
    // The picture list lost every picture: thumbnails start afresh.
    QObject::connect(&m_model.globals().events(), &model::ModelEvents::pictureListChanged, &m_imageCache,
                     [this](model::ListChanges changes) {
                         if (changes.testFlag(model::ListChange::Thumbnails))
                             m_imageCache.createNewImageCache();
                     });
}

ExportRoot::~ExportRoot() = default;

} // namespace vellora::exporting
