#include "device/midi/MidiPorts.h"

#include "device/midi/juce/JuceMidiBackend.h"

#include <mutex>

namespace kx::midi
{
namespace
{
std::mutex backendMutex;
std::shared_ptr<MidiBackend> currentBackend;
} // namespace

std::shared_ptr<MidiBackend> getBackend()
{
    std::lock_guard<std::mutex> lock(backendMutex);
    if (!currentBackend)
        currentBackend = makeJuceMidiBackend();
    return currentBackend;
}

void setBackend(std::shared_ptr<MidiBackend> backend)
{
    std::lock_guard<std::mutex> lock(backendMutex);
    currentBackend = std::move(backend);
}
} // namespace kx::midi
