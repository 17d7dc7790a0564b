#pragma once

#include "export/ExistingFileQuestion.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QThread>
#include <functional>

namespace vellora::testing {

// Answers the existing-file question from a script (Skip once it runs out) and
// records each file name asked about and the thread that asked; `onAsk` (when set)
// runs first, as while the alert is shown.
class FakeExistingFileQuestion final : public exporting::ExistingFileQuestion
{
public:
    QQueue<exporting::DuplicateFileChoice> answers;
    QList<QString> askedNames;
    QList<QThread *> askedOnThreads;
    std::function<void()> onAsk;

    exporting::DuplicateFileChoice askWhatToDoWithDuplicateFile(const QString &fileName) override
    {
        askedNames.append(fileName);
        askedOnThreads.append(QThread::currentThread());
        if (onAsk)
            onAsk();
        return answers.isEmpty() ? exporting::DuplicateFileChoice::Skip : answers.dequeue();
    }
};

} // namespace vellora::testing
