#include "sim/TestClock.h"

#include <algorithm>
#include <chrono>

namespace kxsim
{
namespace
{
// Far beyond any real delay in a test, loaded machine and sanitizers included.
constexpr auto stallLimit = std::chrono::seconds(30);

std::chrono::steady_clock::time_point stallDeadline()
{
    return std::chrono::steady_clock::now() + stallLimit;
}

const char* nameOf(TestClock::Wait kind)
{
    return kind == TestClock::Wait::sleep ? "sleep" : "wait for an answer";
}
} // namespace

struct TestClock::Waiter
{
    Wait kind;
    // Its place among the waits of its kind, from 1.
    size_t number = 0;
    int milliseconds = 0;
    int64_t end = 0;
    // Set by the move of the clock that reaches its end.
    bool over = false;
    // The waiter's own lock and condition, for waits for an answer.
    std::mutex* userMutex = nullptr;
    std::condition_variable* userCondition = nullptr;
    // Moves of the clock notifying the waiter now; it stays registered until they are done.
    int wakers = 0;
};

TestClock::~TestClock()
{
    stopAutoAdvance();
}

int64_t TestClock::nowMs()
{
    std::lock_guard<std::mutex> lock(mutex);
    return now;
}

void TestClock::registerWait(Waiter& waiter, int milliseconds)
{
    waiter.milliseconds = milliseconds;
    waiter.end = now + milliseconds;
    pending.push_back(&waiter);
    ++registrations;
    changed.notify_all();
}

void TestClock::unregisterWait(Waiter& waiter)
{
    pending.erase(std::remove(pending.begin(), pending.end(), &waiter), pending.end());
    ended[static_cast<size_t>(waiter.kind)].insert(waiter.number);
    changed.notify_all();
}

void TestClock::reportStall(const Waiter& waiter)
{
    ADD_FAILURE() << "a " << nameOf(waiter.kind) << " of " << waiter.milliseconds
                  << " ms on the test clock was never passed";
}

void TestClock::sleep(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    Waiter waiter{Wait::sleep};
    std::function<void(int)> hook;
    {
        std::lock_guard<std::mutex> lock(mutex);
        sleepLog.push_back(milliseconds);
        waiter.number = sleepLog.size();
        hook = onSleep;
    }
    if (hook)
        hook(milliseconds);

    std::unique_lock<std::mutex> lock(mutex);
    registerWait(waiter, milliseconds);
    if (!changed.wait_until(lock, stallDeadline(), [&] { return waiter.over; }))
        reportStall(waiter);
    unregisterWait(waiter);
}

bool TestClock::waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                        int milliseconds)
{
    if (milliseconds <= 0)
        return false;
    Waiter waiter{Wait::answer};
    waiter.userMutex = lock.mutex();
    waiter.userCondition = &condition;
    const auto isOver = [&]
    {
        std::lock_guard<std::mutex> clockLock(mutex);
        return waiter.over;
    };
    {
        std::lock_guard<std::mutex> clockLock(mutex);
        answerLog.push_back(milliseconds);
        waiter.number = answerLog.size();
        registerWait(waiter, milliseconds);
    }

    // The caller's lock is held from the check until the wait releases it, and a move of the clock
    // notifies under that lock: its notification cannot fall in between.
    bool over = isOver();
    if (!over && condition.wait_until(lock, stallDeadline()) == std::cv_status::timeout && !isOver())
    {
        reportStall(waiter);
        over = true;
    }
    over = over || isOver();

    // Unregistered without the caller's lock, which a move of the clock may be waiting for.
    lock.unlock();
    {
        std::unique_lock<std::mutex> clockLock(mutex);
        changed.wait(clockLock, [&] { return waiter.wakers == 0; });
        unregisterWait(waiter);
    }
    lock.lock();
    return !over;
}

void TestClock::advance(int milliseconds)
{
    const std::lock_guard<std::mutex> serial(advanceMutex);
    std::unique_lock<std::mutex> lock(mutex);
    moveTo(lock, now + std::max(0, milliseconds));
}

void TestClock::moveTo(std::unique_lock<std::mutex>& lock, int64_t time)
{
    for (;;)
    {
        int64_t next = time;
        if (!actions.empty())
            next = std::min(next, actions.begin()->first.first);
        for (const Waiter* waiter : pending)
            next = std::min(next, waiter->end);
        stepTo(lock, std::max(now, next));
        if (next >= time)
            return;
    }
}

void TestClock::stepTo(std::unique_lock<std::mutex>& lock, int64_t time)
{
    now = time;
    while (!actions.empty() && actions.begin()->first.first <= now)
    {
        const auto due = actions.begin();
        const std::function<void()> action = std::move(due->second);
        runningAction = due->first.second;
        actions.erase(due);
        lock.unlock();
        action();
        lock.lock();
        runningAction = 0;
        changed.notify_all();
    }

    std::vector<Waiter*> answerWaitsOver;
    for (Waiter* waiter : pending)
    {
        if (waiter->end > now || waiter->over)
            continue;
        waiter->over = true;
        if (waiter->kind == Wait::answer)
        {
            ++waiter->wakers;
            answerWaitsOver.push_back(waiter);
        }
    }
    changed.notify_all();
    lock.unlock();
    for (Waiter* waiter : answerWaitsOver)
    {
        const std::lock_guard<std::mutex> waiterLock(*waiter->userMutex);
        waiter->userCondition->notify_all();
    }
    lock.lock();
    for (Waiter* waiter : answerWaitsOver)
        --waiter->wakers;
    changed.notify_all();

    const bool returned = changed.wait_until(
        lock, stallDeadline(),
        [this] { return std::none_of(pending.begin(), pending.end(), [](Waiter* w) { return w->over; }); });
    if (!returned)
        ADD_FAILURE() << "a wait on the test clock did not return when its time had come";
}

