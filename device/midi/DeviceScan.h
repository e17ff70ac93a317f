#pragma once

#include "device/midi/DeviceRegistry.h"
#include "device/midi/MidiPorts.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// Receives the discovery answers of every input port a scan opened.
class DeviceManagerCallback : public kx::midi::MidiInputCallback
{
public:
    // Called with each recorded entry before it is appended; nothing in the updater sets it.
    void (*deviceFoundHook)(DeviceEntry*) = nullptr;

    void handleIncomingMidiMessage(kx::midi::MidiInputPort* source, const uint8_t* bytes,
                                   int32_t len) override;
};

extern DeviceManagerCallback deviceManagerCallback;
// The input ports opened by the current scan, with their positions. Keys of a finished scan are
// only compared, never used: the ports are gone.
extern std::map<kx::midi::MidiInputPort*, int32_t> probeInputs;
// Guards probeInputs: an input delivers as soon as it is started, while later ports are still
// being entered.
extern std::mutex probeInputsMutex;
// Held for a whole scan, so scans never overlap.
extern std::mutex scanMutex;
// The output port probed last; written by the scanning thread, read by the input threads.
extern std::atomic<int32_t> currentProbeOutputIndex;

// Port names that look like the amplifier's: "Vorra", or failing that "Tz", case-sensitive.
bool isAmplifierPortName(const juce::String& name);

// Probes every matching output port for 1000 ms each and leaves in foundDevices the answers whose
// port pair really opens. The pattern takes no part: the name filter is fixed. A scan off the
// message thread waits for it, so the message thread must not wait for scanMutex or registryMutex.
void scanForDevices(const std::string& pattern);
