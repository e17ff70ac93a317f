#include "device/midi/DeviceManager.h"

#include "device/link/AmplifierTimings.h"
#include "device/midi/DeviceScan.h"
#include "device/midi/KXUsbMidiTz.h"
#include "device/midi/MessageThread.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace kx
{
namespace
{
juce::StringArray listMidiInputs()
{
    return midi::getBackend()->getInputNames();
}

// Unchanged when the message thread refused the call (the application is quitting).
bool compareMidiInputNames(const juce::StringArray& known)
{
    bool same = true;
    runOnMessageThread([&] { same = listMidiInputs() == known; });
    return same;
}
} // namespace

class DeviceManager::Impl : public juce::Timer
{
public:
    explicit Impl(DeviceManager* ownerToUse) : owner(ownerToUse) {}
    ~Impl() override { stopTimer(); }

    int32_t rescanDevices()
    {
        midiInputNames = listMidiInputs();
        for (const juce::String& name : midiInputNames)
            std::cout << name << '\n';
        std::cout.flush();
        scanForDevices("Vorra");
        return static_cast<int32_t>(copyDeviceEntries().size());
    }

    void timerCallback() override
    {
        if (compareMidiInputNames(midiInputNames))
            return;
        const int32_t count = owner->rescan();
        const std::vector<DeviceKey> list = owner->getDeviceList();
        if (static_cast<size_t>(count) == lastDeviceList.size() && list == lastDeviceList)
            return;
        midiInputNames = listMidiInputs();
        lastDeviceList = list;
        // Nothing to tell without a listener; the change stays recorded. Called through a copy: a
        // listener that installs another one must not destroy itself while it runs.
        if (const DevicesChangedCallback callback = devicesChanged)
            callback(owner);
    }

    std::unique_ptr<KXUsbMidiTz> currentDevice;
    std::vector<DeviceKey> lastDeviceList;
    juce::StringArray midiInputNames;
    DevicesChangedCallback devicesChanged;
    DeviceManager* owner;
};

DeviceManager::DeviceManager() : impl(std::make_unique<Impl>(this)) {}

DeviceManager::~DeviceManager()
{
    disconnect();
}

DeviceManager* DeviceManager::getInstance()
{
    static DeviceManager instance;
    return &instance;
}

int32_t DeviceManager::rescan()
{
    return impl->rescanDevices();
}

KXUsbMidiTz* DeviceManager::connect(const DeviceKey& key)
{
    auto device = std::make_unique<KXUsbMidiTz>(key);
    // The old device lets its ports go before the new one opens them.
    impl->currentDevice = std::move(device);
    if (!impl->currentDevice->open())
        impl->currentDevice.reset();
    return impl->currentDevice.get();
}

void DeviceManager::disconnect()
{
    if (!impl->currentDevice)
        return;
    impl->currentDevice->close();
    impl->currentDevice.reset();
}

std::vector<DeviceKey> DeviceManager::getDeviceList() const
{
    std::vector<DeviceKey> keys;
    for (const DeviceEntry& entry : copyDeviceEntries())
        keys.push_back(entry.key);
    return keys;
}

KXUsbMidiTz* DeviceManager::getCurrentDevice() const
{
    return impl->currentDevice.get();
}

void DeviceManager::setDevicesChangedCallback(DevicesChangedCallback callback)
{
    impl->devicesChanged = std::move(callback);
}

void DeviceManager::startPolling()
{
    impl->startTimer(timing::pollIntervalMs);
}

void DeviceManager::stopPolling()
{
    impl->stopTimer();
}

bool DeviceManager::isPolling() const
{
    return impl->isTimerRunning();
}

int DeviceManager::getPollingIntervalMs() const
{
    return impl->getTimerInterval();
}

void DeviceManager::forgetFoundDevices()
{
    impl->midiInputNames.clear();
    impl->lastDeviceList.clear();
}

void DeviceManager::pollNow()
{
    impl->timerCallback();
}
} // namespace kx
