#pragma once

#include "model/AddPagesSheet.h"

#include <optional>

namespace vellora::testing {

// Stands in for the add-pages sheet: keeps what it was shown and answers with the
// scripted choice (cancelled when there is none). Construct one in a test to install it;
// it uninstalls itself when destroyed.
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
