#pragma once

#include "device/midi/DeviceKey.h"
#include "device/midi/DeviceRegistry.h"
#include "sim/SimulatedAmplifier.h"
#include "sim/VirtualMidiBackend.h"

#include <gtest/gtest.h>

#include <mutex>

namespace kxtest
{
inline DeviceKey makeKey(uint8_t seed)
{
    DeviceKey key;
    for (size_t i = 0; i < DeviceKey::size; ++i)
        key.bytes[i] = static_cast<uint8_t>(seed + i);
    return key;
}

inline void setRegistry(std::vector<DeviceEntry> entries)
{
    std::lock_guard<std::recursive_mutex> lock(registryMutex);
    foundDevices = std::move(entries);
}

// A virtual MIDI system with an empty registry for each test.
class VirtualMidiTest : public ::testing::Test
{
protected:
    void SetUp() override { setRegistry({}); }
    void TearDown() override { setRegistry({}); }

    // The registry entry of an amplifier on its current ports.
    DeviceEntry entryFor(const kxsim::SimulatedAmplifier& amp) const
    {
        return {amp.getKey(), midi->indexOf(amp.inputPortId()), midi->indexOf(amp.outputPortId())};
    }

    kxsim::ScopedVirtualMidi midi;
};
} // namespace kxtest
