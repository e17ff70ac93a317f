#pragma once

#include <functional>

namespace kx
{
// Runs fn on the message thread and waits for it; at once when the caller is the message thread.
// Returns false when fn did not run: once the application has asked to quit, JUCE refuses to post.
bool runOnMessageThread(const std::function<void()>& fn);

// For the message thread while it waits for another thread that may be inside runOnMessageThread:
// runs the calls that such threads hand over until finished() holds (checked every few
// milliseconds). Off the message thread it only waits.
void waitServicingMessageThreadCalls(const std::function<bool()>& finished);
} // namespace kx
