#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace kx
{
// The time behind every wait of the device link, the flows and the vendor library: the waits for
// answers, the bootloader's bounds, the discovery probe, the pauses of the flows and the vendor
// library's waits. The product runs on the steady clock; a test installs a clock it moves itself
// (ScopedClock), so that each wait can be checked by its value without spending it.
class Clock
{
public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary start; never goes back.
    virtual int64_t nowMs() = 0;
    // Returns at once for 0 or less.
    virtual void sleep(int milliseconds) = 0;
    // One wait on condition, lock held, for a notification or until milliseconds have passed (0 or
    // less: passed at once). False when the time passed. May return early: the caller checks what it
    // waits for again.
    virtual bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                         int milliseconds) = 0;

    // The installed clock, the real one unless a ScopedClock lives. A caller keeps the pointer for
    // the whole of a wait, so a clock replaced meanwhile stays alive until it is done.
    static std::shared_ptr<Clock> get();

private:
    friend class ScopedClock;
    static std::shared_ptr<Clock> exchange(std::shared_ptr<Clock> clock);
};

// Installs a clock for its lifetime (null: the real one), then puts the previous one back.
class ScopedClock
{
public:
    explicit ScopedClock(std::shared_ptr<Clock> clock);
    ~ScopedClock();

    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::shared_ptr<Clock> previous;
};

// One call on the installed clock.
int64_t nowMs();
void sleepFor(int milliseconds);
} // namespace kx
