#pragma once

#include "device/link/SysExFrame.h"
#include "device/midi/DeviceScan.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// The check the discovery-answer fuzz target runs on each input, shared with the test that replays
// the kept inputs. The first input byte chooses what reaches the scan's answer handler: odd, the
// rest as the payload of a well-formed 03/12 frame (so the bytes get past the checksum); even, the
// rest as the whole MIDI message. Memory faults are the sanitizers' part.
namespace kxfuzz
{
class ProbeInput : public kx::midi::MidiInputPort
{
public:
    void start() override {}
    void stop() override { ++stops; }
    int stops = 0;
};

inline std::vector<uint8_t> discoveryMessageFrom(const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    if ((data[0] & 1) == 0)
        return {data + 1, data + size};
    const auto payloadLen = static_cast<int32_t>(size - 1);
    std::vector<uint8_t> frame(static_cast<size_t>(8 + payloadLen + payloadLen / 7 + 1));
    frame.resize(static_cast<size_t>(buildSysExFrame(0, 0x03, 0x12, data + 1, payloadLen, frame.data())));
    return frame;
}

// True when the handler records exactly the well-formed answers with a whole key, with the key,
// the input's position and the output probed last, and stops the input after recording.
inline bool checkDiscoveryAnswer(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> message = discoveryMessageFrom(data, size);
    const auto len = static_cast<int32_t>(message.size());

    ProbeInput input;
    {
        std::lock_guard<std::mutex> lock(probeInputsMutex);
        probeInputs.clear();
        probeInputs[&input] = 2;
    }
    currentProbeOutputIndex = 4;
    {
        std::lock_guard<std::recursive_mutex> lock(registryMutex);
        foundDevices.clear();
    }

    // Heap copy of exactly the message's bytes, so a read past its end is a sanitizer report.
    const std::vector<uint8_t> delivered(message);
    deviceManagerCallback.handleIncomingMidiMessage(&input, delivered.empty() ? nullptr : delivered.data(),
                                                    len);

    const std::vector<DeviceEntry> entries = copyDeviceEntries();
    {
        std::lock_guard<std::mutex> lock(probeInputsMutex);
        probeInputs.clear();
    }

    const int32_t packedLen = len - 7;
    const bool answer = isValidSysExFrame(message.data(), static_cast<uint32_t>(message.size())) &&
                        message[4] == 0x03 && message[5] == 0x12;
    // n packed bytes hold n - ceil(n / 8) payload bytes.
    const bool wholeKey = answer && packedLen - (packedLen + 7) / 8 >= static_cast<int32_t>(DeviceKey::size);
    if (!wholeKey)
        return entries.empty() && input.stops == 0;

    std::vector<uint8_t> payload(static_cast<size_t>(packedLen));
    unpackSysExPayload(message.data(), len, payload.data());
    return entries.size() == 1 && input.stops == 1 &&
           entries[0].key == DeviceKey::fromBytes(payload.data()) && entries[0].midiInputIndex == 2 &&
           entries[0].midiOutputIndex == 4;
}
} // namespace kxfuzz
