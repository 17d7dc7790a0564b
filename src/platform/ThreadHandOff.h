#pragma once

#include <QObject>
#include <functional>

// Handing work from one thread to another thread's event loop.
//
// Qt synchronises its queues inside its own libraries, which a ThreadSanitizer build
// does not instrument: the sanitizer would see the receiving thread read what the
// sending thread wrote with nothing in between. So the work passes through a standard
// mutex, and Qt's queue only carries the wake-up. Work handed to one thread runs in the
// order it was handed over, whoever hands it.
namespace vellora::platform {

// Runs `work` on the thread of `context` from its event queue, after everything queued
// there before; dropped when `context` is destroyed first. A null context, or one that
// belongs to no thread, drops it at once.
void postToThread(QObject *context, std::function<void()> work);

// Runs `work` on the thread of `context` (after the work handed over before) and waits
// for it to finish; false, without waiting, when there is no thread to run it on (as
// postToThread). The calling thread must not be that thread, and `context` must
// outlive the call.
bool runOnThreadAndWait(QObject *context, const std::function<void()> &work);

} // namespace vellora::platform
