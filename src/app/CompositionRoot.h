#pragma once

#include "app/AddPagesDialog.h"
#include "app/DesktopFileOpener.h"
#include "app/MainWindow.h"
#include "app/Menu.h"
#include "app/MenuTags.h"
#include "app/PrintController.h"
#include "app/PrintSink.h"
#include "app/QtDocumentDialogs.h"
#include "app/QtExistingFileQuestion.h"
#include "app/QtUserInteraction.h"
#include "export/ExportRoot.h"
#include "platform/UserDefaults.h"
#include "platform/WorkingFolder.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace vellora::workspace {
class ImageTypeChanges;
class PageItemTypeChanges;
class PreviewPanel;
class SelectedPictureFile;
} // namespace vellora::workspace
namespace vellora::settings {
class CaptionSettingsPanel;
class LayoutSettingsPanel;
} // namespace vellora::settings

namespace vellora::app {

class ExportSheet;
class InstanceChannel;
class OutputSettingsControls;
class PreferencesSheet;
class TypefacePanel;

// Ports that stand in for the widget ones (tests hand fakes); null: the widget one.
struct PortOverrides
{
    model::UserInteraction *userInteraction = nullptr;
    model::DocumentDialogs *documentDialogs = nullptr;
    model::AddPagesSheet *addPagesSheet = nullptr;
    exporting::ExistingFileQuestion *existingFileQuestion = nullptr;
    exporting::FileOpener *fileOpener = nullptr;
    PrintSink *printSink = nullptr;
};

// The one place that puts the program together: the main window, the widget
// implementations of every port, and every controller (through ExportRoot, in the
// start-up order), each handed the ports it uses; then the window and the menus load
// their controls. It owns them all; destroying it tears the program down in the reverse
// order. It also keeps the gates of closing the window and quitting. main() makes one;
// the interface tests make one too, so the program and its tests are wired the same way.
class CompositionRoot
{
public:
    // `userDefaults` null: the application's own user defaults. `workingFolderBase`
    // empty: the application's data folder.
    explicit CompositionRoot(std::unique_ptr<platform::UserDefaults> userDefaults = nullptr,
                             const QString &workingFolderBase = QString(), const PortOverrides &overrides = {});
    ~CompositionRoot();

    CompositionRoot(const CompositionRoot &) = delete;
    CompositionRoot &operator=(const CompositionRoot &) = delete;

    // The last steps of start-up once the window shows: refreshes may draw from now on,
    // and on the next turn of the event loop the new-document splash opens when no
    // document was opened meanwhile.
    void finishStartup();

    // Files given on the command line or handed over by a later launch open as
    // documents, and the window comes forward. While an export runs or a dialog is
    // open they wait, and open once that has ended.
    void openFiles(const QStringList &paths);
    const QStringList &filesWaitingToOpen() const { return m_waitingFiles; }

    // The quit gate: refused with a beep while an export or print runs; otherwise the
    // documents close last to first (each may ask to be saved, and a Cancel stops the
    // quit) and the preferences are written. True when the application may quit.
    // Before the documents close, the instance channel stops taking later launches'
    // files; files it took and had not yet opened are opened instead of quitting, and a
    // cancelled quit takes launches again.
    bool applicationShouldTerminate();
    // File > Quit: the gate, then the application's quit.
    void quit();
    // What quitting does once the gate let it (the application's quit by default).
    void setQuitAction(std::function<void()> action) { m_quitAction = std::move(action); }
    // The channel later launches hand their files over through (its launchRequested is
    // connected by the caller); null: none.
    void setInstanceChannel(InstanceChannel *channel) { m_instanceChannel = channel; }
    // The window's close button: refused with a beep while output runs; with a document
    // open it closes that document and the window stays; with none it is a quit. Once a
    // quit has passed the gate, the window just closes.
    bool windowShouldClose();

    MainWindow &mainWindow() { return m_window; }
    Menu &menu() { return *m_menu; }
    OutputSettingsControls &outputSettings() { return *m_outputSettings; }
    PrintController &printController() { return *m_print; }
    ExportSheet &exportSheet() { return *m_exportSheet; }
    PreferencesSheet &preferencesSheet() { return *m_preferencesSheet; }
    settings::LayoutSettingsPanel &layoutSettings() { return *m_layoutSettings; }
    settings::CaptionSettingsPanel &captionSettings() { return *m_captionSettings; }
    exporting::ExportRoot &controllers() { return *m_controllers; }
    model::ModelRoot &model() { return m_controllers->model(); }
    const platform::WorkingFolder &workingFolder() const { return m_workingFolder; }

    // The ports as handed out, for the check that none is missing.
    model::ModelPorts modelPorts() const;
    exporting::ExportPorts exportPorts() const;

private:
    bool mayOpenFilesNow() const;
    void hostPreviewCommands(workspace::PreviewPanel &panel);
    // The one typeface panel, current font first; its choices go to the fonts of the
    // header, footer, watermark and caption text-format popovers open at that moment.
    void showTypefacePanel(const QString &storedFontName);
    void openWaitingFiles();
    // Runs the quit action once the gate has let the program end; meanwhile every window
    // closes when asked, the export window too.
    void endProgram();

    model::UserInteraction &userInteraction() const;

    PortOverrides m_overrides;
    platform::WorkingFolder m_workingFolder;
    // The window comes first: the ports' dialogs are sheets on it.
    MainWindow m_window;
    mutable QtUserInteraction m_userInteraction{&m_window};
    mutable QtDocumentDialogs m_documentDialogs{&m_window};
    mutable AddPagesDialog m_addPagesSheet{&m_window};
    mutable QtExistingFileQuestion m_existingFileQuestion{&m_window};
    mutable DesktopFileOpener m_fileOpener;
    std::unique_ptr<exporting::ExportRoot> m_controllers;
    std::unique_ptr<Menu> m_menu;
    OutputSettingsControls *m_outputSettings = nullptr; // a child of the window
    CupsPrintSink m_printSink;
    std::unique_ptr<PrintController> m_print;
    std::unique_ptr<workspace::PageItemTypeChanges> m_typeChanges;
    std::unique_ptr<workspace::ImageTypeChanges> m_imageTypeChanges;
    std::unique_ptr<workspace::SelectedPictureFile> m_selectedFile;
    ExportSheet *m_exportSheet = nullptr;                        // a child of the window
    PreferencesSheet *m_preferencesSheet = nullptr;              // a child of the window
    settings::LayoutSettingsPanel *m_layoutSettings = nullptr;   // a child of the window
    settings::CaptionSettingsPanel *m_captionSettings = nullptr; // a child of the window
    TypefacePanel *m_typefacePanel = nullptr;                    // a child of the window, made when first shown
    std::function<void()> m_quitAction;
    InstanceChannel *m_instanceChannel = nullptr;
    QStringList m_waitingFiles;
    bool m_openingFiles = false; // files are being opened (their alerts may be up)
    bool m_quitting = false;     // the gate let the program end: its windows are closing
};

} // namespace vellora::app
