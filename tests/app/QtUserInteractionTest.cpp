/*
 * Checks the alerts and the file chooser that the program shows through QtUserInteraction. Each
 * test passes driveDialog a callback that reads and answers the open dialog, together with the
 * port call that opens it. What the dialog showed is copied into locals by the callback and
 * compared after the call returns, next to the answer. The chooser test goes further and selects
 * items in the dialog's own list view, through the helper chooseItems.
 */
#include "app/QtUserInteraction.h"
#include "support/DialogDriver.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace vellora;
using vellora::testing::clickButton;
using vellora::testing::driveDialog;

TEST(QtUserInteraction, AlertAnswersNameTheButtonChosen)
{
    app::QtUserInteraction port;
    QString informative;
    // Answers follow the order of the titles passed in: "Don’t Save" is the second title here, so
    // clicking it gives the second button's code.
    EXPECT_EQ(driveDialog<QMessageBox>(
                  [&](QMessageBox &box) {
                      informative = box.informativeText();
                      clickButton(box, QStringLiteral("Don’t Save"));
                  },
                  [&] {
                      return port.showModalAlert(QStringLiteral("Save changes?"), QStringLiteral("They will be lost."),
                                                 QStringLiteral("Save"), QStringLiteral("Don’t Save"));
                  }),
              model::AlertSecondButtonReturn);
    EXPECT_EQ(informative, QStringLiteral("They will be lost."));

    EXPECT_EQ(driveDialog<QMessageBox>([](QMessageBox &box) { clickButton(box, QStringLiteral("Save")); },
                                       [&] {
                                           return port.showModalAlert(QStringLiteral("Save changes?"),
                                                                      QStringLiteral(""), QStringLiteral("Save"),
                                                                      QStringLiteral("Don’t Save"));
                                       }),
              model::AlertFirstButtonReturn);

    // The two-button caution answers with a bool: true for the first title, "Delete", and false
    // for the second, "Keep".
    for (const auto &[button, answer] : {std::pair{"Delete", true}, std::pair{"Keep", false}}) {
        EXPECT_EQ(driveDialog<QMessageBox>(
                      [button = QString::fromUtf8(button)](QMessageBox &box) { clickButton(box, button); },
                      [&] {
                          return port.displayCautionAlertTwoButtons(QStringLiteral("Delete?"), QStringLiteral(""),
                                                                    QStringLiteral("Delete"), QStringLiteral("Keep"));
                      }),
                  answer)
            << button;
    }
}

TEST(QtUserInteraction, SingleButtonAlertShowsOnlyThatButton)
{
    app::QtUserInteraction port;
    // Starts at a value no box can report, so the count checked below must come from the callback.
    int buttons = -1;
    EXPECT_EQ(driveDialog<QMessageBox>(
                  [&](QMessageBox &box) {
                      buttons = static_cast<int>(box.buttons().size());
                      box.buttons().first()->click();
                  },
                  [&] {
                      // The null second title is what asks for a single button.
                      return port.showModalAlert(QStringLiteral("Exported"), QStringLiteral(""), QStringLiteral("OK"),
                                                 QString());
                  }),
              model::AlertFirstButtonReturn);
    EXPECT_EQ(buttons, 1);
}

TEST(QtUserInteraction, AlertsShowTheIconOfWhatTheyAre)
{
    app::QtUserInteraction port;
    const auto alert = [&](model::AlertStyle style) {
        // The style is captured by value because this closure outlives the call that receives it;
        // the port lives as long as the test, so a reference is enough.
        return [&port, style] {
            port.showModalAlert(QStringLiteral("Message"), QString(), QStringLiteral("OK"), QString(), style);
        };
    };
    const struct
    {
        const char *what;
        std::function<void()> call;
        QMessageBox::Icon icon;
    } cases[] = {
        {"notice", alert(model::AlertStyle::Informational), QMessageBox::Information},
        {"refusal", alert(model::AlertStyle::Warning), QMessageBox::Warning},
        {"failure", alert(model::AlertStyle::Critical), QMessageBox::Critical},
        {"question",
         [&] {
             port.displayCautionAlertTwoButtons(QStringLiteral("Remove?"), QString(), QStringLiteral("Remove"),
                                                QStringLiteral("Cancel"));
         },
         QMessageBox::Question},
    };
    for (const auto &c : cases) {
        // Reset for each case. No case expects NoIcon, so an icon left over from the previous
        // alert cannot make this one pass.
        QMessageBox::Icon shown = QMessageBox::NoIcon;
        driveDialog<QMessageBox>(
            [&](QMessageBox &box) {
                shown = box.icon();
                // Any button would do, as the answer is ignored and the click only ends the alert.
                box.buttons().first()->click();
            },
            c.call);
        EXPECT_EQ(shown, c.icon) << c.what;
    }
}

