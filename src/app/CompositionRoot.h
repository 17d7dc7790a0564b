#pragma once

#include "app/AddPagesDialog.h"
#include "app/DesktopFileOpener.h"
#include "app/MainWindow.h"
#include "app/QtDocumentDialogs.h"
#include "app/QtExistingFileQuestion.h"
#include "app/QtUserInteraction.h"
#include "export/ExportRoot.h"
#include "platform/UserDefaults.h"

#include <memory>

namespace vellora::app {

// The one place that puts the program together: the main window, the widget
// implementations of every port, and every controller (through ExportRoot, in the
// start-up order), each handed the ports it uses. It owns them all; destroying it tears
// the program down in the reverse order. main() makes one; the interface tests make
// one too, so the program and its tests are wired the same way.
class CompositionRoot
{
public:
    // `userDefaults` null: the application's own user defaults.
    explicit CompositionRoot(std::unique_ptr<platform::UserDefaults> userDefaults = nullptr);
    ~CompositionRoot();

    CompositionRoot(const CompositionRoot &) = delete;
    CompositionRoot &operator=(const CompositionRoot &) = delete;

    // The last steps of start-up once the window shows: refreshes may draw from now on,
    // and on the next turn of the event loop the new-document splash opens when no
    // document was opened meanwhile.
    void finishStartup();

    MainWindow &mainWindow() { return m_window; }
    exporting::ExportRoot &controllers() { return *m_controllers; }
    model::ModelRoot &model() { return m_controllers->model(); }

    // The ports as handed out, for the check that none is missing.
    model::ModelPorts modelPorts() { return {&m_userInteraction, &m_documentDialogs, &m_addPagesSheet}; }
    exporting::ExportPorts exportPorts() { return {&m_userInteraction, &m_existingFileQuestion, &m_fileOpener}; }

private:
    // The window comes first: the ports' dialogs are sheets on it.
    MainWindow m_window;
    QtUserInteraction m_userInteraction{&m_window};
    QtDocumentDialogs m_documentDialogs{&m_window};
    AddPagesDialog m_addPagesSheet{&m_window};
    QtExistingFileQuestion m_existingFileQuestion{&m_window};
    DesktopFileOpener m_fileOpener;
    std::unique_ptr<exporting::ExportRoot> m_controllers;
};

} // namespace vellora::app
