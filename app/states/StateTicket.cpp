#include "app/states/StateTicket.h"

#include "app/shell/MainComponent.h"

#include <utility>

StateTicket::StateTicket(MainComponent* mainComponentToUse, uint64_t serial)
    : mainComponent(mainComponentToUse), stateSerial(serial)
{
}

bool StateTicket::isCurrent() const
{
    return mainComponent != nullptr && mainComponent->isCurrentStateSerial(stateSerial);
}

MainComponent* StateTicket::getMainComponent() const
{
    return mainComponent.getComponent();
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
