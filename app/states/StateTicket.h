#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

class StateHost;

// Names one entered state of one main component. A worker carries it so that what it hands back to
// the message thread runs only while that state is still current: after the state was replaced, or
// the window closed, the result is dropped instead of reaching a deleted state or component.
// Take it on the message thread (StateHost::currentStateTicket); copy and use it anywhere.
class StateTicket
{
public:
    StateTicket() = default;
    StateTicket(StateHost* mainComponent, uint64_t stateSerial);

    // Message thread only.
    bool isCurrent() const;
    StateHost* getMainComponent() const;

    // Runs fn later on the message thread if the state is still current then. Any thread; false when
    // the framework refused the call (the application is quitting).
    bool callAsync(std::function<void()> fn) const;

    // fn wrapped to run only while the state is current: for UI tasks that read their state.
    std::function<void()> whileCurrent(std::function<void()> fn) const;

private:
    juce::WeakReference<StateHost> mainComponent;
    uint64_t stateSerial = 0;
};
