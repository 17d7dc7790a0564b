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
            static std::map<QThread *, Mailbox *> boxes; // one per receiving thread, kept for good
            std::lock_guard lock(g_mailboxes);
            Mailbox *&slot = boxes[context->thread()];
            if (!slot) {
                slot = new Mailbox;
                slot->moveToThread(context->thread());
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
