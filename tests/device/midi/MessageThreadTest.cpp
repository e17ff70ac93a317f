#include "device/midi/MessageThread.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <thread>
#include <vector>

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

// Once the application has asked to quit, JUCE refuses to post, and the caller returns false and
// lets its call go. The message thread, waiting for that worker, may have picked the call up just
// before: it must not run a call that its caller has already given up.
TEST(MessageThreadTest, aCallRefusedDuringQuitNeverRunsLater)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            juce::MessageManager::getInstance()->stopDispatchLoop();
            constexpr int attempts = 100000;
            // Kept alive to the end, so that a call run too late is counted instead of crashing.
            std::deque<std::function<void()>> calls;
            std::vector<std::atomic<bool>> ran(attempts);
            for (int i = 0; i < attempts; ++i)
                calls.emplace_back([&ran, i] { ran[static_cast<size_t>(i)] = true; });
            std::vector<char> accepted(attempts, 0);
            auto worker = std::async(std::launch::async,
                                     [&]
                                     {
                                         for (int i = 0; i < attempts; ++i)
                                             accepted[static_cast<size_t>(i)] =
                                                 kx::runOnMessageThread(calls[static_cast<size_t>(i)]);
                                     });
            kx::waitServicingMessageThreadCalls([&] { return isReady(worker); });
            int refusedButRun = 0;
            for (size_t i = 0; i < ran.size(); ++i)
                refusedButRun += !accepted[i] && ran[i] ? 1 : 0;
            std::_Exit(refusedButRun == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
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
