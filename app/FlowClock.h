#pragma once

#include <cstdint>
#include <memory>

// The time readings and pauses of the updater's flows and console tasks, behind one seam so that
// tests can run the long waits (5-s reopen pauses, the 68-s wait for the amplifier, the installer
// wait) on a virtual clock. The product uses JUCE's millisecond counters and real sleeps.
class FlowClock
{
public:
    virtual ~FlowClock() = default;

    // JUCE's millisecond counter and its cheap approximation.
    virtual uint32_t getMillisecondCounter() = 0;
    virtual uint32_t getApproximateMillisecondCounter() = 0;
    virtual void sleep(int milliseconds) = 0;

    // The installed clock, or the real one. Callers keep the returned pointer for the whole wait, so
    // a clock replaced meanwhile stays alive until they are done with it.
    static std::shared_ptr<FlowClock> get();
    // Null goes back to the real clock.
    static void install(std::shared_ptr<FlowClock> clock);
};

// Shorthands for one call on the current clock.
void flowSleep(int milliseconds);
uint32_t flowMillisecondCounter();
uint32_t flowApproximateMillisecondCounter();
