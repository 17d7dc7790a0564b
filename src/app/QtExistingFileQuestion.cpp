/*
 * Asks what to do about an existing file in a modal alert and returns the choice to the waiting
 * caller. A single table supplies both the button titles and their answers, so a button's position
 * is all that links the click to its choice.
 */
#include "app/QtExistingFileQuestion.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <iterator>

namespace vellora::app {

using exporting::DuplicateFileChoice;

namespace {

// The row order carries meaning: the first row becomes the default button and the last the Esc
// button, so Stop has to stay last for Esc to stop the export.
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

} // namespace

QtExistingFileQuestion::QtExistingFileQuestion(QWidget *mainWindow) : m_mainWindow(mainWindow) {}

QStringList QtExistingFileQuestion::buttonTitles()
{
    QStringList titles;
    for (const auto &button : buttons)
        titles << QCoreApplication::translate("QtExistingFileQuestion", button.title);
    return titles;
}

DuplicateFileChoice QtExistingFileQuestion::choiceForButton(qsizetype index)
{
    if (index < 0 || index >= qsizetype(std::size(buttons)))
        return DuplicateFileChoice::Stop;
    return buttons[index].choice;
}

DuplicateFileChoice QtExistingFileQuestion::askWhatToDoWithDuplicateFile(const QString &fileName)
{
    QWidget *parent = m_mainWindow ? m_mainWindow.data() : QApplication::activeWindow();
    if (parent) {
        // The export runs in the background: the user may be in another application, or
        // have minimized the window.
        QWidget *window = parent->window();
        // Clearing just this bit keeps the others, so a maximized window comes back maximized.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->raise();
        window->activateWindow();
    }
    QApplication::beep();

    QMessageBox box(parent);
    box.setIcon(QMessageBox::Question);
    box.setText(duplicateFileMessage(fileName));
    // One role for all four keeps them in this order on every desktop style.
    QList<QPushButton *> added;
    for (const QString &title : buttonTitles())
        added << box.addButton(title, QMessageBox::ActionRole);
    box.setDefaultButton(added.first());
    box.setEscapeButton(added.last());
    box.exec();

    // Esc reports the last button, index 3, which is Stop. With no clicked button the cast gives
    // null, indexOf gives -1 and choiceForButton falls back to Stop as well.
    return choiceForButton(added.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
}

} // namespace vellora::app
