#include "app/QtUserInteraction.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

namespace vellora::app {

namespace {

// Runs a modal alert whose buttons are, in order, the given titles; answers the
// index of the chosen one (0 also when the alert was closed another way).
int runAlert(QWidget *parent, QMessageBox::Icon icon, const QString &message, const QString &informative,
             const QString &first, const QString &second)
{
    QMessageBox box(parent);
    box.setIcon(icon);
    box.setText(message);
    box.setInformativeText(informative);
    QPushButton *firstButton = box.addButton(first, QMessageBox::AcceptRole);
    QPushButton *secondButton = nullptr;
    if (!second.isEmpty())
        secondButton = box.addButton(second, QMessageBox::RejectRole);
    box.setDefaultButton(firstButton);
    box.setEscapeButton(secondButton ? static_cast<QAbstractButton *>(secondButton) : firstButton);
    box.exec();
    return secondButton && box.clickedButton() == secondButton ? 1 : 0;
}

// A chooser of files and folders together. The desktop's own dialogs, and QFileDialog
// in any mode, choose either files or one folder; the widget dialog in ExistingFiles
// mode lists both and selects several, but its Open button enters a selected folder
// instead of choosing it. Here Open takes the selection as it is; double-clicking a
// folder (or Enter on it in the list) still enters it.
class FilesAndFoldersDialog final : public QFileDialog
{
public:
    FilesAndFoldersDialog(QWidget *parent, const QString &message) : QFileDialog(parent, message)
    {
        setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
        setFileMode(QFileDialog::ExistingFiles);
        setAcceptMode(QFileDialog::AcceptOpen);
    }

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        const bool takeAsIs = !chosen.isEmpty() && std::all_of(chosen.cbegin(), chosen.cend(), [](const QString &path) {
            // A typed ".." still goes up a level; a missing name gets Qt's message.
            const QFileInfo info(path);
            return info.exists() && info.fileName() != QLatin1String("..");
        });
        if (takeAsIs)
            QDialog::accept(); // NOLINT(bugprone-parent-virtual-call): past the file dialog's own checks
        else
            QFileDialog::accept();
    }
};

} // namespace

QtUserInteraction::QtUserInteraction(QWidget *mainWindow) : m_mainWindow(mainWindow) {}

QWidget *QtUserInteraction::parentWindow() const
{
    return m_mainWindow ? m_mainWindow.data() : QApplication::activeWindow();
}

int QtUserInteraction::showModalAlert(const QString &message, const QString &informative, const QString &firstButton,
                                      const QString &secondButton, model::AlertStyle style)
{
    const QMessageBox::Icon icon = style == model::AlertStyle::Critical  ? QMessageBox::Critical
                                   : style == model::AlertStyle::Warning ? QMessageBox::Warning
                                                                         : QMessageBox::Information;
    const int index = runAlert(parentWindow(), icon, message, informative, firstButton, secondButton);
    return index == 0 ? model::AlertFirstButtonReturn : model::AlertSecondButtonReturn;
}

bool QtUserInteraction::displayCautionAlertTwoButtons(const QString &message, const QString &informative,
                                                      const QString &defaultButton, const QString &secondButton)
{
    beep();
    return runAlert(parentWindow(), QMessageBox::Question, message, informative, defaultButton, secondButton) == 0;
}

void QtUserInteraction::presentSingleAlertSheet(const QString &message)
{
    QWidget *parent = parentWindow();
    if (parent) {
        parent->raise();
        parent->activateWindow();
    }
    auto *box = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}

QString QtUserInteraction::chooseFolder(const QString &message, bool allowCreate)
{
    QFileDialog::Options options = QFileDialog::ShowDirsOnly;
    if (!allowCreate)
        options |= QFileDialog::ReadOnly;
    return QFileDialog::getExistingDirectory(parentWindow(), message, QString(), options);
}

QStringList QtUserInteraction::chooseFilesAndFolders(const QString &message)
{
    FilesAndFoldersDialog dialog(parentWindow(), message);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString QtUserInteraction::chooseImageFile(const QString &message)
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    // The picture loader reads these too, whatever Qt's own plug-ins are.
    for (const char *suffix : {"jpg", "jpeg", "tif", "tiff", "png", "gif", "webp", "heic", "heif", "jp2", "pdf"})
        patterns << QStringLiteral("*.") + QLatin1String(suffix);
    patterns.removeDuplicates();
    const QString filter = QFileDialog::tr("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
    // The title bar shows the message; the line breaks around it are for other desktops.
    return QFileDialog::getOpenFileName(parentWindow(), message.trimmed(), QString(), filter, nullptr,
                                        QFileDialog::ReadOnly);
}

void QtUserInteraction::beep()
{
    QApplication::beep();
}

} // namespace vellora::app
