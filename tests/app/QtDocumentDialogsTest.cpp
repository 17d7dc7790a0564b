/*
 * Checks the save question and the save panel by answering real Qt dialogs. Each check gives
 * driveDialog two callables, one that inspects and ends the open dialog and one that makes the
 * call under test, and compares the result that comes back. The panel checks that expect a path
 * first point the dialog at a temporary folder, so that path is known exactly.
 */
#include "app/QtDocumentDialogs.h"
#include "support/DialogDriver.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vellora;
using vellora::testing::clickButton;
using vellora::testing::driveDialog;

TEST(QtDocumentDialogs, SaveQuestionAnswersByButtonAndEscapeCancels)
{
    app::QtDocumentDialogs dialogs;
    auto ask = [&] { return dialogs.askSaveChanges(QStringLiteral("Save changes?")); };
    EXPECT_EQ(driveDialog<QMessageBox>(
                  [](QMessageBox &box) {
                      // A question, not an error.
                      EXPECT_EQ(box.icon(), QMessageBox::Question);
                      clickButton(box, QStringLiteral("Save"));
                  },
                  ask),
              model::SaveChangesAnswer::Save);
    EXPECT_EQ(driveDialog<QMessageBox>([](QMessageBox &box) { clickButton(box, QStringLiteral("Don't Save")); }, ask),
              model::SaveChangesAnswer::DontSave);
    EXPECT_EQ(driveDialog<QMessageBox>(
                  [](QMessageBox &box) {
                      // Counted because this test clicks only two of the three buttons.
                      EXPECT_EQ(box.buttons().size(), 3);
                      // Ends the box without clicking a button, so Cancel has to be the answer
                      // even when no button was chosen.
                      box.reject();
                  },
                  ask),
              model::SaveChangesAnswer::Cancel);
}

namespace {

void typeFileName(QFileDialog &dialog, const QString &name)
{
    // The field is found by the object name it has in Qt's own file dialog; a native dialog has no
    // such child, and the check below would fail.
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    vellora::testing::typeInto(*field, name);
}

} // namespace

TEST(QtDocumentDialogs, SavePanelTellsTheFormatChosen)
{
    app::QtDocumentDialogs dialogs;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    QString proposed;
    auto location = driveDialog<QFileDialog>(
        [&](QFileDialog &dialog) {
            // Read before a name is typed, since typing replaces the proposal.
            proposed = dialog.selectedFiles().value(0);
            dialog.setDirectory(dir.path());
            typeFileName(dialog, QStringLiteral("plain"));
            clickButton(dialog, QStringLiteral("Save"));
        },
        [&] {
            return dialogs.askSaveLocation(QStringLiteral("Save current document as:"), QStringLiteral("Untitled-3"));
        });
    ASSERT_TRUE(location.has_value());
    // Only the last suffix is dropped, so this holds whether the panel proposes the bare name or
    // adds an extension.
    EXPECT_EQ(QFileInfo(proposed).completeBaseName(), QStringLiteral("Untitled-3")) << proposed.toStdString();
    EXPECT_EQ(location->format, model::DocumentFormat::Document);
    // The name was typed as "plain", so the extension has to come from the chosen format.
    EXPECT_EQ(location->path, dir.filePath(QStringLiteral("plain.vldoc")));

    location = driveDialog<QFileDialog>(
        [&](QFileDialog &dialog) {
            dialog.setDirectory(dir.path());
            // The user picks the template format in the panel's format choice.
            auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(combo, nullptr);
            combo->setCurrentIndex(1);
            // setCurrentIndex does not emit the signals that a user's pick does, so both are sent
            // by hand for whatever listens to them.
            Q_EMIT combo->activated(1);
            Q_EMIT combo->textActivated(combo->currentText());
            typeFileName(dialog, QStringLiteral("grid"));
            clickButton(dialog, QStringLiteral("Save"));
        },
        [&] {
            return dialogs.askSaveLocation(QStringLiteral("Save current document as:"), QStringLiteral("Untitled-4"));
        });
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(location->format, model::DocumentFormat::Template);
    EXPECT_EQ(location->path, dir.filePath(QStringLiteral("grid.vltmp")));

    // A dismissed panel gives an empty optional, not a location with an empty path.
    EXPECT_FALSE(
        driveDialog<QFileDialog>(
            [](QFileDialog &dialog) { dialog.reject(); },
            [&] { return dialogs.askSaveLocation(QStringLiteral("Save current document as:"), QStringLiteral("x")); })
            .has_value());
}
