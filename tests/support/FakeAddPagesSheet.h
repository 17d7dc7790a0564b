#pragma once

#include "model/AddPagesSheet.h"

#include <optional>

namespace vellora::testing {

// Stands in for the add-pages sheet: keeps what it was shown and answers with the
// scripted choice (cancelled when there is none). The model fixtures hand one to the
// output controller.
class FakeAddPagesSheet final : public model::AddPagesSheet
{
public:
    std::optional<model::AddPagesChoice> answer;
    std::optional<model::AddPagesSheetSetup> shown;

    std::optional<model::AddPagesChoice> run(const model::AddPagesSheetSetup &setup) override
    {
        shown = setup;
        return answer;
    }
};

} // namespace vellora::testing
