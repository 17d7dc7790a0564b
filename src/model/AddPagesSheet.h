#pragma once

#include <QString>
#include <optional>

namespace vellora::model {

// Where the add-pages sheet puts the new pages.
enum class AddPagesPlace : int {
    EndOfDocument = 0,
    BeginningOfDocument = 1,
    AfterCurrentPage = 2,  // right after the page the preview shows
    BeforeCurrentPage = 3, // right before it
};

// What the sheet shows when it opens (its count field starts at 1, "end of document" on).
struct AddPagesSheetSetup
{
    // The two places relative to the shown page can be chosen (fewer than two pages selected).
    bool currentPagePlacesEnabled = true;
    // The hint on the pages the overflowing pictures need; empty hides the hint.
    QString hint;
};

// The user's answer: the integer value of the count field and the chosen place.
struct AddPagesChoice
{
    qint64 count = 1;
    AddPagesPlace place = AddPagesPlace::EndOfDocument;
};

// The add-pages sheet on the main window. The composition root hands the dialog to the
// output controller; tests hand in a fake. Main thread only.
class AddPagesSheet
{
public:
    virtual ~AddPagesSheet() = default;
    // Runs the sheet modally; nothing when it was cancelled.
    virtual std::optional<AddPagesChoice> run(const AddPagesSheetSetup &setup) = 0;

protected:
    AddPagesSheet() = default;
    AddPagesSheet(const AddPagesSheet &) = delete;
    AddPagesSheet &operator=(const AddPagesSheet &) = delete;
};

} // namespace vellora::model
