#pragma once

#include "workspace/BatchSheet.h"

namespace vellora::workspace {

// The batch positioning sheet: every picture of the page shown, or of every page, to
// automatic or manual positioning; the result line counts the pictures changed ("No
// changes" when none did).
class BatchPositioningSheet final : public BatchSheet
{
    Q_OBJECT
public:
    BatchPositioningSheet(PageItemTypeChanges &changes, QWidget *parent = nullptr);

    // Opens the sheet over the window and returns at once.
    static BatchPositioningSheet *showOver(PageItemTypeChanges &changes, QWidget *window);

protected:
    std::optional<QString> applyChoice(int make, BatchScope scope) override;

private:
    PageItemTypeChanges &m_changes;
};

} // namespace vellora::workspace
