#pragma once

namespace vellora::model {

class AddPagesSheet;
class DocumentDialogs;
class UserInteraction;

// The model's requests that need a person, as the composition root hands them out.
struct ModelPorts
{
    UserInteraction *userInteraction = nullptr;
    DocumentDialogs *documentDialogs = nullptr;
    AddPagesSheet *addPagesSheet = nullptr;
};

} // namespace vellora::model
