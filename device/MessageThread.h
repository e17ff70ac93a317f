#pragma once

#include <functional>

namespace kx
{
// Runs fn on the message thread and waits for it; at once when the caller is the message thread.
// Returns false when fn did not run: once the application has asked to quit, JUCE refuses to post.
bool runOnMessageThread(const std::function<void()>& fn);
} // namespace kx
