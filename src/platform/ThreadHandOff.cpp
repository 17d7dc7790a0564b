#include "platform/ThreadHandOff.h"

#include <memory>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define VELLORA_HAPPENS_BEFORE(token) __tsan_release(static_cast<void *>(token))
#define VELLORA_HAPPENS_AFTER(token) __tsan_acquire(static_cast<void *>(token))
#else
#define VELLORA_HAPPENS_BEFORE(token) static_cast<void>(token)
#define VELLORA_HAPPENS_AFTER(token) static_cast<void>(token)
#endif

namespace vellora::platform {

void postToThread(QObject *context, std::function<void()> work)
{
    auto job = std::make_shared<std::function<void()>>(std::move(work));
    VELLORA_HAPPENS_BEFORE(job.get());
    QMetaObject::invokeMethod(
        context,
        [job] {
            VELLORA_HAPPENS_AFTER(job.get());
            (*job)();
        },
        Qt::QueuedConnection);
}

void runOnThreadAndWait(QObject *context, const std::function<void()> &work)
{
    int token = 0;
    VELLORA_HAPPENS_BEFORE(&token);
    QMetaObject::invokeMethod(
        context,
        [&work, &token] {
            VELLORA_HAPPENS_AFTER(&token);
            work();
            VELLORA_HAPPENS_BEFORE(&token);
        },
        Qt::BlockingQueuedConnection);
    VELLORA_HAPPENS_AFTER(&token);
}

void startOnPool(QThreadPool &pool, std::function<void()> work)
{
    auto job = std::make_shared<std::function<void()>>(std::move(work));
    VELLORA_HAPPENS_BEFORE(job.get());
    pool.start([job, &pool] {
        VELLORA_HAPPENS_AFTER(job.get());
        (*job)();
        VELLORA_HAPPENS_BEFORE(&pool);
    });
}

bool waitForPool(QThreadPool &pool, int msecs)
{
    const bool done = pool.waitForDone(msecs);
    VELLORA_HAPPENS_AFTER(&pool);
    return done;
}

} // namespace vellora::platform
