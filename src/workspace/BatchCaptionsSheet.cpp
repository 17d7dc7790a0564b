/*
 * Fills the batch sheet's frame with the caption choices and turns the chosen index into a
 * BatchCaptionMode for PageItemTypeChanges, whose count becomes the result line.
 */
#include "workspace/BatchCaptionsSheet.h"

#include <array>

namespace vellora::workspace {

namespace {

// By the pop-up's index.
constexpr std::array kModes{BatchCaptionMode::Automatic, BatchCaptionMode::KeepShownText,
                            BatchCaptionMode::KeepEmptyText};

} // namespace

// The three items must stay in the order of kModes, because applyChoice looks the mode up by
// index. The sheet keeps a reference to changes, which must outlive it.
BatchCaptionsSheet::BatchCaptionsSheet(PageItemTypeChanges &changes, QWidget *parent)
    : BatchSheet({tr("Change Caption Type"),
                  tr("Make captions of all images:"),
                  {tr("Automatic"), tr("Editable, keeping the caption shown"), tr("Editable and empty")},
                  QStringLiteral("batchChangeCaptionsWindow"),
                  QStringLiteral("makeAllCaptionsPopUp"),
                  QStringLiteral("scopeCaptionsPopUp"),
                  QStringLiteral("batchChangeCaptionsResultTextField")},
                 parent)
    , m_changes(changes)
{
}

BatchCaptionsSheet *BatchCaptionsSheet::showOver(PageItemTypeChanges &changes, QWidget *window)
{
    auto *sheet = new BatchCaptionsSheet(changes, window);
    showSheet(sheet);
    return sheet;
}

std::optional<QString> BatchCaptionsSheet::applyChoice(int make, BatchScope scope)
{
    // Index -1, which a pop-up without a selection gives, and 3 or more change no picture and show
    // the text for zero changes.
    if (make < 0 || make >= int(kModes.size()))
        return PageItemTypeChanges::batchCaptionsResultText(0);
    return PageItemTypeChanges::batchCaptionsResultText(m_changes.batchChangeCaptions(kModes[size_t(make)], scope));
}

} // namespace vellora::workspace
