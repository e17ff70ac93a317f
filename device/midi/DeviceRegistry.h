#pragma once

#include "device/midi/DeviceKey.h"

#include <cstdint>
#include <mutex>
#include <vector>

// One found amplifier: its key and the positions of its ports in the port lists at scan time.
struct DeviceEntry
{
    DeviceKey key;
    int32_t midiInputIndex = -1;
    int32_t midiOutputIndex = -1;
};

// The amplifiers that answered the last scan and passed its check, in the order of their answers.
// The scan fills and filters it; everyone else reads it under registryMutex.
extern std::vector<DeviceEntry> foundDevices;
// Recursive: the scan holds it while its check opens devices, and opening takes it again.
extern std::recursive_mutex registryMutex;

std::vector<DeviceEntry> copyDeviceEntries();
// The first entry with this key, copied to out.
bool findDeviceEntry(const DeviceKey& key, DeviceEntry* out);
