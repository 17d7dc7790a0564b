#pragma once

#include "workspace/BatchSheet.h"

namespace vellora::workspace {

// The batch captions sheet: every picture of the page shown, or of every page, to
// automatic captions, to typed captions keeping the text shown now, or to typed captions
// emptied; the result line counts the pictures changed.
class BatchCaptionsSheet final : public BatchSheet
{
    Q_OBJECT
public:
    BatchCaptionsSheet(PageItemTypeChanges &changes, QWidget *parent = nullptr);

    // Opens the sheet over the window and returns at once.
    static BatchCaptionsSheet *showOver(PageItemTypeChanges &changes, QWidget *window);

protected:
    std::optional<QString> applyChoice(int make, BatchScope scope) override;

private:
    PageItemTypeChanges &m_changes;
};

} // namespace vellora::workspace
