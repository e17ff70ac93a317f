#include "device/midi/MessageThread.h"

#include "device/link/ThreadRules.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace kx
{
namespace
{
// One call handed to the message thread. Whoever claims it first runs it: the posted message, or
// the message thread waiting in waitServicingMessageThreadCalls.
struct PendingCall
{
    const std::function<void()>* fn = nullptr;
    bool claimed = false;
    bool done = false;
};

std::mutex pendingMutex;
std::condition_variable pendingChanged;
std::deque<std::shared_ptr<PendingCall>> pendingCalls;

void forget(const std::shared_ptr<PendingCall>& call)
{
    pendingCalls.erase(std::remove(pendingCalls.begin(), pendingCalls.end(), call), pendingCalls.end());
}

void runIfUnclaimed(const std::shared_ptr<PendingCall>& call)
{
    {
        const std::lock_guard<std::mutex> lock(pendingMutex);
        if (call->claimed)
            return;
        call->claimed = true;
        forget(call);
    }
    // The waiting caller must be released even when fn throws.
    struct Finish
    {
        const std::shared_ptr<PendingCall>& call;
        ~Finish()
        {
            {
                const std::lock_guard<std::mutex> lock(pendingMutex);
                call->done = true;
            }
            pendingChanged.notify_all();
        }
    } finish{call};
    (*call->fn)();
}
} // namespace

bool runOnMessageThread(const std::function<void()>& fn)
{
    if (isMessageThread())
    {
        fn();
        return true;
    }
    auto call = std::make_shared<PendingCall>();
    call->fn = &fn;
    {
        const std::lock_guard<std::mutex> lock(pendingMutex);
        pendingCalls.push_back(call);
    }
    pendingChanged.notify_all();
    const bool posted = juce::MessageManager::callAsync([call] { runIfUnclaimed(call); });
    std::unique_lock<std::mutex> lock(pendingMutex);
    if (!posted && !call->claimed)
    {
        // Claimed here: a message thread servicing calls may already hold it, and fn dies with
        // this frame.
        call->claimed = true;
        forget(call);
        return false;
    }
    pendingChanged.wait(lock, [&call] { return call->done; });
    return true;
}

void waitServicingMessageThreadCalls(const std::function<bool()>& finished)
{
    const bool servicing = isMessageThread();
    while (!finished())
    {
        std::shared_ptr<PendingCall> next;
        {
            std::unique_lock<std::mutex> lock(pendingMutex);
            pendingChanged.wait_for(lock, std::chrono::milliseconds(2),
                                    [servicing] { return servicing && !pendingCalls.empty(); });
            if (servicing && !pendingCalls.empty())
                next = pendingCalls.front();
        }
        if (next)
            runIfUnclaimed(next);
    }
}
} // namespace kx