std::vector<int> TestClock::pendingWaits(Wait kind, size_t count)
{
    std::unique_lock<std::mutex> lock(mutex);
    const auto left = [&]
    {
        std::vector<int> times;
        for (const Waiter* waiter : pending)
        {
            if (waiter->kind == kind && !waiter->over)
                times.push_back(static_cast<int>(waiter->end - now));
        }
        return times;
    };
    changed.wait_until(lock, stallDeadline(), [&] { return left().size() >= count; });
    std::vector<int> times = left();
    std::sort(times.begin(), times.end());
    return times;
}

int TestClock::nextWait(Wait kind)
{
    const std::vector<int> left = pendingWaits(kind);
    return left.empty() ? -1 : left.front();
}

int TestClock::leftOfWait(Wait kind, size_t number)
{
    std::unique_lock<std::mutex> lock(mutex);
    const auto find = [&]
    {
        const auto found = std::find_if(pending.begin(), pending.end(),
                                        [&](Waiter* w) { return w->kind == kind && w->number == number; });
        return found == pending.end() ? nullptr : *found;
    };
    // A sleep is logged before its hook runs and registered after it.
    changed.wait_until(lock, stallDeadline(),
                       [&]
                       { return find() != nullptr || ended[static_cast<size_t>(kind)].count(number) > 0; });
    const Waiter* waiter = find();
    return waiter == nullptr || waiter->over ? -1 : static_cast<int>(waiter->end - now);
}

::testing::AssertionResult TestClock::passWait(Wait kind, int milliseconds)
{
    // A wait of another length still ends here, so that the test fails at once instead of stalling.
    const int left = nextWait(kind);
    if (left != milliseconds)
    {
        advance(left);
        return ::testing::AssertionFailure()
               << "the next " << nameOf(kind) << " had " << left << " ms left, not " << milliseconds;
    }
    advance(milliseconds - 1);
    const int stillLeft = nextWait(kind);
    advance(std::max(1, stillLeft));
    if (stillLeft != 1)
        return ::testing::AssertionFailure()
               << "1 ms before its end, the next " << nameOf(kind) << " had " << stillLeft << " ms left";
    return ::testing::AssertionSuccess();
}

bool TestClock::nextAutomaticStep(int64_t& time) const
{
    bool found = false;
    for (const Waiter* waiter : pending)
    {
        if (waiter->over)
            continue;
        if (waiter->kind == Wait::answer && automaticWaits == Auto::sleeps)
            return false;
        if (!found || waiter->end < time)
            time = waiter->end;
        found = true;
    }
    // An action on the way comes first; without a waiting thread the time stands still.
    if (found && !actions.empty())
        time = std::min(time, actions.begin()->first.first);
    return found;
}

void TestClock::autoAdvance(Auto which, std::function<void()> settleFunction)
{
    stopAutoAdvance();
    std::lock_guard<std::mutex> lock(mutex);
    settle = std::move(settleFunction);
    automaticWaits = which;
    automatic = true;
    automaticSteps = std::thread([this] { autoAdvanceLoop(); });
}

void TestClock::stopAutoAdvance()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        automatic = false;
        changed.notify_all();
    }
    if (automaticSteps.joinable())
        automaticSteps.join();
}

void TestClock::autoAdvanceLoop()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (automatic)
    {
        int64_t time = 0;
        if (!nextAutomaticStep(time))
        {
            changed.wait(lock);
            continue;
        }
        const std::function<void()> settleNow = settle;
        const uint64_t registeredBefore = registrations;
        lock.unlock();
        if (settleNow)
            settleNow();
        const std::lock_guard<std::mutex> serial(advanceMutex);
        lock.lock();
        // A wait that began meanwhile may await what was sent after the settling began: settled again
        // first. Checked again too: a wait may have ended by an advance.
        if (registrations != registeredBefore)
            continue;
        if (automatic && nextAutomaticStep(time))
            stepTo(lock, std::max(now, time));
    }
}

void TestClock::setOnSleep(std::function<void(int)> hook)
{
    std::lock_guard<std::mutex> lock(mutex);
    onSleep = std::move(hook);
}

std::vector<int> TestClock::waits(Wait kind) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return kind == Wait::sleep ? sleepLog : answerLog;
}

int TestClock::sleepsOf(int milliseconds) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(std::count(sleepLog.begin(), sleepLog.end(), milliseconds));
}

int TestClock::schedule(int64_t atMs, std::function<void()> action)
{
    std::lock_guard<std::mutex> lock(mutex);
    const int id = nextActionId++;
    actions[{atMs, id}] = std::move(action);
    changed.notify_all();
    return id;
}

void TestClock::cancel(int id)
{
    std::unique_lock<std::mutex> lock(mutex);
    for (auto it = actions.begin(); it != actions.end(); ++it)
    {
        if (it->first.second == id)
        {
            actions.erase(it);
            break;
        }
    }
    changed.wait(lock, [&] { return runningAction != id; });
}
} // namespace kxsim
