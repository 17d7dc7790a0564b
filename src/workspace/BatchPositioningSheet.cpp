/*
 * Offers automatic or manual positioning for a batch of pictures and passes the choice to
 * PageItemTypeChanges, showing the number changed as the result line.
 */
#include "workspace/BatchPositioningSheet.h"

namespace vellora::workspace {

// Reordering the items would swap their meaning, since applyChoice reads index 0 as automatic and
// 1 as manual. The sheet must not outlive changes.
BatchPositioningSheet::BatchPositioningSheet(PageItemTypeChanges &changes, QWidget *parent)
    : BatchSheet({tr("Change Positioning"),
                  tr("Make positioning of all images:"),
                  {tr("Auto"), tr("Manual")},
                  QStringLiteral("batchChangePositioningWindow"),
                  QStringLiteral("makeAllPositioningPopUp"),
                  QStringLiteral("scopePositioningPopUp"),
                  QStringLiteral("batchChangePositioningResultTextField")},
                 parent)
    , m_changes(changes)
{
}

BatchPositioningSheet *BatchPositioningSheet::showOver(PageItemTypeChanges &changes, QWidget *window)
{
    auto *sheet = new BatchPositioningSheet(changes, window);
    showSheet(sheet);
    return sheet;
}

std::optional<QString> BatchPositioningSheet::applyChoice(int make, BatchScope scope)
{
    // Make 0 automatic, 1 manual.
    if (make != 0 && make != 1)
        return PageItemTypeChanges::batchResultText(0);
    // Another index has returned above, so what is not 0 here is 1, manual.
    const int changed = m_changes.batchChangePositioning(
        make == 0 ? model::PlacementType::Automatic : model::PlacementType::Manual, scope);
    return PageItemTypeChanges::batchResultText(changed);
}

} // namespace vellora::workspace
