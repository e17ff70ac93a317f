#pragma once

#include "device/link/ThreadRules.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kxtest
{
// Collects the thread rules broken while it lives, instead of failing the test, and puts the
// handler before it back at the end.
class ScopedThreadRuleRecorder
{
public:
    ScopedThreadRuleRecorder()
        : previous(kx::setThreadRuleHandler(
              [this](const kx::ThreadRuleBreach& breach)
              {
                  const std::lock_guard<std::mutex> lock(mutex);
                  rules.emplace_back(breach.rule);
              }))
    {
    }

    ~ScopedThreadRuleRecorder() { kx::setThreadRuleHandler(std::move(previous)); }

    ScopedThreadRuleRecorder(const ScopedThreadRuleRecorder&) = delete;
    ScopedThreadRuleRecorder& operator=(const ScopedThreadRuleRecorder&) = delete;

    std::vector<std::string> brokenRules() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return rules;
    }

private:
    mutable std::mutex mutex;
    std::vector<std::string> rules;
    kx::ThreadRuleHandler previous;
};

// Runs call on a thread of its own while the message thread stays blocked: nothing that the message
// thread would do meanwhile races with it.
inline void runOnOtherThread(const std::function<void()>& call)
{
    std::thread(call).join();
}

// Runs call on a thread of its own while the message loop runs, for calls that hand work to it.
inline void runOnOtherThreadPumping(const std::function<void()>& call)
{
    auto done = std::async(std::launch::async, call);
    ASSERT_TRUE(pumpUntil(
        [&done] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
    done.get();
}

// Whether this build checks the thread rules (Debug builds do).
inline bool threadRulesChecked()
{
#if JUCE_DEBUG
    return true;
#else
    return false;
#endif
}
} // namespace kxtest
