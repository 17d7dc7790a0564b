#pragma once

#include "workspace/BatchSheet.h"

namespace vellora::workspace {

class ImageTypeChanges;

// The batch image type sheet: every picture of the page shown, or of every page, to
// auto-flow (embedded files go back into the picture list) or embedded (auto-flow
// pictures stay where they are and leave the list); the result line counts them.
class BatchImageTypeSheet final : public BatchSheet
{
    Q_OBJECT
public:
    BatchImageTypeSheet(ImageTypeChanges &changes, QWidget *parent = nullptr);

    // Opens the sheet over the window and returns at once.
    static BatchImageTypeSheet *showOver(ImageTypeChanges &changes, QWidget *window);

protected:
    std::optional<QString> applyChoice(int make, BatchScope scope) override;

private:
    ImageTypeChanges &m_changes;
};

} // namespace vellora::workspace
