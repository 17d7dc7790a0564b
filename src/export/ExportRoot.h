#pragma once

#include "export/Destination.h"
#include "export/ExportHistory.h"
#include "export/ExportPorts.h"
#include "export/FileNaming.h"
#include "export/OutputExport.h"
#include "model/ModelRoot.h"
#include "render/ImageCache.h"

#include <memory>

namespace vellora::exporting {

// Every controller below the interface, built once in the start-up order and owned here:
// the model (ModelRoot), then file naming, destination, export history, the export run
// and the image cache. The ports are handed to the objects that use them, and the run
// is tied to the model's events (a document switch starts its export state afresh; the
// modified-document check holds back while it runs). The application's composition root
// and the export tests build the program's lower layers through this one class.
class ExportRoot
{
public:
    struct Environment
    {
        NamingEnvironment naming = NamingEnvironment::system();
        ExportHistory::Environment history = ExportHistory::Environment::system();
    };

    // `userDefaults` null: the application's own user defaults.
    ExportRoot(std::unique_ptr<platform::UserDefaults> userDefaults, const model::ModelPorts &modelPorts,
               const ExportPorts &exportPorts);
    ExportRoot(std::unique_ptr<platform::UserDefaults> userDefaults, const model::ModelPorts &modelPorts,
               const ExportPorts &exportPorts, Environment environment);
    ~ExportRoot();

    ExportRoot(const ExportRoot &) = delete;
    ExportRoot &operator=(const ExportRoot &) = delete;

    model::ModelRoot &model() { return m_model; }
    FileNaming &fileNaming() { return m_fileNaming; }
    Destination &destination() { return m_destination; }
    ExportHistory &history() { return m_history; }
    OutputExport &outputExport() { return m_outputExport; }
    render::ImageCache &imageCache() { return m_imageCache; }
    const ExportPorts &ports() const { return m_ports; }

private:
    ExportPorts m_ports;
    model::ModelRoot m_model;
    FileNaming m_fileNaming;
    Destination m_destination;
    ExportHistory m_history;
    OutputExport m_outputExport;
    render::ImageCache m_imageCache;
};

} // namespace vellora::exporting
