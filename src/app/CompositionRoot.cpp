#include "app/CompositionRoot.h"

#include "app/AboutDialog.h"
#include "app/DestinationControls.h"
#include "app/ExportSheet.h"
#include "app/FileNamesPanel.h"
#include "app/FrameContentHosting.h"
#include "app/InspectorMenus.h"
#include "app/InstanceChannel.h"
#include "app/ManualPlacementHosting.h"
#include "app/OutputSettingsControls.h"
#include "app/PageItemCommands.h"
#include "app/PreferencesSheet.h"
#include "app/PreviewContextMenu.h"
#include "app/SplashSheet.h"
#include "app/TypefacePanel.h"
#include "app/UpdateCheck.h"
#include "controls/Appearance.h"
#include "controls/Popover.h"
#include "model/Captions.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/ReplacingFile.h"
#include "platform/UserDefaults.h"
#include "settings/BackgroundGroup.h"
#include "settings/CaptionSettingsPanel.h"
#include "settings/GridGroup.h"
#include "settings/LayoutFields.h"
#include "settings/LayoutSettingsPanel.h"
#include "settings/PageTextGroup.h"
#include "settings/PicFittingGroup.h"
#include "settings/PicFormatsGroup.h"
#include "settings/ShadowGroup.h"
#include "settings/StrokeGroup.h"
#include "workspace/FrameSelection.h"
#include "workspace/ImageTypeChanges.h"
#include "workspace/InspectorPanel.h"
#include "workspace/PageItemTypeChanges.h"
#include "workspace/PagesTable.h"
#include "workspace/PictureListPanel.h"
#include "workspace/PreviewInput.h"
#include "workspace/PreviewPanel.h"
#include "workspace/PreviewZoom.h"
#include "workspace/SelectedPictureFile.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QSessionManager>
#include <QThreadPool>
#include <QTimer>

