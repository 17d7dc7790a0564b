#pragma once

#include "export/ExportDisplay.h"

#include <QStringList>
#include <functional>

namespace vellora::testing {

// Records what an export run shows, one line per call ("progress 2", "status Image: a.png"),
// and lets a test act when the progress bar moves. Construct one to install it; it
// uninstalls itself when destroyed.
class FakeExportDisplay final : public exporting::ExportDisplay
{
public:
    QStringList calls;
    int progressMaximum = -1;
    std::function<void(int value)> onProgress;

    void prepareExportUI(int maximum, bool redrawNow) override
    {
        progressMaximum = maximum;
        calls << QStringLiteral("prepare %1 %2").arg(maximum).arg(redrawNow);
    }
    void showRunning() override { calls << QStringLiteral("running"); }
    void setProgressMaximum(int maximum) override
    {
        progressMaximum = maximum;
        calls << QStringLiteral("maximum %1").arg(maximum);
    }
    void setProgressValue(int value) override
    {
        calls << QStringLiteral("progress %1").arg(value);
        if (onProgress)
            onProgress(value);
    }
    void setStatusText(const QString &text) override { calls << QStringLiteral("status ") + text; }
    void enableStart() override { calls << QStringLiteral("start enabled"); }
    void showRunEnded(bool historyHasRows) override { calls << QStringLiteral("ended %1").arg(historyHasRows); }
    void setExportAndPrintEnabled(bool enabled) override
    {
        calls << QStringLiteral("export and print %1").arg(enabled);
    }
    void showExportAgainSheet() override { calls << QStringLiteral("again sheet shown"); }
    void closeExportAgainSheet() override { calls << QStringLiteral("again sheet closed"); }

    QStringList callsStartingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &call : calls)
            if (call.startsWith(prefix))
                found << call;
        return found;
    }
};

} // namespace vellora::testing
