#include "app/CompositionRoot.h"

#include "platform/UserDefaults.h"

#include <QTimer>

namespace vellora::app {

CompositionRoot::CompositionRoot(std::unique_ptr<platform::UserDefaults> userDefaults)
{
    m_controllers = std::make_unique<exporting::ExportRoot>(std::move(userDefaults), modelPorts(), exportPorts());
}

CompositionRoot::~CompositionRoot() = default;

void CompositionRoot::finishStartup()
{
    model().finishStartup();
    QTimer::singleShot(0, &m_window, [this] {
        model::AppDocuments &documents = model().appDocuments();
        if (!documents.atLeastOneDocumentIsOpen())
            documents.showSplashWindow();
    });
}

} // namespace vellora::app
