#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

// The device link's own view of the system's MIDI ports. KXUsbMidiTz, the discovery scan and the
// device manager reach MIDI only through it, so the product runs on JUCE's ports and the tests on
// an in-process virtual backend.
namespace kx::midi
{
class MidiInputPort;

// Receives whole messages (a SysEx arrives as one message), on a thread that is neither the
// message thread nor the thread of any sender.
class MidiInputCallback
{
public:
    virtual ~MidiInputCallback() = default;
    virtual void handleIncomingMidiMessage(MidiInputPort* source, const uint8_t* bytes, int32_t len) = 0;
};

// An open input port. Messages reach the callback only between start and stop; stop may be called
// from inside the callback. Once the handle is destroyed no callback runs or starts: destroy it
// from any thread but the one delivering to it.
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// An open output port. send writes exactly one whole message and returns when it has gone out.
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;
    virtual void send(const uint8_t* bytes, int32_t len) = 0;
};

// Port positions index the name lists; they stay valid until a port is plugged in or removed.
// Open operations return null when the port is missing or cannot be opened.
class MidiBackend
{
public:
    virtual ~MidiBackend() = default;
    virtual juce::StringArray getInputNames() = 0;
    virtual juce::StringArray getOutputNames() = 0;
    virtual std::unique_ptr<MidiInputPort> openInput(int32_t index, MidiInputCallback* callback) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutput(int32_t index) = 0;
};

// The process-wide backend: JUCE's unless another was installed. Ports opened earlier keep
// working after a change because each handle keeps what it needs alive.
std::shared_ptr<MidiBackend> getBackend();
// Installs a backend; null goes back to JUCE's.
void setBackend(std::shared_ptr<MidiBackend> backend);
} // namespace kx::midi
