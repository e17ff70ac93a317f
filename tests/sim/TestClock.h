#pragma once

#include "device/link/Clock.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace kxsim
{
// The clock of the tests: its time moves only when a test advances it, or by itself to the end of
// the next wait when the test asks for that. A test sees which waits are pending and how much time
// each has left, so every wait is checked by its value and none is spent in wall time:
//
//     auto result = std::async(std::launch::async, [&] { return session.run(&device); });
//     EXPECT_EQ(clock->nextWait(TestClock::Wait::answer), 3000);
//     clock->advance(2999);
//     EXPECT_EQ(clock->nextWait(TestClock::Wait::answer), 1); // the same wait, still on
//     clock->advance(1);                                      // over: the session fails
//
// (passWait does those steps in one.) An answer wakes its waiter at once, as on the real clock.
// Simulated parts schedule what they do later (a late answer, a vendor event) on the clock. A wait
// left pending for 30 s of real time fails the test and ends, so a missing advance never hangs.
class TestClock : public kx::Clock
{
public:
    // Sleeps pass time; waits for an answer (on a reply queue) end early when the answer comes.
    enum class Wait
    {
        sleep,
        answer,
    };

    TestClock() = default;
    ~TestClock() override;

    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    int64_t nowMs() override;
    void sleep(int milliseconds) override;
    bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                 int milliseconds) override;

    // Moves the time on, through every scheduled action and end of a wait on the way, in order: at
    // each, the actions due run, then the waits that are over end, and the clock goes on once they
    // have returned to their callers.
    void advance(int milliseconds);

    // Waits (in real time, far beyond any test's need) until count waits of this kind are pending and
    // returns the time each has left, soonest first; fewer when they never came.
    std::vector<int> pendingWaits(Wait kind, size_t count = 1);
    // The time left of the soonest pending wait of this kind; -1 when none came.
    int nextWait(Wait kind);
    // Waits until the number-th wait of this kind (from 1) has begun; the time it has left, or -1 when
    // it is over or never came.
    int leftOfWait(Wait kind, size_t number);
    // Checks that the soonest pending wait of this kind has milliseconds left and is still on one
    // millisecond before its end, then moves the clock to that end.
    ::testing::AssertionResult passWait(Wait kind, int milliseconds);

    // Which waits pass by themselves once autoAdvance is on.
    enum class Auto
    {
        // Whenever some thread sleeps and no thread waits for an answer, the time jumps to the next
        // end of a sleep (or scheduled action). Waits for answers end only by their answer or advance.
        sleeps,
        // Whenever some thread waits, the time jumps to the next end of a wait: for tests whose
        // amplifier leaves a wait unanswered on a thread the test cannot advance from (the message
        // thread). An answer that has arrived is still taken, though the time may then have jumped.
        allWaits,
    };
    // Each jump comes after settle has returned (called on the clock's own thread): it lets the
    // simulated parts finish what was sent to them, so that their answers arrive before time moves.
    void autoAdvance(Auto which, std::function<void()> settle = {});
    // Back to moving only by advance; returns when no automatic step is running.
    void stopAutoAdvance();

    // Runs on the sleeping thread at the start of every sleep (after it is logged), with its length.
    void setOnSleep(std::function<void(int)> hook);

    // The length of every wait of this kind, in the order they began.
    std::vector<int> waits(Wait kind) const;
    int sleepsOf(int milliseconds) const;

    // Runs action on the advancing thread when the time reaches atMs (actions due at the same time in
    // the order scheduled), before the waits that end then. Returns an id for cancel.
    int schedule(int64_t atMs, std::function<void()> action);
    // Returns once the action can run no more.
    void cancel(int id);

private:
    struct Waiter;

    void registerWait(Waiter& waiter, int milliseconds);
    void unregisterWait(Waiter& waiter);
    void reportStall(const Waiter& waiter);
    void moveTo(std::unique_lock<std::mutex>& lock, int64_t time);
    void stepTo(std::unique_lock<std::mutex>& lock, int64_t time);
    // Under mutex: the next time the automatic steps may move to now.
    bool nextAutomaticStep(int64_t& time) const;
    void autoAdvanceLoop();

    mutable std::mutex mutex;
    // Any change of the time, the pending waits, the actions or the automatic steps.
    std::condition_variable changed;
    // One move of the time at a time, by a test or by the automatic steps.
    std::mutex advanceMutex;
    int64_t now = 100000;
    std::vector<Waiter*> pending;
    // Waits begun so far, of both kinds.
    uint64_t registrations = 0;
    std::vector<int> sleepLog;
    std::vector<int> answerLog;
    // The numbers of the waits that are over, by kind.
    std::set<size_t> ended[2];
    std::function<void(int)> onSleep;
    // By (time, id): the order they run in.
    std::map<std::pair<int64_t, int>, std::function<void()>> actions;
    int nextActionId = 1;
    int runningAction = 0;
    std::function<void()> settle;
    bool automatic = false;
    Auto automaticWaits = Auto::sleeps;
    std::thread automaticSteps;
};

// Installs a fresh TestClock for its lifetime.
class ScopedTestClock
{
public:
    ScopedTestClock() : clock(std::make_shared<TestClock>()), installed(clock) {}
    ~ScopedTestClock() { clock->stopAutoAdvance(); }

    ScopedTestClock(const ScopedTestClock&) = delete;
    ScopedTestClock& operator=(const ScopedTestClock&) = delete;

    TestClock& operator*() const { return *clock; }
    TestClock* operator->() const { return clock.get(); }
    const std::shared_ptr<TestClock>& get() const { return clock; }

private:
    std::shared_ptr<TestClock> clock;
    kx::ScopedClock installed;
};
} // namespace kxsim
