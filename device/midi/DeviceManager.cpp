#include "device/midi/DeviceManager.h"

#include "device/link/AmplifierTimings.h"
#include "device/link/ThreadRules.h"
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

// The manager's state has no lock: the polling timer uses it on the message thread, so any other
// thread may use it only while polling is stopped.
#define KX_ASSERT_MANAGER_THREAD                                                                             \
    KX_ASSERT_THREAD_RULE(isMessageThread() || !impl->isTimerRunning(),                                      \
                          "message thread, or while polling is stopped")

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

    void disconnectDevice()
    {
        if (!currentDevice)
            return;
        currentDevice->close();
        currentDevice.reset();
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
    // At exit, when no thread is the message thread any more.
    impl->disconnectDevice();
}

DeviceManager* DeviceManager::getInstance()
{
    static DeviceManager instance;
    return &instance;
}

int32_t DeviceManager::rescan()
{
    KX_ASSERT_MANAGER_THREAD;
    return impl->rescanDevices();
}

KXUsbMidiTz* DeviceManager::connect(const DeviceKey& key)
{
    KX_ASSERT_MANAGER_THREAD;
    auto device = std::make_unique<KXUsbMidiTz>(key);
    // The old device lets its ports go before the new one opens them.
    impl->currentDevice = std::move(device);
    if (!impl->currentDevice->open())
        impl->currentDevice.reset();
    return impl->currentDevice.get();
}

void DeviceManager::disconnect()
{
    KX_ASSERT_MANAGER_THREAD;
    impl->disconnectDevice();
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
    KX_ASSERT_MANAGER_THREAD;
    return impl->currentDevice.get();
}

void DeviceManager::setDevicesChangedCallback(DevicesChangedCallback callback)
{
    KX_ASSERT_MANAGER_THREAD;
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
    KX_ASSERT_MANAGER_THREAD;
    impl->midiInputNames.clear();
    impl->lastDeviceList.clear();
}

void DeviceManager::pollNow()
{
    KX_ASSERT_MESSAGE_THREAD;
    impl->timerCallback();
}
} // namespace kx
