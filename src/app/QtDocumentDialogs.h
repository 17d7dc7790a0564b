#pragma once

#include "model/DocumentDialogs.h"

#include <QPointer>
#include <QWidget>

namespace vellora::app {

// The save and open panels of document files and the save-changes question, with Qt
// widgets. Create one at start-up and keep it for the run; constructing it installs it.
class QtDocumentDialogs final : public model::DocumentDialogs
{
public:
    explicit QtDocumentDialogs(QWidget *mainWindow = nullptr);

    void setMainWindow(QWidget *window) { m_mainWindow = window; }

    std::optional<model::SaveLocation> askSaveLocation(const QString &message, const QString &proposedName) override;
    QString askOpenPath(const QString &message) override;
    model::SaveChangesAnswer askSaveChanges(const QString &message) override;

    // The format choice's titles, in the order of model::DocumentFormat.
    static QStringList formatFilters();

private:
    QWidget *parentWindow() const;

    QPointer<QWidget> m_mainWindow;
};

} // namespace vellora::app
