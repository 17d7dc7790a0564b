#pragma once

#include "model/ModelRoot.h"
#include "support/FakeAddPagesSheet.h"
#include "support/FakeDocumentDialogs.h"
#include "support/FakeUserInteraction.h"
#include "support/ModelEventLog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace vellora::testing {

// The fakes of the model's ports, one of each, handed to every model the fixture builds.
struct FakeModelPorts
{
    FakeUserInteraction user;
    FakeDocumentDialogs dialogs;
    FakeAddPagesSheet addPagesSheet;

    model::ModelPorts ports() { return {&user, &dialogs, &addPagesSheet}; }
};

// The model as the program builds it (model::ModelRoot, start-up finished) over user
// defaults in a private INI file, with fake ports.
std::unique_ptr<model::ModelRoot> makeModel(const QString &userDefaultsPath, FakeModelPorts &ports);

// An embedded picture at `picturePath` positioned by hand in the top-left cell of the first
// page, selected alone, announced as the preview's own edits are.
void placeSelectedPictureByHand(model::ModelRoot &model, const QString &picturePath);

// Base fixture of model tests: every test gets a new model with all areas loaded from
// their defaults (the user-defaults file starts empty) and loses it afterwards; the
// change events it announces are logged. Derived fixtures call ModelTest::SetUp() first
// and build on the model.
class ModelTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Throws the model away and builds a new one on a copy of the user-defaults file:
    // what the next start of the program would see. The copy has a new name because
    // QSettings keeps the files it has read in a process-wide cache; only a new name
    // makes the new model parse the file afresh.
    void restartModel();
    // The user-defaults file of the current model.
    QString userDefaultsPath() const;

    // Builds the program's controllers over the user defaults, start-up finished, and
    // answers their model; fixtures of higher layers build more (through their own root).
    virtual model::ModelRoot &buildModel(const QString &userDefaultsPath, FakeModelPorts &ports);
    // Tears down what buildModel built, as closing the program does.
    virtual void dropModel();

    model::ModelRoot &model() { return *m_model; }
    model::Globals &globals() { return m_model->globals(); }
    model::Preferences &preferences() { return m_model->preferences(); }
    model::Document &document() { return m_model->document(); }
    model::Captions &captions() { return m_model->captions(); }
    model::Output &output() { return m_model->output(); }
    model::Pictures &pictures() { return m_model->pictures(); }
    model::AppDocuments &appDocuments() { return m_model->appDocuments(); }
    QUndoStack &undoStack() { return m_model->undoStack().stack(); }

    FakeUserInteraction &user() { return m_ports.user; }
    FakeDocumentDialogs &dialogs() { return m_ports.dialogs; }
    FakeAddPagesSheet &addPagesSheet() { return m_ports.addPagesSheet; }
    // The change events of the current model.
    ModelEventLog events;

private:
    QTemporaryDir m_dir;
    int m_generation = 0;
    void startModel();
    void stopModel();

    FakeModelPorts m_ports;
    std::unique_ptr<model::ModelRoot> m_ownModel;
    model::ModelRoot *m_model = nullptr;
};

} // namespace vellora::testing
