#pragma once

#include "export/ExistingFileQuestion.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QThread>

namespace vellora::testing {

// Answers the existing-file question from a script (Skip once it runs out) and
// records each file name asked about and the thread that asked. Construct one to
// install it; it uninstalls itself when destroyed.
class FakeExistingFileQuestion final : public exporting::ExistingFileQuestion
{
public:
    QQueue<exporting::DuplicateFileChoice> answers;
    QList<QString> askedNames;
    QList<QThread *> askedOnThreads;

    exporting::DuplicateFileChoice askWhatToDoWithDuplicateFile(const QString &fileName) override
    {
        askedNames.append(fileName);
        askedOnThreads.append(QThread::currentThread());
        return answers.isEmpty() ? exporting::DuplicateFileChoice::Skip : answers.dequeue();
    }
};

} // namespace vellora::testing
