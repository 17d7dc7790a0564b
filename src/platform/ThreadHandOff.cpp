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
// carries the wake-up (a call without arguments, which allocates nothing of ours);
// the work itself passes under a standard mutex, whose order every tool can see.
class Mailbox : public QObject
{
    Q_OBJECT

public:
    struct Job
    {
        QPointer<QObject> context;
        std::function<void()> work;
    };

    // Queues the work in the mailbox of the thread `context` lives in (made on first use).
    static void post(QObject *context, std::function<void()> work)
    {
        Mailbox *box = nullptr;
        {
            std::lock_guard lock(g_mailboxes);
            QThread *thread = context->thread();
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
        }
        QMetaObject::invokeMethod(box, "deliver", Qt::QueuedConnection);
    }

private:
    Q_INVOKABLE void deliver()
    {
        for (;;) {
            Job job;
            {
                std::lock_guard lock(g_mailboxes);
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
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

void runOnThreadAndWait(QObject *context, const std::function<void()> &work)
{
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    Mailbox::post(context, [&] {
        work();
        std::lock_guard lock(mutex);
        done = true;
        doneChanged.notify_all();
    });
    std::unique_lock lock(mutex);
    doneChanged.wait(lock, [&done] { return done; });
}

} // namespace vellora::platform

#include "ThreadHandOff.moc"
