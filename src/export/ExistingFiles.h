#pragma once

#include "export/ExistingFileQuestion.h"

#include <QSet>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

class QObject;

namespace vellora::exporting {

// Answers of the existing-file question as the export code counts them; Stop answers
// Skip and raises the run's stop flag.
enum DuplicateAnswer : int { DuplicateReplace = 0, DuplicateSkip = 2, DuplicateAddDigit = 3 };

// Candidates tried by Add Digit before the last number is taken untested.
inline constexpr int maximumDuplicateNumber = 100000;

// What the file system says is at a path, without following a link at its end.
struct PathPresence
{
    enum Kind {
        Absent,     // nothing is there: a file can be made
        File,       // a file or a link (dangling or not): it can be replaced
        NotAFile,   // a folder, FIFO, socket or device: taken, and never replaced
        Unreachable // the path cannot be looked at (name too long, no access…)
    };
    Kind kind = Absent;
    QString reason; // why a file cannot be written there (NotAFile, Unreachable)
};
PathPresence presenceAt(const QString &path);

// True unless the path is known to be free: anything at it, even a dangling link, or
// a path that cannot be looked at.
bool somethingExistsAt(const QString &path);

// Asks what to do with an existing file of that name.
using DuplicateQuestion = std::function<DuplicateFileChoice(const QString &fileName)>;

// Carries the existing-file question from the export thread to the main thread and the
// answer back; the export thread waits meanwhile. The run that owns it closes it before
// joining its thread: a question waiting then, or asked later, is answered Stop at once,
// without the main thread's event loop.
class DuplicateQuestionRelay
{
public:
    // `mainThreadObject` lives on the thread that asks; a question still queued when it
    // is destroyed is dropped.
    explicit DuplicateQuestionRelay(QObject *mainThreadObject);
    ~DuplicateQuestionRelay();
    DuplicateQuestionRelay(const DuplicateQuestionRelay &) = delete;
    DuplicateQuestionRelay &operator=(const DuplicateQuestionRelay &) = delete;

    // Any thread: on the main thread the question is asked at once.
    DuplicateFileChoice ask(ExistingFileQuestion &question, const QString &fileName);
    // Main thread.
    void close();

private:
    struct State;
    QObject *m_mainThreadObject;
    std::shared_ptr<State> m_state;
};

// The answer as the export code counts it; Stop sets `stopped` and counts as Skip.
DuplicateAnswer duplicateAnswer(DuplicateFileChoice choice, std::atomic<bool> &stopped);

// The export paths of one run: decides where each file goes when its path is taken,
// and writes the decision into the file's history row, which the caller holds.
//
// A path is taken when something exists there or an earlier file of the same run
// chose it, so one page never silently writes over another page of the run. Made
// for the export thread; one object per run.
class ExistingFiles
{
public:
    ExistingFiles(std::atomic<bool> &exportStopped, bool warnBeforeReplacingFiles, DuplicateQuestion ask);

    // The path to write the file composed as `path` to, or "" when nothing is to be
    // written (Skip, Stop: the caller tests the stop flag first; a path that cannot
    // take a file: `cannotWrite` receives the reason; else "" means Skip).
    // - free: the path itself;
    // - taken, with the warning preference: the user's answer (filePathAfterDuplication);
    // - an existing file from before the run, without the warning: the path itself,
    //   marked as overwriting;
    // - chosen earlier in this run, without the warning: the first free numbered name;
    // - a folder or special file there (kept, whatever the answer), or a path that
    //   cannot be looked at: "" with the reason.
    // The path handed back counts as taken from then on. Nothing is removed here: the
    // file writers replace a file only once its successor is complete.
    QString exportFilePath(const QString &path, QVariantMap &row, QString *cannotWrite = nullptr);

    // Asks about the existing file at `path` and acts on the answer: Replace gives the
    // path (the row is marked as overwriting; nothing is deleted here), Add Digit the
    // first free numbered path (set as the row's path), Skip and Stop "" (row code 14).
    QString filePathAfterDuplication(const QString &path, QVariantMap &row);

    // The first of path, then N1.E, N2.E … (N the name without extension E) that is
    // not taken; the number 100000 is taken without a test, and so is a candidate that
    // cannot be looked at (the names after it are longer still).
    QString firstFreeNumberedPath(const QString &path) const;

    bool isTaken(const QString &path) const;
    void claim(const QString &path) { m_claimed.insert(path); }

private:
    std::atomic<bool> &m_exportStopped;
    bool m_warnBeforeReplacing;
    DuplicateQuestion m_ask;
    QSet<QString> m_claimed;
};

} // namespace vellora::exporting
