#include "platform/ThreadHandOff.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace vellora::platform;

namespace {

// Runs the work on a new thread with an event loop, handed over from here; true when it ran.
bool ranOnAFreshThread()
{
    auto thread = std::make_unique<QThread>();
    thread->start();
    QObject receiver;
    receiver.moveToThread(thread.get());
    std::atomic<bool> ran{false};
    runOnThreadAndWait(&receiver, [&] { ran = QThread::currentThread() == thread.get(); });
    // Not reached when the work never ran: runOnThreadAndWait would still be waiting.
    thread->quit();
    thread->wait();
    return ran; // the receiver goes after its thread has ended
}

} // namespace

TEST(ThreadHandOff, WorkReachesThreadsThatComeAndGo)
{
    // Each thread object is gone before the next is made, often at the same address.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(ranOnAFreshThread()) << "thread " << i;
}

TEST(ThreadHandOff, WorkRunsInTheOrderItWasHandedOver)
{
    QObject receiver; // on this thread
    std::vector<int> order;
    std::thread sender([&] {
        for (int i = 0; i < 100; ++i)
            postToThread(&receiver, [&order, i] { order.push_back(i); });
    });
    sender.join();
    QCoreApplication::processEvents();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[size_t(i)], i);
}

TEST(ThreadHandOff, WorkForAContextThatIsMissingOrGoneIsDropped)
{
    std::atomic<int> ran{0};
    const auto work = [&ran] { ++ran; };

    // None at all, as QCoreApplication::instance() is once the application has ended.
    postToThread(nullptr, work);
    EXPECT_FALSE(runOnThreadAndWait(nullptr, work));

    // One that belongs to no thread.
    QObject threadless;
    threadless.moveToThread(nullptr);
    postToThread(&threadless, work);
    EXPECT_FALSE(runOnThreadAndWait(&threadless, work));

    // One destroyed after the work was handed over, before it ran.
    auto *goner = new QObject;
    std::thread sender([&] { postToThread(goner, work); });
    sender.join();
    delete goner;

    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 0);
}
