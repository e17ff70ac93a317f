#pragma once

#include "device/link/KXDevice.h"
#include "device/link/KXQueue.h"
#include "device/midi/DeviceKey.h"
#include "device/midi/DeviceRegistry.h"
#include "device/midi/MidiPorts.h"

#include <memory>

// The amplifier on one MIDI input and one MIDI output port, found by its key in the registry.
// Open, close and send are not made for use on one device from two threads at a time.
class KXUsbMidiTz : public KXDevice, public kx::midi::MidiInputCallback
{
public:
    explicit KXUsbMidiTz(const DeviceKey& key);
    ~KXUsbMidiTz() override;

    // Looks the key up (or keeps the ports of the last successful lookup) and opens both ports on
    // the message thread. False when the key was never found, a port fails to open, or the message
    // thread refused the call because the application is quitting.
    bool open() override;
    void close() override;
    const DeviceKey* getDeviceKey() const override { return &deviceKey; }
    // One whole MIDI message; -1 without sending when the output port is not open.
    int32_t sendRaw(const uint8_t* bytes, int32_t len) override;

    // Must run on the message thread. An open device is not reopened.
    bool openPorts(int32_t inputIndex, int32_t outputIndex);
    // Like close, without the close notice.
    void closePorts();

    // On the input port's thread, never the message thread: the message thread may be waiting for
    // this very answer (the connected-device check reads there).
    void handleIncomingMidiMessage(kx::midi::MidiInputPort* source, const uint8_t* bytes,
                                   int32_t len) override;

    // Receives one empty packet at every close and at destruction.
    KXQueue& getCloseQueue() { return closeQueue; }

protected:
    // Hooks around every message received and sent; nothing here.
    virtual void onMidiMessageReceived(const uint8_t* bytes, int32_t len);
    virtual void onMidiMessageSending(const uint8_t* bytes, int32_t len);

private:
    DeviceKey deviceKey;
    std::unique_ptr<kx::midi::MidiInputPort> midiInput;
    std::unique_ptr<kx::midi::MidiOutputPort> midiOutput;
    KXQueue closeQueue;
    std::unique_ptr<DeviceEntry> deviceEntry;
};
