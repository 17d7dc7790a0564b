#include "app/QtUserInteraction.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vellora;

namespace {

// Clicks the button with the given title on the next modal alert once it shows.
void clickWhenShown(const QString &title, QString *seenInformative = nullptr)
{
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (seenInformative)
            *seenInformative = box->informativeText();
        for (QAbstractButton *button : box->buttons())
            if (button->text() == title)
                return button->click();
        ADD_FAILURE() << "no button " << title.toStdString();
        box->reject();
    });
}

} // namespace

TEST(QtUserInteraction, AlertAnswersNameTheButtonChosen)
{
    app::QtUserInteraction port;
    QString informative;
    clickWhenShown("Don’t Save", &informative);
    EXPECT_EQ(model::showModalAlert("Save changes?", "They will be lost.", "Save", "Don’t Save"),
              model::AlertSecondButtonReturn);
    EXPECT_EQ(informative, QStringLiteral("They will be lost."));

    clickWhenShown("Save");
    EXPECT_EQ(model::showModalAlert("Save changes?", "", "Save", "Don’t Save"),
              model::AlertFirstButtonReturn);

    clickWhenShown("Delete");
    EXPECT_TRUE(model::displayCautionAlertTwoButtons("Delete?", "", "Delete", "Keep"));
    clickWhenShown("Keep");
    EXPECT_FALSE(model::displayCautionAlertTwoButtons("Delete?", "", "Delete", "Keep"));
}

TEST(QtUserInteraction, SingleButtonAlertShowsOnlyThatButton)
{
    app::QtUserInteraction port;
    int buttons = -1;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        buttons = static_cast<int>(box->buttons().size());
        box->buttons().first()->click();
    });
    EXPECT_EQ(model::showModalAlert("Exported", "", "OK"), model::AlertFirstButtonReturn);
    EXPECT_EQ(buttons, 1);
}

// In the file chooser, selects the named items of the folder as Ctrl-clicks would and
// presses Open; the dialog is rejected when that does not close it.
void chooseWhenShown(const QString &folder, const QStringList &names, QString *seenTitle = nullptr)
{
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (seenTitle)
            *seenTitle = dialog->windowTitle();
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        dialog->setDirectory(folder);
        auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        auto *files = view ? qobject_cast<QFileSystemModel *>(view->model()) : nullptr;
        if (!files || !buttons) {
            ADD_FAILURE() << "no list view or buttons";
            return dialog->reject();
        }
        // The folder's items appear once the model has read the folder.
        QModelIndexList items;
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            items.clear();
            for (const QString &name : names)
                if (QModelIndex index = files->index(QDir(folder).filePath(name)); index.isValid())
                    items.append(index);
            if (items.size() == names.size())
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        for (const QModelIndex &index : items)
            view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QPushButton *open = buttons->button(QDialogButtonBox::Open);
        EXPECT_TRUE(open && open->isEnabled());
        if (open)
            open->click();
        if (dialog->isVisible()) {
            ADD_FAILURE() << "Open did not choose the selection";
            dialog->reject();
        }
    });
}

TEST(QtUserInteraction, FileChooserTakesFilesAndFoldersTogether)
{
    app::QtUserInteraction port;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub/inner")));
    QFile notes(dir.filePath(QStringLiteral("notes.txt"))); // any type may be chosen
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    struct Case { QStringList names; };
    for (const Case &c : {Case{{"sub", "notes.txt"}}, Case{{"sub"}}, Case{{"notes.txt"}}}) {
        QString title;
        chooseWhenShown(dir.path(), c.names, &title);
        QStringList chosen = model::chooseFilesAndFolders(QStringLiteral("Pick some"));
        QStringList expected;
        for (const QString &name : c.names)
            expected.append(dir.filePath(name));
        chosen.sort();
        expected.sort();
        EXPECT_EQ(chosen.join(u'|').toStdString(), expected.join(u'|').toStdString());
        EXPECT_EQ(title, QStringLiteral("Pick some"));
    }

    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    EXPECT_TRUE(model::chooseFilesAndFolders(QStringLiteral("Pick some")).isEmpty());
}
