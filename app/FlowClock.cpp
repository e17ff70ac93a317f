#include "app/FlowClock.h"

#include <juce_core/juce_core.h>

#include <mutex>

namespace
{
class RealClock : public FlowClock
{
public:
    uint32_t getMillisecondCounter() override { return juce::Time::getMillisecondCounter(); }
    uint32_t getApproximateMillisecondCounter() override
    {
        return juce::Time::getApproximateMillisecondCounter();
    }
    void sleep(int milliseconds) override
    {
        if (milliseconds > 0)
            juce::Thread::sleep(milliseconds);
    }
};

std::mutex clockMutex;

std::shared_ptr<FlowClock>& installedClock()
{
    static std::shared_ptr<FlowClock> clock = std::make_shared<RealClock>();
    return clock;
}
} // namespace

std::shared_ptr<FlowClock> FlowClock::get()
{
    std::lock_guard<std::mutex> lock(clockMutex);
    return installedClock();
}

void FlowClock::install(std::shared_ptr<FlowClock> clock)
{
    std::lock_guard<std::mutex> lock(clockMutex);
    installedClock() = clock != nullptr ? std::move(clock) : std::make_shared<RealClock>();
}

void flowSleep(int milliseconds)
{
    FlowClock::get()->sleep(milliseconds);
}

uint32_t flowMillisecondCounter()
{
    return FlowClock::get()->getMillisecondCounter();
}

uint32_t flowApproximateMillisecondCounter()
{
    return FlowClock::get()->getApproximateMillisecondCounter();
}
