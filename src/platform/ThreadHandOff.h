#pragma once

#include <QObject>
#include <QThreadPool>
#include <functional>

// Handing work from one thread to another through Qt's event queues and thread pools.
//
// Qt's queues synchronise inside the Qt libraries, which a ThreadSanitizer build does
// not instrument: without a word from us it sees the receiving thread read what the
// sending thread wrote with nothing in between, and reports races that are none. These
// helpers tell it the order Qt guarantees (everything before the hand-off happens before
// the work; the work happens before what follows its end). In other builds they are the
// plain Qt calls.
namespace vellora::platform {

// Runs `work` on the thread of `context` from its event queue, after everything queued
// there before; dropped when `context` is destroyed first.
void postToThread(QObject *context, std::function<void()> work);

// Runs `work` on the thread of `context` and waits for it to finish. The calling thread
// must not be that thread.
void runOnThreadAndWait(QObject *context, const std::function<void()> &work);

// Starts `work` on the pool; waitForPool() then returns only after it has finished.
void startOnPool(QThreadPool &pool, std::function<void()> work);
// Waits until every piece of work started on the pool has finished, at most `msecs`
// (-1: without limit); false on time-out.
bool waitForPool(QThreadPool &pool, int msecs = -1);

} // namespace vellora::platform
