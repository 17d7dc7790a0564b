#include "app/QtDocumentDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vellora;

namespace {

// Runs the action on the next modal dialog once it shows.
template <typename Dialog>
void whenShown(std::function<void(Dialog *)> action)
{
    QTimer::singleShot(0, [action] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        action(dialog);
    });
}

void clickWhenShown(const QString &title)
{
    whenShown<QMessageBox>([title](QMessageBox *box) {
        for (QAbstractButton *button : box->buttons())
            if (button->text() == title)
                return button->click();
        ADD_FAILURE() << "no button " << title.toStdString();
        box->reject();
    });
}

} // namespace

TEST(QtDocumentDialogs, SaveQuestionAnswersByButtonAndEscapeCancels)
{
    app::QtDocumentDialogs dialogs;
    clickWhenShown(QStringLiteral("Save"));
    EXPECT_EQ(model::askSaveChanges(QStringLiteral("Save changes?")), model::SaveChangesAnswer::Save);
    clickWhenShown(QStringLiteral("Don't Save"));
    EXPECT_EQ(model::askSaveChanges(QStringLiteral("Save changes?")), model::SaveChangesAnswer::DontSave);
    whenShown<QMessageBox>([](QMessageBox *box) {
        EXPECT_EQ(box->buttons().size(), 3);
        box->reject();
    });
    EXPECT_EQ(model::askSaveChanges(QStringLiteral("Save changes?")), model::SaveChangesAnswer::Cancel);
}

TEST(QtDocumentDialogs, SavePanelTellsTheFormatChosen)
{
    app::QtDocumentDialogs dialogs;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList filters = app::QtDocumentDialogs::formatFilters();

    QString proposed;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        proposed = dialog->selectedFiles().value(0);
        dialog->setDirectory(dir.path());
        dialog->selectFile(QStringLiteral("plain"));
        static_cast<QDialog *>(dialog)->accept(); // the panel's Save button
    });
    auto location = model::askSaveLocation(QStringLiteral("Save current document as:"), QStringLiteral("Untitled-3"));
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(QFileInfo(proposed).completeBaseName(), QStringLiteral("Untitled-3")) << proposed.toStdString();
    EXPECT_EQ(location->format, model::DocumentFormat::Document);
    EXPECT_EQ(location->path, dir.filePath(QStringLiteral("plain.vldoc")));

    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        dialog->setDirectory(dir.path());
        // The user picks the template format in the panel's format choice.
        auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(1);
        Q_EMIT combo->activated(1);
        Q_EMIT combo->textActivated(combo->currentText());
        dialog->selectFile(QStringLiteral("grid"));
        static_cast<QDialog *>(dialog)->accept(); // the panel's Save button
    });
    location = model::askSaveLocation(QStringLiteral("Save current document as:"), QStringLiteral("Untitled-4"));
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(location->format, model::DocumentFormat::Template);
    EXPECT_EQ(location->path, dir.filePath(QStringLiteral("grid.vltmp")));

    whenShown<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    EXPECT_FALSE(model::askSaveLocation(QStringLiteral("Save current document as:"), QStringLiteral("x")).has_value());
}
