#pragma once

#include "model/AppDocuments.h"
#include "model/AppDocumentsPort.h"

#include <QStringList>

namespace vellora::testing {

// Stands in for the shell's side of the open documents: keeps what it was last told
// (buttons, edited mark, visibility) and records each call by name.
// Construct one in a test to install it; it uninstalls itself when destroyed.
class FakeAppDocumentsPort final : public model::AppDocumentsPort
{
public:
    QStringList calls;
    model::DocumentButtonsState buttons;
    bool edited = false;
    bool controlsHidden = false;
    bool emptyStateHidden = true;
    bool closeButtonEnabled = false;
    bool splashShown = false;
    bool outputInProgress = false;

    int count(const QString &call) const { return int(calls.count(call)); }

    void showDocumentButtons(const model::DocumentButtonsState &state) override { buttons = state; }
    // The document name the panels saw when they reloaded.
    QStringList namesAtReload;

    void loadControlsForAppDocument() override
    {
        calls.append(QStringLiteral("loadControlsForAppDocument"));
        namesAtReload.append(model::appDocumentsCurrentName());
    }
    void hideDocumentControls(bool hide) override { controlsHidden = hide; }
    void setEmptyStateHidden(bool hidden) override { emptyStateHidden = hidden; }
    void refreshMainWindowCloseButton(bool documentOpen) override { closeButtonEnabled = documentOpen; }
    void setDocumentEdited(bool value) override { edited = value; }
    void resetExportStateForDocument() override { calls.append(QStringLiteral("resetExportStateForDocument")); }
    bool isOutputInProgress() const override { return outputInProgress; }
    void showSplashWindow() override
    {
        splashShown = true;
        calls.append(QStringLiteral("showSplashWindow"));
    }
    void closeSplashWindow() override
    {
        splashShown = false;
        calls.append(QStringLiteral("closeSplashWindow"));
    }
};

} // namespace vellora::testing
