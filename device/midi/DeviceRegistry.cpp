#include "device/midi/DeviceRegistry.h"

#include <algorithm>

std::vector<DeviceEntry> foundDevices;
std::recursive_mutex registryMutex;

std::vector<DeviceEntry> copyDeviceEntries()
{
    std::lock_guard<std::recursive_mutex> lock(registryMutex);
    return foundDevices;
}

bool findDeviceEntry(const DeviceKey& key, DeviceEntry* out)
{
    std::lock_guard<std::recursive_mutex> lock(registryMutex);
    const auto found = std::find_if(foundDevices.begin(), foundDevices.end(),
                                    [&key](const DeviceEntry& entry) { return entry.key == key; });
    if (found == foundDevices.end())
        return false;
    if (out != nullptr)
        *out = *found;
    return true;
}
