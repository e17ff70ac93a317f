#include "device/link/ThreadRules.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <utility>

namespace kx
{
namespace
{
std::mutex handlerMutex;
ThreadRuleHandler installedHandler;

void reportAsAssertion(const ThreadRuleBreach& breach)
{
    juce::Logger::outputDebugString(juce::String("Thread rule broken (") + breach.rule + ") at " +
                                    breach.file + ":" + juce::String(breach.line));
#if JUCE_DEBUG
    if (juce::juce_isRunningUnderDebugger())
        JUCE_BREAK_IN_DEBUGGER;
#endif
}
} // namespace

bool isMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

ThreadRuleHandler setThreadRuleHandler(ThreadRuleHandler handler)
{
    const std::lock_guard<std::mutex> lock(handlerMutex);
    return std::exchange(installedHandler, std::move(handler));
}

void reportThreadRuleBreach(const ThreadRuleBreach& breach)
{
    ThreadRuleHandler handler;
    {
        const std::lock_guard<std::mutex> lock(handlerMutex);
        handler = installedHandler;
    }
    if (handler)
        handler(breach);
    else
        reportAsAssertion(breach);
}
} // namespace kx
