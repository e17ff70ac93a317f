#include "device/MessageThread.h"

#include <juce_events/juce_events.h>

namespace kx
{
bool runOnMessageThread(const std::function<void()>& fn)
{
    // JUCE reports a refused call as a null result, so a call that ran returns a non-null pointer.
    void* ran = juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* userData) -> void*
        {
            (*static_cast<const std::function<void()>*>(userData))();
            return userData;
        },
        const_cast<std::function<void()>*>(&fn));
    return ran != nullptr;
}
} // namespace kx
