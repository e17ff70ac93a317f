#include "device/MessageThread.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace
{
bool isReady(std::future<void>& future)
{
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

TEST(MessageThreadTest, aCallFromAnotherThreadRunsOnTheMessageThreadThroughTheLoop)
{
    std::atomic<bool> ranOnMessageThread{false};
    auto worker = std::async(
        std::launch::async,
        [&]
        {
            EXPECT_TRUE(kx::runOnMessageThread(
                [&] { ranOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); }));
        });
    ASSERT_TRUE(kxtest::pumpUntil([&] { return isReady(worker); }));
    EXPECT_TRUE(ranOnMessageThread);
}

TEST(MessageThreadTest, theMessageThreadWaitingForAWorkerRunsTheWorkersCallsInsteadOfDeadlocking)
{
    std::atomic<int> calls{0};
    auto worker = std::async(std::launch::async,
                             [&]
                             {
                                 for (int i = 0; i < 3; ++i)
                                     kx::runOnMessageThread([&] { ++calls; });
                             });
    // No pumping: only the wait itself can run the calls.
    kx::waitServicingMessageThreadCalls([&] { return isReady(worker); });
    EXPECT_EQ(calls, 3);
    // The messages posted for calls already run must not run them again.
    kxtest::pumpFor(20);
    EXPECT_EQ(calls, 3);
}

TEST(MessageThreadTest, onTheMessageThreadACallRunsAtOnce)
{
    int calls = 0;
    EXPECT_TRUE(kx::runOnMessageThread([&] { ++calls; }));
    EXPECT_EQ(calls, 1);
}

TEST(MessageThreadTest, offTheMessageThreadTheWaitOnlyWaits)
{
    std::atomic<bool> done{false};
    auto waiter = std::async(std::launch::async,
                             [&] { kx::waitServicingMessageThreadCalls([&] { return done.load(); }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(isReady(waiter));
    done = true;
    waiter.wait();
}
} // namespace
