/*
 * Checks how the composition root joins the program's parts: which ports the controllers hold,
 * which objects the global instance() calls reach, how start-up ends and what a switch of document
 * resets. Each test builds a whole root on a defaults file in its own temporary folder, so no
 * settings pass from one test to the next.
 */
#include "app/CompositionRoot.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vellora;

namespace {

// The folder is deleted together with its QTemporaryDir, so callers declare the directory before
// the root that uses the file; the root is then destroyed first.
std::unique_ptr<platform::UserDefaults> privateDefaults(const QTemporaryDir &dir)
{
    return std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini")));
}

} // namespace

TEST(CompositionRoot, EveryControllerHoldsEveryPortItUses)
{
    QTemporaryDir dir;
    app::CompositionRoot root(privateDefaults(dir));
    const model::ModelPorts modelPorts = root.modelPorts();
    const exporting::ExportPorts exportPorts = root.exportPorts();
    ASSERT_NE(modelPorts.userInteraction, nullptr);
    ASSERT_NE(modelPorts.documentDialogs, nullptr);
    ASSERT_NE(modelPorts.addPagesSheet, nullptr);
    ASSERT_NE(exportPorts.userInteraction, nullptr);
    ASSERT_NE(exportPorts.existingFileQuestion, nullptr);
    ASSERT_NE(exportPorts.fileOpener, nullptr);

    model::ModelRoot &model = root.model();
    // Addresses are compared, not just tested for null: a controller holding a different object of
    // the right type would fail here.
    for (const model::ModelPorts *held :
         {&model.output().ports(), &model.pictures().ports(), &model.appDocuments().ports()}) {
        EXPECT_EQ(held->userInteraction, modelPorts.userInteraction);
        EXPECT_EQ(held->documentDialogs, modelPorts.documentDialogs);
        EXPECT_EQ(held->addPagesSheet, modelPorts.addPagesSheet);
    }
    const exporting::ExportPorts &run = root.controllers().outputExport().ports();
    EXPECT_EQ(run.userInteraction, exportPorts.userInteraction);
    EXPECT_EQ(run.existingFileQuestion, exportPorts.existingFileQuestion);
    EXPECT_EQ(run.fileOpener, exportPorts.fileOpener);

    // The controllers the other subsystems reach are the root's own.
    EXPECT_EQ(&model::Globals::instance(), &model.globals());
    EXPECT_EQ(&model::Output::instance(), &model.output());
    EXPECT_EQ(&model::AppDocuments::instance(), &model.appDocuments());
    EXPECT_EQ(&exporting::OutputExport::instance(), &root.controllers().outputExport());
}

TEST(CompositionRoot, StartUpEndsWithTheSplashWhenNoDocumentIsOpen)
{
    QTemporaryDir dir;
    app::CompositionRoot root(privateDefaults(dir));
    model::AppDocuments &documents = root.model().appDocuments();
    EXPECT_TRUE(documents.documentControlsHidden());
    EXPECT_FALSE(root.model().globals().pageModelFlags().startupFinished);

    // The spy is attached before finishStartup so that signals sent during the call are counted
    // too.
    QSignalSpy changes(&root.model().globals().events(), &model::ModelEvents::openDocumentsChanged);
    root.mainWindow().show();
    root.finishStartup();
    EXPECT_TRUE(root.model().globals().pageModelFlags().startupFinished);
    // finishStartup only arranges for the splash and returns before it shows, so this must be
    // checked before the event loop runs again; the wait on the next line lets it run.
    EXPECT_FALSE(documents.splashShown()); // on the next turn of the event loop
    EXPECT_TRUE(QTest::qWaitFor([&] { return documents.splashShown(); }));
    EXPECT_FALSE(changes.isEmpty());
}

TEST(CompositionRoot, ASwitchOfDocumentStartsTheExportStateAfresh)
{
    QTemporaryDir dir;
    app::CompositionRoot root(privateDefaults(dir));
    root.finishStartup();
    model::AppDocuments &documents = root.model().appDocuments();
    ASSERT_TRUE(documents.createNewAppDocumentSplashScreen({1, 0, true}));
    // A second document gives the selection below something to switch from.
    ASSERT_TRUE(documents.createNewAppDocumentSplashScreen({1, 0, true}));
    exporting::OutputExport &run = root.controllers().outputExport();
    // Any value other than the 0 expected at the end will do; it makes the reset visible.
    run.setExportPagesType(1);
    documents.appDocumentSelectionAction(0);
    EXPECT_EQ(run.exportPagesType(), 0);
}
