#pragma once

#include <QString>

namespace vellora::exporting {

// The buttons of the question asked when an export file already exists, in their order.
enum class DuplicateFileChoice { Replace, Skip, AddDigit, Stop };

// Asks the user what to do with a file that already exists in the export folder.
// The composition root hands the widget implementation to the export run; tests hand
// in a scripted fake.
//
// Thread contract: called on the main thread only, and may run a modal loop. The
// export thread reaches it through a DuplicateQuestionRelay, which blocks that thread
// until the answer comes back (or the run is closed).
class ExistingFileQuestion
{
public:
    virtual ~ExistingFileQuestion() = default;

    // Brings the application to the front, beeps and shows a critical alert with the
    // message of duplicateFileMessage and the buttons "Replace", "Skip", "Add Digit",
    // "Stop". Any ending other than the first three buttons answers Stop.
    virtual DuplicateFileChoice askWhatToDoWithDuplicateFile(const QString &fileName) = 0;

    // The alert's message for the file name.
    static QString duplicateFileMessage(const QString &fileName);

protected:
    ExistingFileQuestion() = default;
    ExistingFileQuestion(const ExistingFileQuestion &) = delete;
    ExistingFileQuestion &operator=(const ExistingFileQuestion &) = delete;
};

} // namespace vellora::exporting
