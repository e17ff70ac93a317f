#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The thread rules that comments state, checked in Debug builds; in Release the checks compile to
// nothing. A call from the wrong thread is reported and then goes on as it would without the check.
namespace kx
{
// True on JUCE's message thread; false while no message manager exists.
bool isMessageThread();

// One call made against a thread rule: the rule as the comment states it, and the caller's place.
struct ThreadRuleBreach
{
    const char* rule;
    const char* file;
    int line;
};

// Receives every breach, on the thread that made the call. The default logs it like a JUCE assertion
// and stops under a debugger; tests install one that fails the running test. An empty handler
// restores the default. Returns the handler installed before.
using ThreadRuleHandler = std::function<void(const ThreadRuleBreach&)>;
ThreadRuleHandler setThreadRuleHandler(ThreadRuleHandler handler);

void reportThreadRuleBreach(const ThreadRuleBreach& breach);
} // namespace kx

#if JUCE_DEBUG
#define KX_ASSERT_THREAD_RULE(holds, rule)                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        if (!(holds))                                                                                        \
            ::kx::reportThreadRuleBreach({rule, __FILE__, __LINE__});                                        \
    } while (false)
#else
// Compiled but never evaluated, so that what only a check uses still counts as used.
#define KX_ASSERT_THREAD_RULE(holds, rule)                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        if (false)                                                                                           \
            (void)(holds);                                                                                   \
    } while (false)
#endif

#define KX_ASSERT_MESSAGE_THREAD KX_ASSERT_THREAD_RULE(::kx::isMessageThread(), "message thread only")
