/*
 * Asks for document paths and for the fate of unsaved changes through modal Qt dialogs, each call
 * running a nested event loop until the user answers. Dismissing a dialog has its own result: no
 * location, an empty path or Cancel. The save panel's filters, its default suffix and the format
 * it returns all depend on the order of the list from formatFilters.
 */
#include "app/QtDocumentDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace vellora::app {

QtDocumentDialogs::QtDocumentDialogs(QWidget *mainWindow) : m_mainWindow(mainWindow) {}

QWidget *QtDocumentDialogs::parentWindow() const
{
    // The QPointer becomes null when the main window is destroyed, so the dialogs then fall back
    // to the active window, which may itself be null.
    return m_mainWindow ? m_mainWindow.data() : QApplication::activeWindow();
}

QStringList QtDocumentDialogs::formatFilters()
{
    // The order matters: askSaveLocation preselects the first entry and takes the second to mean a
    // template. The dot of each pattern comes from the literal, not from the extension constant.
    return {QApplication::translate("QtDocumentDialogs", "Vellora Pro 8 Document") + QStringLiteral(" (*.")
                + model::documentFileExtension + u')',
            QApplication::translate("QtDocumentDialogs", "Vellora Pro 8 Template") + QStringLiteral(" (*.")
                + model::templateFileExtension + u')'};
}

std::optional<model::SaveLocation> QtDocumentDialogs::askSaveLocation(const QString &message,
                                                                      const QString &proposedName)
{
    QFileDialog dialog(parentWindow(), message);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = formatFilters();
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    // Matches the filter preselected above, because the handler below is connected later and runs
    // only when a filter is selected. Qt adds the suffix only to a name typed without one.
    dialog.setDefaultSuffix(model::documentFileExtension);
    dialog.setLabelText(QFileDialog::FileType, QApplication::translate("QtDocumentDialogs", "Format:"));
    dialog.selectFile(proposedName);
    // The suffix follows the format choice, as the allowed file type does.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString &filter) {
        dialog.setDefaultSuffix(filter == filters.value(1) ? model::templateFileExtension
                                                           : model::documentFileExtension);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    model::SaveLocation location;
    location.path = dialog.selectedFiles().first();
    // The format comes from the selected filter, not from the suffix of the path.
    location.format = dialog.selectedNameFilter() == filters.value(1) ? model::DocumentFormat::Template
                                                                      : model::DocumentFormat::Document;
    return location;
}

QString QtDocumentDialogs::askOpenPath(const QString &message)
{
    const QString filter = QApplication::translate("QtDocumentDialogs", "Vellora Pro documents and templates")
                           + QStringLiteral(" (*.") + model::documentFileExtension + QStringLiteral(" *.")
                           + model::templateFileExtension + u')';
    // One filter holds both patterns, so documents and templates are listed together.
    return QFileDialog::getOpenFileName(parentWindow(), message, QString(), filter);
}

model::SaveChangesAnswer QtDocumentDialogs::askSaveChanges(const QString &message)
{
    QMessageBox box(parentWindow());
    box.setIcon(QMessageBox::Question);
    box.setText(message);
    QPushButton *save = box.addButton(QApplication::translate("QtDocumentDialogs", "Save"), QMessageBox::AcceptRole);
    QPushButton *cancel =
        box.addButton(QApplication::translate("QtDocumentDialogs", "Cancel"), QMessageBox::RejectRole);
    QPushButton *dontSave =
        box.addButton(QApplication::translate("QtDocumentDialogs", "Don't Save"), QMessageBox::DestructiveRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    // Save and Don't Save are matched by pointer, so Esc, closing the box or having no clicked
    // button at all ends in Cancel and nothing is discarded by accident.
    if (box.clickedButton() == save)
        return model::SaveChangesAnswer::Save;
    if (box.clickedButton() == dontSave)
        return model::SaveChangesAnswer::DontSave;
    return model::SaveChangesAnswer::Cancel;
}

} // namespace vellora::app
