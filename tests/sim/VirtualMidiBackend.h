#pragma once

#include "device/midi/MidiPorts.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kxsim
{
using MidiBytes = std::vector<uint8_t>;

// An in-process MIDI system for tests. Ports are plugged in and removed at run time and listed in
// the order they were added; an input handle delivers on a thread of its own, an output handle's
// send is logged and handed synchronously to the port's receiver (the device behind the port).
//
// Port ids are stable; positions in the name lists are not (they shift when a port is removed),
// as on a real system.
class VirtualMidiBackend : public kx::midi::MidiBackend
{
public:
    // Called on the sender's thread with every message sent to an output port; must not block.
    using Receiver = std::function<void(const MidiBytes&)>;

    VirtualMidiBackend();
    ~VirtualMidiBackend() override;

    int addInput(const juce::String& name);
    int addOutput(const juce::String& name, Receiver receiver = {});
    void removePort(int portId);

    // Opening this port fails while set.
    void setOpenFails(int portId, bool fails);
    // Exclusive: a port that is open already cannot be opened again (as with most Windows drivers).
    void setExclusiveOpens(bool exclusive);

    // Device side: queues one whole message to every open handle of the input port.
    void deliver(int portId, const MidiBytes& message);

    // Work in flight: a simulated device counts each message it takes from its receiver until it has
    // dealt with it (its answers delivered); each delivered message counts until the input callback
    // has returned. waitUntilQuiet waits (in real time, up to timeoutMs) until nothing is in flight,
    // so that a test clock moves on only after the answers to what was sent have arrived.
    void beginWork();
    void endWork();
    bool waitUntilQuiet(int timeoutMs = 20000) const;

    MidiBytes::size_type sentCount(int portId) const;
    std::vector<MidiBytes> sentMessages(int portId) const;
    // Handles of the port open now, and opens that succeeded so far.
    int openHandleCount(int portId) const;
    int successfulOpenCount(int portId) const;
    // Position of the port in its list now; -1 when it is not plugged in.
    int32_t indexOf(int portId) const;

    juce::StringArray getInputNames() override;
    juce::StringArray getOutputNames() override;
    std::unique_ptr<kx::midi::MidiInputPort> openInput(int32_t index,
                                                       kx::midi::MidiInputCallback* callback) override;
    std::unique_ptr<kx::midi::MidiOutputPort> openOutput(int32_t index) override;

    struct State;
    struct Work;

private:
    std::shared_ptr<State> state;
};

// Installs a fresh virtual backend for the lifetime of the object, then goes back to JUCE's.
class ScopedVirtualMidi
{
public:
    ScopedVirtualMidi();
    ~ScopedVirtualMidi();

    VirtualMidiBackend& operator*() const { return *backend; }
    VirtualMidiBackend* operator->() const { return backend.get(); }

private:
    std::shared_ptr<VirtualMidiBackend> backend;
};
} // namespace kxsim
