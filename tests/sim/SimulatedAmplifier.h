#pragma once

#include "device/midi/DeviceKey.h"
#include "sim/SimulatedBootloader.h"
#include "sim/TestClock.h"
#include "sim/VirtualMidiBackend.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kxsim
{
// The amplifier as a test double: a port pair on a VirtualMidiBackend, named like the real one,
// that reads every message sent to it and answers on a thread of its own.
//
// Adding behaviour is local to this class:
// - a framed request (command/sub-command): write a member `void answerXxx(const Request&)` that
//   calls answerFrame(request, command, subCommand, payload), and add one line to the table in
//   registerHandlers(): frameHandlers[{0x02, 0x11}] = &SimulatedAmplifier::answerXxx;
// - a raw ASCII bootloader message (F0 "Name" ... F7): write `void answerXxx(const MidiBytes&)`
//   that calls answerRaw(bytes), and add rawHandlers["Name"] = &SimulatedAmplifier::answerXxx;
//   the longest registered name that begins the message wins, so arguments may follow the name.
// Handlers run on the amplifier's thread, one message at a time; state they keep needs a lock
// only where tests read it. Requests without a handler are logged and get no answer.
class SimulatedAmplifier
{
public:
    // Switches that make the answers misbehave. Framed faults touch framed answers only; the others
    // apply to every answer.
    struct Faults
    {
        bool silent = false;                     // answers nothing
        int answerDelayMs = 0;                   // waits before each answer (on a test clock: scheduled)
        std::optional<uint8_t> answerCommand;    // replaces the answer's command byte
        std::optional<uint8_t> answerSubCommand; // replaces the answer's sub-command byte
        bool badChecksum = false;                // flips a bit of the checksum byte
        int slotOffset = 0;                      // answers to slot (request slot + offset) mod 64
        int answerCopies = 1;                    // 2 sends every answer twice
        bool noiseBefore = false;                // stray data bytes as a message of their own first
        bool loneStartBefore = false;            // an F0 that never ends, first
        int answerPieces = 1;                    // each answer delivered in this many pieces
        int answerPadding = 0;                   // extra payload bytes (about 900 pass 1024 bytes)
        int answerPayloadLimit = -1;             // cuts the payload to this many bytes (after padding)
    };

    // A message sent to the amplifier; the framed fields are set only for a valid frame.
    struct Request
    {
        MidiBytes bytes;
        bool framed = false;
        uint8_t slot = 0;
        uint8_t command = 0;
        uint8_t subCommand = 0;
        MidiBytes payload;
    };

    // Plugs itself in: an input and an output port named portName are added to midi.
    SimulatedAmplifier(VirtualMidiBackend& midi, const DeviceKey& key,
                       const juce::String& portName = "Vorra Temo");
    ~SimulatedAmplifier();

    SimulatedAmplifier(const SimulatedAmplifier&) = delete;
    SimulatedAmplifier& operator=(const SimulatedAmplifier&) = delete;

    // Unplugging removes both ports; plugging in again adds new ones at the end of the lists.
    void plug();
    void unplug();

    // The computer's input port that carries the answers, and the output port it sends on.
    int inputPortId() const;
    int outputPortId() const;

    const DeviceKey& getKey() const { return key; }
    void setFaults(const Faults& newFaults);
    Faults getFaults() const;

    // The texts that the device name (02/11) and serial number (02/23) reads answer with.
    void setIdentity(const std::string& name, const std::string& serial);
    // The target byte of every factory reset (09/target) received, in order.
    std::vector<uint8_t> factoryResets() const;

    // The raw bootloader messages: status, firmware information, flash records, and their faults.
    // After SetFwStatus 0 the amplifier restarts: it ignores everything until the computer closes
    // and reopens its port (the updater waits 5 s; a test waits for the status to read 0).
    SimulatedBootloader& bootloader() { return bootloaderState; }

    std::vector<MidiBytes> receivedMessages() const;
    std::vector<MidiBytes> sentAnswers() const;
    // Waits (with a deadline) until this many messages have been handled.
    bool waitForHandled(size_t count, int timeoutMs = 5000) const;

private:
    using FrameHandler = void (SimulatedAmplifier::*)(const Request&);
    using RawHandler = void (SimulatedAmplifier::*)(const MidiBytes&);

    void registerHandlers();
    void answerDiscovery(const Request& request);
    void answerDeviceName(const Request& request);
    void answerSerialNumber(const Request& request);
    void answerFactoryReset(const Request& request);
    // 01/11 writes the name that 02/11 reads.
    void answerSetDeviceName(const Request& request);
    // 01/01 stores a preset chunk by chunk (acknowledged after a last chunk whose sum matches);
    // 02/01 answers a stored preset in chunks of up to 255 bytes.
    void answerStorePreset(const Request& request);
    void answerReadPreset(const Request& request);
    void answerBootloader(const MidiBytes& message);
    // True while a restart waits for the computer to reopen the port.
    bool restarting();

    // Framed answer to request: echoes its slot, applies the framed and general faults.
    void answerFrame(const Request& request, uint8_t command, uint8_t subCommand, const MidiBytes& payload);
    // Raw answer (F0 "RetName" ... F7), as given; general faults only.
    void answerRaw(const MidiBytes& message);

    void run();
    void dispatch(const MidiBytes& message);
    void sendAnswer(const MidiBytes& message);
    void deliverAnswer(const MidiBytes& message, const Faults& f);
    // Waits in real time; false when the amplifier is being destroyed meanwhile.
    bool pause(int milliseconds);

    VirtualMidiBackend& midi;
    const DeviceKey key;
    const juce::String portName;

    std::map<std::pair<uint8_t, uint8_t>, FrameHandler> frameHandlers;
    std::map<std::string, RawHandler> rawHandlers;

    // Shared with the output port's receiver, which may still run while the amplifier goes away.
    struct Mailbox;
    std::shared_ptr<Mailbox> mailbox;
    int inputPort = -1;
    int outputPort = -1;
    Faults faults;
    std::vector<MidiBytes> answers;
    std::string deviceName = "Vorra Temo";
    std::string serialNumber = "VT2026120001";
    std::vector<uint8_t> resets;
    std::map<std::pair<uint8_t, uint8_t>, MidiBytes> presets;
    std::pair<uint8_t, uint8_t> incomingPresetId;
    MidiBytes incomingPreset;
    SimulatedBootloader bootloaderState;
    // Opens of the output port counted when the restart began; -1 when none is pending.
    int opensAtRestart = -1;
    // Answers scheduled on a test clock, cancelled when the amplifier goes.
    std::vector<std::pair<std::shared_ptr<TestClock>, int>> lateAnswers;
    std::thread thread;
};

// On a thread of its own (join it): once amp has handled its message-th message (from 1), which it
// leaves unanswered or answers late, passes the wait for that answer on clock at its end of
// milliseconds. The exchange waits for nothing else meanwhile: it sends a message only once the
// answer to the one before is in.
std::thread passUnansweredWait(TestClock& clock, const SimulatedAmplifier& amp, size_t message,
                               int milliseconds = 3000);
} // namespace kxsim