namespace vellora::app {

CompositionRoot::CompositionRoot(std::unique_ptr<platform::UserDefaults> userDefaults, const QString &workingFolderBase,
                                 const PortOverrides &overrides)
    : m_overrides(overrides), m_workingFolder(workingFolderBase), m_quitAction([] { QCoreApplication::quit(); })
{
    m_controllers = std::make_unique<exporting::ExportRoot>(std::move(userDefaults), modelPorts(), exportPorts());
    // Every check box, radio button and field of the program stands out from what it sits on.
    controls::Appearance::outlineControls(&m_window);

    model::ModelRoot &model = this->model();
    exporting::OutputExport &run = m_controllers->outputExport();
    model.output().setCaptionComposer(
        model::composeCaptionForPicture, [&captions = model.captions()] { return captions.beginCaptionRun(); },
        [&captions = model.captions()] { captions.endCaptionRun(); });
    run.setWorkingFolderPath(m_workingFolder.path());
    // What an export cut short by the program's end left in the export folder goes, as
    // the working folder's leftovers do, and so do the private working folders of
    // instances that were killed; files other instances are writing stay.
    QThreadPool::globalInstance()->start(
        [folder = model.globals().getPreferencesValue().value(model::keys::preferences::destFolderPath).toString()] {
            platform::ReplacingFile::removeAbandoned(folder);
            platform::WorkingFolder::removeAbandonedTemporaryFolders();
        });

    // The controls load in the start-up order: the open documents (with the model),
    // then the window; the panels that come later follow it.
    m_window.loadWindowControlsAtStartup(model, run);
    auto *preview = new workspace::PreviewPanel(model, m_controllers->imageCache());
    // The frames selected on the page: one selection, which the panels reach through it.
    preview->setFrameSelection(*new workspace::FrameSelection(model, preview));
    // The pages table stands beside the page it turns and hides with it.
    auto *pagesAndPreview = new QWidget;
    auto *pagesRow = new QHBoxLayout(pagesAndPreview);
    pagesRow->setContentsMargins(0, 0, 0, 0);
    pagesRow->setSpacing(0);
    pagesRow->addWidget(new workspace::PagesTable(model, preview->preview(), pagesAndPreview));
    pagesRow->addWidget(preview, 1);
    m_window.setPreviewWidget(pagesAndPreview);
    m_window.setPictureListWidget(new workspace::PictureListPanel(model, m_controllers->imageCache()));
    m_window.setCloseGate([this] { return windowShouldClose(); });
    m_menu = std::make_unique<Menu>(m_window, model, run);
    m_menu->setCommand(MenuTag::Quit, [this] { quit(); });
    m_print = std::make_unique<PrintController>(m_window, model, run, userInteraction(),
                                                m_overrides.printSink ? *m_overrides.printSink : m_printSink);
    m_menu->setCommand(MenuTag::Print, [this] { m_print->printDocument(); });
    hostPreviewCommands(*preview);
    installPreviewContextMenu(*m_menu, *preview->pageView());
    // Files dropped on the page with Shift join the picture list as its own drop adds
    // them; Place & Embed Multiple places chosen files one a click.
    if (auto *list = m_window.findChild<workspace::PictureListPanel *>())
        preview->input()->setFlowImporter([list](const QStringList &paths) { list->importFlowImagesFromPaths(paths); });
    m_menu->setCommand(MenuTag::PlaceAndEmbedMultiple, [preview] { preview->input()->placeAndEmbedMultipleImages(); });
    m_menu->setCommand(MenuTag::SelectAllCellsOnPage, [preview] { preview->input()->selectAllCellsOnPage(); });
    // The page-item inspector in the right pane. Its buttons' commands come with the
    // frame editing controllers (type changes, Skip, the selected file's actions).
    auto *inspector = new workspace::InspectorPanel(model, m_controllers->imageCache());
    m_window.setInspectorWidget(inspector);
    followInspector(*m_menu, *inspector, preview->preview());
    // Positioning and caption types, Skip and the selected picture's file, for the
    // inspector and the Image menu.
    workspace::FrameSelection &frames = workspace::FrameSelection::instance();
    m_typeChanges = std::make_unique<workspace::PageItemTypeChanges>(model, frames);
    m_imageTypeChanges = std::make_unique<workspace::ImageTypeChanges>(model, frames, *m_typeChanges);
    m_selectedFile =
        std::make_unique<workspace::SelectedPictureFile>(model.output(), frames, *exportPorts().fileOpener);
    hostPageItemCommands(*m_menu, *inspector, *m_typeChanges, *m_imageTypeChanges, *m_selectedFile, m_window);
    hostManualPlacement(*m_menu, *inspector);
    // Spans, fit and fill, embedding, replacing and removing pictures.
    hostFrameContentCommands(*m_menu, *inspector, model, frames, *m_typeChanges, userInteraction());
    // The export settings at the foot of the right pane.
    m_outputSettings = new OutputSettingsControls(model, userInteraction());
    m_window.setOutputSettingsWidget(m_outputSettings);

    // The export window and the "Exporting Again" sheet; the stored choice decides the
    // export folder.
    m_exportSheet = new ExportSheet(*m_controllers, userInteraction(), *exportPorts().fileOpener, &m_window);
    new ExportAgainSheet(run, &m_window);
    m_exportSheet->destinationControls()->loadDestinationControlsAtStartup();
    m_menu->setCommand(MenuTag::Export, [this] { m_exportSheet->openExportWindowAction(); });
    QObject::connect(m_outputSettings, &OutputSettingsControls::exportRequested, m_menu.get(),
                     [this] { m_menu->run(MenuTag::Export); });
    QObject::connect(m_outputSettings, &OutputSettingsControls::printRequested, m_menu.get(),
                     [this] { m_menu->run(MenuTag::Print); });
    // The file names follow every output type the export settings show, loaded ones too.
    QObject::connect(m_outputSettings, &OutputSettingsControls::outputTypeChanged, m_exportSheet->fileNamesPanel(),
                     [panel = m_exportSheet->fileNamesPanel()] {
                         panel->followOutputType();
                         panel->updateFileNamingExample();
                     });

    // The layout settings in the right pane's general settings tab; closing one of its
    // popovers hides the typeface panel.
    m_layoutSettings = new settings::LayoutSettingsPanel(model);
    m_layoutSettings->setFontPanelCloser([] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<TypefacePanel *>(top) && top->isVisible())
                top->hide();
    });
    m_window.setGeneralSettingsWidget(m_layoutSettings);
    // The page background: a colour or a picture, its fitting and bleed.
    settings::BackgroundGroup::install(*m_layoutSettings, model);
    // The frame look: shape and fill, fitting, stroke and shadow; their numeric fields
    // store through the layout fields controller.
    auto *layoutFields = new settings::LayoutFields(model, m_layoutSettings);
    QObject::connect(layoutFields, &settings::LayoutFields::summaryNeeded, m_layoutSettings,
                     [this](settings::LayoutGroup group) { m_layoutSettings->refreshSummary(group); });
    settings::PicFormatsGroup::install(*m_layoutSettings, model, *layoutFields);
    settings::PicFittingGroup::install(*m_layoutSettings, model, *layoutFields);
    settings::StrokeGroup::install(*m_layoutSettings, model, *layoutFields);
    settings::ShadowGroup::install(*m_layoutSettings, model, *layoutFields);
    // The page size, margins and layout groups.
    settings::installDimensionGroups(*m_layoutSettings, *layoutFields);
    // The headers, footers and watermark; their font buttons show the typeface panel.
    for (const auto kind : {model::PageTextKind::Header, model::PageTextKind::Footer, model::PageTextKind::Watermark})
        settings::PageTextGroup::install(*m_layoutSettings, model, *layoutFields, kind);
    m_layoutSettings->setFontPanelOpener([this](const QString &storedName) { showTypefacePanel(storedName); });

    // The caption settings below the inspector. Their font button shows the typeface
    // panel, whose choices go to the fonts of the popovers open at that moment.
    m_captionSettings = new settings::CaptionSettingsPanel(model);
    m_window.setCaptionSettingsWidget(m_captionSettings);
    m_captionSettings->setFontPanelCloser([this] {
        if (m_typefacePanel)
            m_typefacePanel->hide();
    });
    m_captionSettings->setFontPanelOpener([this](const QString &storedName) { showTypefacePanel(storedName); });

    // The preferences sheet, and the Help items it shares: About and the user's guide.
    m_preferencesSheet = new PreferencesSheet(model, userInteraction(), &m_window);
    auto *about = new AboutDialog(&m_window);
    const auto showAbout = [about] { about->showAbout(); };
    const auto openUserGuide = [this] {
        QDesktopServices::openUrl(PreferencesSheet::userGuideAddress(this->model().globals().userDefaults()));
    };
    m_preferencesSheet->setHooks(
        {[this] {
             if (auto *list = m_window.findChild<workspace::PictureListPanel *>())
                 list->reloadPictureList();
         },
         [] { workspace::FrameSelection::instance().syncPictureListSelections(); }, showAbout,
         [](const QUrl &url) { QDesktopServices::openUrl(url); },
         [this] {
             UpdateCheck::checkForUpdatesFromWindow(
                 &m_window, UpdateCheckOptions::fromConfiguration(this->model().globals().userDefaults()));
         }});
    m_menu->setCommand(MenuTag::Preferences, [this] { m_preferencesSheet->showPreferencesSheet(); });
    m_menu->setCommand(MenuTag::About, showAbout);
    m_menu->setCommand(MenuTag::UsersGuide, openUserGuide);
    // The application's commands answer their keys in the export window too (Quit does in
    // every window).
    for (int tag : {int(MenuTag::Preferences), int(MenuTag::About)})
        if (QAction *action = m_menu->actionForTag(tag))
            m_exportSheet->addAction(action);

    QObject::connect(m_menu.get(), &Menu::enablingChanged, m_menu.get(), [this] {
        if (!m_waitingFiles.isEmpty() && mayOpenFilesNow())
            QTimer::singleShot(0, m_menu.get(), [this] { openWaitingFiles(); });
    });
