#pragma once

#include "model/AddPagesSheet.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace vellora::app {

// The add-pages sheet as a Qt dialog, modal on the main window. Create one at start-up
// and keep it alive for the run; constructing it installs it for the output controller.
class AddPagesDialog final : public model::AddPagesSheet
{
    Q_DECLARE_TR_FUNCTIONS(AddPagesDialog)
public:
    explicit AddPagesDialog(QWidget *mainWindow = nullptr) : m_mainWindow(mainWindow) {}

    void setMainWindow(QWidget *window) { m_mainWindow = window; }

    std::optional<model::AddPagesChoice> run(const model::AddPagesSheetSetup &setup) override;

private:
    QPointer<QWidget> m_mainWindow;
};

} // namespace vellora::app
