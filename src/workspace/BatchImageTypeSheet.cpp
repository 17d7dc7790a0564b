/*
 * Offers auto-flow or embedded as the type for a batch of pictures and passes the choice to
 * ImageTypeChanges, whose outcome is worded for the result line.
 */
#include "workspace/BatchImageTypeSheet.h"

#include "workspace/ImageTypeChanges.h"

namespace vellora::workspace {

// The item order fixes the indexes applyChoice tests, 0 and 1. The reference to changes must stay
// valid while the sheet is open.
BatchImageTypeSheet::BatchImageTypeSheet(ImageTypeChanges &changes, QWidget *parent)
    : BatchSheet({tr("Change Image Type"),
                  tr("Make all images:"),
                  {tr("Auto-Flow"), tr("Embedded")},
                  QStringLiteral("unlockLockedImagesWindow"),
                  QStringLiteral("makeAllImageTypePopUp"),
                  QStringLiteral("scopeImageTypePopUp"),
                  QStringLiteral("unlockingResultTextField")},
                 parent)
    , m_changes(changes)
{
}

BatchImageTypeSheet *BatchImageTypeSheet::showOver(ImageTypeChanges &changes, QWidget *window)
{
    auto *sheet = new BatchImageTypeSheet(changes, window);
    showSheet(sheet);
    return sheet;
}

std::optional<QString> BatchImageTypeSheet::applyChoice(int make, BatchScope scope)
{
    // Make 0 auto-flow, 1 embedded; any other index changes nothing.
    if (make != 0 && make != 1)
        return std::nullopt;
    const ImageTypeMake wanted = make == 0 ? ImageTypeMake::AutoFlow : ImageTypeMake::Embedded;
    // The wanted type goes to both calls, so the text is worded for the same type the change was
    // asked for.
    return ImageTypeChanges::batchResultText(wanted, m_changes.batchChangeImageType(wanted, scope));
}

} // namespace vellora::workspace