#ifndef QT_NO_SESSIONMANAGER
    if (qGuiApp) {
        // The end of the session passes the same gate when the user can be asked.
        QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, m_menu.get(), [this](QSessionManager &manager) {
            if (!manager.allowsInteraction()) {
                this->model().globals().saveAllGlobalsToDisk();
                return;
            }
            const bool mayQuit = applicationShouldTerminate();
            manager.release();
            if (!mayQuit)
                manager.cancel();
        });
    }
#endif
}

void CompositionRoot::showTypefacePanel(const QString &storedFontName)
{
    if (!m_typefacePanel) {
        m_typefacePanel = new TypefacePanel(&m_window);
        controls::Popover::keepOpenFor(m_typefacePanel);
        QObject::connect(m_typefacePanel, &TypefacePanel::typefaceChosen, m_typefacePanel,
                         [this](const Typeface &typeface) {
                             using settings::LayoutGroup;
                             const OpenFontPopovers open{m_layoutSettings->isPopoverOpen(LayoutGroup::Headers),
                                                         m_layoutSettings->isPopoverOpen(LayoutGroup::Footers),
                                                         m_layoutSettings->isPopoverOpen(LayoutGroup::Watermark),
                                                         m_captionSettings->captionTextFormatsPopoverIsOpen()};
                             FontRouting(model()).newFontSelected(open, typeface);
                         });
    }
    m_typefacePanel->setCurrentFont(FontRouting::fontForStoredName(storedFontName));
    m_typefacePanel->show();
    m_typefacePanel->raise();
}

