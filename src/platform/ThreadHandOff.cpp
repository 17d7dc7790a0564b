#include "platform/ThreadHandOff.h"

#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace vellora::platform {

namespace {

// The work handed to one thread, in the order it was handed over. Qt's queue only
// carries the wake-up (a call without arguments, which allocates nothing of ours);
// the work itself passes through a standard mutex, whose order every tool can see.
class Mailbox : public QObject
{
    Q_OBJECT

public:
    struct Job
    {
        QPointer<QObject> context;
        std::function<void()> work;
    };

    void post(QObject *context, std::function<void()> work)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(Job{context, std::move(work)});
        }
        QMetaObject::invokeMethod(this, "deliver", Qt::QueuedConnection);
    }

    // The mailbox of the thread `context` lives in, made on first use.
    static Mailbox *of(QObject *context)
    {
        static std::mutex mutex;
        static std::map<QThread *, Mailbox *> boxes; // one per receiving thread, kept for good
        QThread *thread = context->thread();
        std::lock_guard lock(mutex);
        Mailbox *&box = boxes[thread];
        if (!box) {
            box = new Mailbox;
            box->moveToThread(thread);
        }
        return box;
    }

private:
    Q_INVOKABLE void deliver()
    {
        for (;;) {
            Job job;
            {
                std::lock_guard lock(m_mutex);
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            if (job.context)
                job.work();
        }
    }

    std::mutex m_mutex;
    std::deque<Job> m_jobs;
};

} // namespace

void postToThread(QObject *context, std::function<void()> work)
{
    Mailbox::of(context)->post(context, std::move(work));
}

void runOnThreadAndWait(QObject *context, const std::function<void()> &work)
{
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    Mailbox::of(context)->post(context, [&] {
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
