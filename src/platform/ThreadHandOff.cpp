#include "platform/ThreadHandOff.h"

#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace vellora::platform {

namespace {

// Guards every mailbox and the list of them. One lock for all: a mailbox made by a
// sending thread is first reached by its receiver under the same lock, so the receiver
// sees it whole.
std::mutex g_mailboxes;

// The work handed to one thread, in the order it was handed over. Qt's queue only
// carries the wake-up; the work itself passes under a standard mutex, whose order every
// tool can see. The wake-up is posted under that mutex too, and the first thing it does
// on the receiving thread is take the mutex, before it touches the mailbox and before
// Qt frees the wake-up's event: so what the sending thread made (the mailbox, the
// event) is seen to be made before the receiving thread reads or frees it.
class Mailbox : public QObject
{
public:
    struct Job
    {
        QPointer<QObject> context;
        std::function<void()> work;
    };

    // Queues the work in the mailbox of the thread `context` lives in (made on first use);
    // false when there is no such thread.
    static bool post(QObject *context, std::function<void()> work)
    {
        if (!context)
            return false;
        Mailbox *box = nullptr;
        {
            std::lock_guard lock(g_mailboxes);
            QThread *thread = context->thread();
            if (!thread)
                return false;
            Mailbox *&slot = boxes()[thread];
            if (!slot) {
                slot = new Mailbox;
                slot->moveToThread(thread);
                // A later thread may be made at the same address: it must not inherit a
                // mailbox whose thread is gone, whose work would never run.
                QObject::connect(thread, &QObject::destroyed, [thread] {
                    std::lock_guard forget(g_mailboxes);
                    const auto found = boxes().find(thread);
                    if (found != boxes().end()) {
                        delete found->second;
                        boxes().erase(found);
                    }
                });
            }
            box = slot;
            box->m_jobs.push_back(Job{context, std::move(work)});
            // A functor that holds nothing, not a named method or a capture: either would
            // be read on the receiving thread before deliverHere() takes the mutex.
            QMetaObject::invokeMethod(
                box, [] { deliverHere(); }, Qt::QueuedConnection);
        }
        return true;
    }

private:
    // Runs the work queued for the calling thread. Always takes the lock first, even when
    // an earlier call emptied the mailbox.
    static void deliverHere()
    {
        for (;;) {
            Job job;
            {
                std::lock_guard lock(g_mailboxes);
                const auto found = boxes().find(QThread::currentThread());
                if (found == boxes().end() || found->second->m_jobs.empty())
                    return;
                std::deque<Job> &jobs = found->second->m_jobs;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            if (job.context)
                job.work();
        }
    }

    // One per receiving thread while that thread lives. Guarded by g_mailboxes.
    static std::map<QThread *, Mailbox *> &boxes()
    {
        // Never destroyed: a thread object may still go after the program's statics have.
        static auto *all = new std::map<QThread *, Mailbox *>;
        return *all;
    }

    std::deque<Job> m_jobs;
};

} // namespace

void postToThread(QObject *context, std::function<void()> work)
{
    Mailbox::post(context, std::move(work));
}

bool runOnThreadAndWait(QObject *context, const std::function<void()> &work)
{
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    const bool posted = Mailbox::post(context, [&] {
        work();
        std::lock_guard lock(mutex);
        done = true;
        doneChanged.notify_all();
    });
    if (!posted)
        return false;
    std::unique_lock lock(mutex);
    doneChanged.wait(lock, [&done] { return done; });
    return true;
}

} // namespace vellora::platform