void CompositionRoot::hostPreviewCommands(workspace::PreviewPanel &panel)
{
    // The panel's own zoom actions, so that each shortcut belongs to one action.
    workspace::Preview &preview = panel.preview();
    m_menu->adoptAction(MenuTag::ZoomIn, panel.zoomInAction(),
                        [&preview] { return workspace::canZoomIn(preview.zoomFactor()); });
    m_menu->adoptAction(MenuTag::ZoomOut, panel.zoomOutAction(),
                        [&preview] { return workspace::canZoomOut(preview.zoomFactor()); });
    m_menu->adoptAction(MenuTag::FitToWindow, panel.fitAction());
    const struct
    {
        int tag;
        void (workspace::Preview::*toggle)();
        bool (workspace::Preview::*shown)() const;
    } toggles[] = {
        {MenuTag::ShowImagePreviews, &workspace::Preview::toggleImages, &workspace::Preview::imagesShown},
        {MenuTag::ShowGuidesAndMarkers, &workspace::Preview::toggleGuides, &workspace::Preview::guidesShown},
        {MenuTag::ShowAutoFlowLinks, &workspace::Preview::toggleLinks, &workspace::Preview::linksShown},
    };
    for (const auto &toggle : toggles) {
        m_menu->setCommand(toggle.tag, [&preview, f = toggle.toggle] { (preview.*f)(); });
        m_menu->setCheckedState(toggle.tag, [&preview, f = toggle.shown] { return (preview.*f)(); });
    }
    QObject::connect(&preview, &workspace::Preview::togglesChanged, m_menu.get(), &Menu::updateEnabling);
    QObject::connect(&preview, &workspace::Preview::pageChanged, m_menu.get(), &Menu::updateEnabling);
}

model::ModelPorts CompositionRoot::modelPorts() const
{
    return {&userInteraction(), m_overrides.documentDialogs ? m_overrides.documentDialogs : &m_documentDialogs,
            m_overrides.addPagesSheet ? m_overrides.addPagesSheet : &m_addPagesSheet};
}

exporting::ExportPorts CompositionRoot::exportPorts() const
{
    return {&userInteraction(),
            m_overrides.existingFileQuestion ? m_overrides.existingFileQuestion : &m_existingFileQuestion,
            m_overrides.fileOpener ? m_overrides.fileOpener : &m_fileOpener};
}

