#pragma once

namespace vellora::model {
class UserInteraction;
}

namespace vellora::exporting {

class ExistingFileQuestion;
class FileOpener;

// What the export run asks of a person or of the desktop, as the composition root hands
// it out. A run that needs a port it was not handed stops the program with its name.
struct ExportPorts
{
    model::UserInteraction *userInteraction = nullptr;
    ExistingFileQuestion *existingFileQuestion = nullptr;
    FileOpener *fileOpener = nullptr;
};

} // namespace vellora::exporting
