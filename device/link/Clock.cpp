#include "device/link/Clock.h"

#include <chrono>
#include <thread>

namespace kx
{
namespace
{
class SteadyClock : public Clock
{
public:
    int64_t nowMs() override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void sleep(int milliseconds) override
    {
        if (milliseconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                 int milliseconds) override
    {
        return milliseconds > 0 && condition.wait_for(lock, std::chrono::milliseconds(milliseconds)) ==
                                       std::cv_status::no_timeout;
    }
};

std::mutex installMutex;

std::shared_ptr<Clock>& installed()
{
    static std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>();
    return clock;
}
} // namespace

std::shared_ptr<Clock> Clock::get()
{
    std::lock_guard<std::mutex> lock(installMutex);
    return installed();
}

std::shared_ptr<Clock> Clock::exchange(std::shared_ptr<Clock> clock)
{
    if (clock == nullptr)
        clock = std::make_shared<SteadyClock>();
    std::lock_guard<std::mutex> lock(installMutex);
    std::swap(installed(), clock);
    return clock;
}

ScopedClock::ScopedClock(std::shared_ptr<Clock> clock) : previous(Clock::exchange(std::move(clock))) {}

ScopedClock::~ScopedClock()
{
    Clock::exchange(std::move(previous));
}

int64_t nowMs()
{
    return Clock::get()->nowMs();
}

void sleepFor(int milliseconds)
{
    Clock::get()->sleep(milliseconds);
}
} // namespace kx