model::UserInteraction &CompositionRoot::userInteraction() const
{
    return m_overrides.userInteraction ? *m_overrides.userInteraction : m_userInteraction;
}

CompositionRoot::~CompositionRoot()
{
    // The window's gate reaches the controllers, which go first.
    m_window.setCloseGate(nullptr);
}

void CompositionRoot::finishStartup()
{
    model().finishStartup();
    QTimer::singleShot(0, &m_window, [this] {
        // Files given at launch decide for themselves, once their alerts are answered.
        model::AppDocuments &documents = model().appDocuments();
        if (!documents.atLeastOneDocumentIsOpen() && m_waitingFiles.isEmpty() && !m_openingFiles)
            documents.showSplashWindow();
    });
}

bool CompositionRoot::mayOpenFilesNow() const
{
    if (m_controllers->outputExport().isOutputInProgress())
        return false;
    // The new-document sheet gives way to a file handed over; any other dialog is
    // answered first.
    const QWidget *modal = QApplication::activeModalWidget();
    return !modal || qobject_cast<const SplashSheet *>(modal);
}

void CompositionRoot::openFiles(const QStringList &paths)
{
    m_waitingFiles += paths;
    if (m_window.isMinimized())
        m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.raise();
    m_window.activateWindow();
    openWaitingFiles();
}

void CompositionRoot::openWaitingFiles()
{
    if (m_waitingFiles.isEmpty() || !mayOpenFilesNow())
        return;
    model::AppDocuments &documents = model().appDocuments();
    if (documents.splashShown())
        documents.closeSplashWindowButtonAction();
    const QStringList paths = std::exchange(m_waitingFiles, {});
    bool opened = false;
    {
        // An alert about a file runs its own event loop, in which nothing else may open
        // the new-document sheet over it.
        const QScopedValueRollback opening(m_openingFiles, true);
        for (const QString &path : paths)
            opened = documents.openAppDocument(path) || opened;
    }
    // Nothing opened and nothing open: the sheet comes back.
    if (!opened && !documents.atLeastOneDocumentIsOpen() && model().globals().pageModelFlags().startupFinished)
        documents.showSplashWindow();
}

bool CompositionRoot::applicationShouldTerminate()
{
    if (m_controllers->outputExport().isOutputInProgress()) {
        userInteraction().beep();
        return false;
    }
    if (m_instanceChannel) {
        // From here on a later launch finds no instance: it waits for this one to end, or
        // runs on its own. What launches handed over before is opened, not quit.
        const int handedOver = m_instanceChannel->stopTakingHandOffs();
        if (handedOver > 0 || !m_waitingFiles.isEmpty()) {
            m_instanceChannel->resumeTakingHandOffs();
            return false;
        }
    }
    if (!model().appDocuments().applicationIsAllowedToQuit()) {
        if (m_instanceChannel)
            m_instanceChannel->resumeTakingHandOffs();
        return false;
    }
    model().globals().saveAllGlobalsToDisk();
    return true;
}

void CompositionRoot::quit()
{
    if (applicationShouldTerminate())
        endProgram();
}

void CompositionRoot::endProgram()
{
    // The application's quit asks every window to close, and one that refuses keeps the
    // program running with its documents already closed; the gate has decided for them all.
    const QScopedValueRollback quitting(m_quitting, true);
    if (m_quitAction)
        m_quitAction();
}

bool CompositionRoot::windowShouldClose()
{
    if (m_quitting)
        return true;
    if (m_controllers->outputExport().isOutputInProgress()) {
        userInteraction().beep();
        return false;
    }
    // The export window stands over the document: it is closed first.
    if (m_controllers->outputExport().isExportWindowOpen()) {
        m_exportSheet->raise();
        m_exportSheet->activateWindow();
        return false;
    }
    if (!model().appDocuments().mainWindowIsAllowedToClose())
        return false;
    if (!applicationShouldTerminate())
        return false;
    endProgram();
    return true;
}

} // namespace vellora::app
