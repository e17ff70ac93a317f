#include "app/states/StateTicket.h"

#include "app/states/StateHost.h"
#include "device/link/ThreadRules.h"

#include <juce_events/juce_events.h>

#include <utility>

StateTicket::StateTicket(StateHost* mainComponentToUse, uint64_t serial)
    : mainComponent(mainComponentToUse), stateSerial(serial)
{
}

bool StateTicket::isCurrent() const
{
    KX_ASSERT_MESSAGE_THREAD;
    StateHost* host = mainComponent.get();
    return host != nullptr && host->isCurrentStateSerial(stateSerial);
}

StateHost* StateTicket::getMainComponent() const
{
    KX_ASSERT_MESSAGE_THREAD;
    return mainComponent.get();
}

std::function<void()> StateTicket::whileCurrent(std::function<void()> fn) const
{
    return [ticket = *this, fn = std::move(fn)]
    {
        if (ticket.isCurrent())
            fn();
    };
}

bool StateTicket::callAsync(std::function<void()> fn) const
{
    return juce::MessageManager::callAsync(whileCurrent(std::move(fn)));
}
