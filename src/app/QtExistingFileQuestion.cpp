#include "app/QtExistingFileQuestion.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace vellora::app {

using exporting::DuplicateFileChoice;

QtExistingFileQuestion::QtExistingFileQuestion(QWidget *mainWindow) : m_mainWindow(mainWindow) {}

DuplicateFileChoice QtExistingFileQuestion::askWhatToDoWithDuplicateFile(const QString &fileName)
{
    QWidget *parent = m_mainWindow ? m_mainWindow.data() : QApplication::activeWindow();
    if (parent) {
        // The export runs in the background: the user may be in another application.
        parent->raise();
        parent->activateWindow();
    }
    QApplication::beep();

    QMessageBox box(parent);
    box.setIcon(QMessageBox::Critical);
    box.setText(duplicateFileMessage(fileName));
    // One role for all four keeps them in this order on every desktop style.
    const struct
    {
        const char *title;
        DuplicateFileChoice choice;
    } buttons[] = {
        {QT_TRANSLATE_NOOP("QtExistingFileQuestion", "Replace"), DuplicateFileChoice::Replace},
        {QT_TRANSLATE_NOOP("QtExistingFileQuestion", "Skip"), DuplicateFileChoice::Skip},
        {QT_TRANSLATE_NOOP("QtExistingFileQuestion", "Add Digit"), DuplicateFileChoice::AddDigit},
        {QT_TRANSLATE_NOOP("QtExistingFileQuestion", "Stop"), DuplicateFileChoice::Stop},
    };
    QList<QPushButton *> added;
    for (const auto &button : buttons)
        added << box.addButton(QCoreApplication::translate("QtExistingFileQuestion", button.title),
                               QMessageBox::ActionRole);
    box.setDefaultButton(added.first());
    box.setEscapeButton(added.last());
    box.exec();

    // Closed any other way: Stop.
    const qsizetype chosen = added.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
    return chosen < 0 ? DuplicateFileChoice::Stop : buttons[chosen].choice;
}

} // namespace vellora::app
