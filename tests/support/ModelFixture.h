#pragma once

#include "model/Captions.h"
#include "model/Document.h"
#include "model/Globals.h"
#include "model/Output.h"
#include "model/Pictures.h"
#include "model/Preferences.h"
#include "model/UndoStack.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace vellora::testing {

// One fresh set of the model controllers over user defaults in a private INI file.
// To add a controller: a member here, created in the constructor after the ones it
// uses (members are destroyed in reverse order).
struct ModelSet
{
    explicit ModelSet(const QString &userDefaultsPath);

    std::unique_ptr<model::Globals> globals;
    std::unique_ptr<model::UndoStack> undoStack;
    std::unique_ptr<model::Preferences> preferences;
    std::unique_ptr<model::Document> document;
    std::unique_ptr<model::Captions> captions;
    std::unique_ptr<model::Output> output;
    std::unique_ptr<model::Pictures> pictures;
};

// Base fixture of model tests: every test gets a new ModelSet with all areas loaded
// from their defaults (the user-defaults file starts empty) and loses it afterwards.
// Derived fixtures call ModelTest::SetUp() first and build on the set.
class ModelTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Throws the set away and builds a new one, loaded in the start-up order, on a
    // copy of the user-defaults file: what the next start of the program would see.
    // The copy has a new name because QSettings keeps the files it has read in a
    // process-wide cache; only a new name makes the new set parse the file afresh.
    void restartModel();
    // The user-defaults file of the current set.
    QString userDefaultsPath() const;

    model::Globals &globals() { return *m_set->globals; }
    model::Preferences &preferences() { return *m_set->preferences; }
    model::Document &document() { return *m_set->document; }
    model::Captions &captions() { return *m_set->captions; }
    model::Output &output() { return *m_set->output; }
    model::Pictures &pictures() { return *m_set->pictures; }
    QUndoStack &undoStack() { return m_set->undoStack->stack(); }

private:
    QTemporaryDir m_dir;
    int m_generation = 0;
    std::unique_ptr<ModelSet> m_set;
};

} // namespace vellora::testing
