#pragma once

#include "model/Globals.h"
#include "model/Output.h"
#include "model/WorkspacePort.h"

#include <QStringList>

namespace vellora::testing {

// Stands in for the preview, the item selection and the list views: records each
// call by name ("updateItemSelectionsForPage(2)" with its argument). Construct one in
// a test to install it; it uninstalls itself when destroyed.
class FakeWorkspace final : public model::WorkspacePort
{
public:
    QStringList calls;
    int shownPageNumber = 1;
    // When set, updatePreview re-flows the pictures while fileListChanged is set and
    // clears it, as the preview does.
    bool reflowsOnUpdate = false;
    // The rows last selected in the pages table.
    QList<int> selectedPageRows;

    int count(const QString &call) const { return int(calls.count(call)); }

    void updatePreview() override
    {
        calls.append(QStringLiteral("updatePreview"));
        model::PageModelFlags &flags = model::Globals::instance().pageModelFlags();
        if (reflowsOnUpdate && flags.fileListChanged) {
            model::Output::instance().updatePageInfoArray();
            flags.fileListChanged = false;
        }
    }
    void reloadPictureList() override { calls.append(QStringLiteral("reloadPictureList")); }
    void forceFolderFileListUpdate() override { calls.append(QStringLiteral("forceFolderFileListUpdate")); }
    void refreshPageItemButtons() override { calls.append(QStringLiteral("refreshPageItemButtons")); }
    void clearSelectionItems() override { calls.append(QStringLiteral("clearSelectionItems")); }
    void removeAllItemSelections() override { calls.append(QStringLiteral("removeAllItemSelections")); }
    void updateItemSelectionsForPage(int pageIndex) override
    {
        calls.append(QStringLiteral("updateItemSelectionsForPage(%1)").arg(pageIndex));
    }
    void syncItemSelectionFromPictureList() override
    {
        calls.append(QStringLiteral("syncItemSelectionFromPictureList"));
    }
    void createNewPreviewImageCache() override { calls.append(QStringLiteral("createNewPreviewImageCache")); }
    int previewPageNumber() const override { return shownPageNumber; }
    void reloadPagesTableView() override { calls.append(QStringLiteral("reloadPagesTableView")); }
    void selectPagesWithIndexes(const QList<int> &pageIndexes) override
    {
        selectedPageRows = pageIndexes;
        calls.append(QStringLiteral("selectPagesWithIndexes"));
    }
    void resetGuidesShowing() override { calls.append(QStringLiteral("resetGuidesShowing")); }
    void resetImagesShowing() override { calls.append(QStringLiteral("resetImagesShowing")); }
    void resetFlowImagesShowing() override { calls.append(QStringLiteral("resetFlowImagesShowing")); }
    void fitPreview() override { calls.append(QStringLiteral("fitPreview")); }
};

} // namespace vellora::testing
