#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>

namespace kxtest
{
// Pumps the message loop in short slices until the condition holds or the deadline passes.
// Short slices matter: stopDispatchLoop() is sticky, so one long dispatch could return at once.
inline bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

// Pumps for a fixed time, for checks that something does not happen.
inline void pumpFor(int milliseconds)
{
    pumpUntil([] { return false; }, milliseconds);
}
} // namespace kxtest