namespace {

// In the file chooser, selects the named items of the folder as Ctrl-clicks would and
// presses Open.
void chooseItems(QFileDialog &dialog, const QString &folder, const QStringList &names)
{
    // The child widgets looked up below exist only in Qt's own dialog, not in a native one.
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    // In this mode a plain QFileDialog answers Open on a folder by entering it, so getting the
    // folder back as a choice depends on the port's own handling.
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
    dialog.setDirectory(folder);
    auto *view = dialog.findChild<QListView *>(QStringLiteral("listView"));
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    // The view must show the file system model directly: with a proxy between them the cast gives
    // null, and indexes taken from the model would not fit the view's selection.
    auto *files = view ? qobject_cast<QFileSystemModel *>(view->model()) : nullptr;
    ASSERT_TRUE(files && buttons) << "no list view or buttons";
    // The folder's items appear once the model has read the folder.
    QModelIndexList items;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Each poll starts afresh. If the first pass found one of two names and the second
            // found both, keeping the old entry would give three items, and the count would never
            // equal two.
            items.clear();
            for (const QString &name : names)
                if (QModelIndex index = files->index(QDir(folder).filePath(name)); index.isValid())
                    items.append(index);
            return items.size() == names.size();
        },
        10000))
        << "the chooser did not list " << names.join(u',').toStdString();
    // Select without Clear adds to the selection, so earlier items stay selected; Rows covers all
    // columns of the item.
    for (const QModelIndex &index : items)
        view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QPushButton *open = buttons->button(QDialogButtonBox::Open);
    // The button has to be enabled by the selection alone, since nothing is typed into the name
    // field.
    ASSERT_TRUE(open && open->isEnabled());
    open->click(); // the driver reports a chooser that Open left open
}

} // namespace

TEST(QtUserInteraction, FileChooserTakesFilesAndFoldersTogether)
{
    app::QtUserInteraction port;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The chosen folder has a folder inside it, so the comparison also shows that choosing "sub"
    // returns just "sub" and not what it contains.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub/inner")));
    QFile notes(dir.filePath(QStringLiteral("notes.txt"))); // any type may be chosen
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    struct Case
    {
        QStringList names;
    };
    // Both kinds together, then a folder alone, then a file alone, because a folder and a file may
    // take different paths through the chooser.
    for (const Case &c : {Case{{QStringLiteral("sub"), QStringLiteral("notes.txt")}}, Case{{QStringLiteral("sub")}},
                          Case{{QStringLiteral("notes.txt")}}}) {
        QString title;
        QStringList chosen = driveDialog<QFileDialog>(
            [&](QFileDialog &dialog) {
                title = dialog.windowTitle();
                chooseItems(dialog, dir.path(), c.names);
            },
            [&] { return port.chooseFilesAndFolders(QStringLiteral("Pick some")); });
        QStringList expected;
        for (const QString &name : c.names)
            expected.append(dir.filePath(name));
        // Both lists are sorted because the order in which the chooser returns the items is not
        // part of what is checked.
        chosen.sort();
        expected.sort();
        // Joined into one string each, so that a failure prints both whole lists.
        EXPECT_EQ(chosen.join(u'|').toStdString(), expected.join(u'|').toStdString());
        EXPECT_EQ(title, QStringLiteral("Pick some"));
    }

    // Dismissing the chooser gives an empty list, which is how a caller can tell that nothing was
    // chosen.
    EXPECT_TRUE(driveDialog<QFileDialog>([](QFileDialog &dialog) { dialog.reject(); },
                                         [&] { return port.chooseFilesAndFolders(QStringLiteral("Pick some")); })
                    .isEmpty());
}
