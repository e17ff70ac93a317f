#include "app/states/FlowDeviceSteps.h"

#include "device/link/AmplifierTimings.h"
#include "device/link/Clock.h"
#include "device/link/KXDevice.h"
#include "device/midi/DeviceManager.h"
#include "device/midi/MessageThread.h"

#include <iostream>

bool reopenDeviceAfterReset(KXDevice* device, FirmwareUpdateSession*, void*)
{
    if (device == nullptr)
        return false;
    device->close();
    kx::sleepFor(kx::timing::restartPauseMs);
    return device->open();
}

void connectFirstFoundDevice(kx::DeviceManager* manager)
{
    if (manager == nullptr || manager->rescan() < 1)
        return;
    // The registry may have lost the amplifier again since the count was taken.
    const auto keys = manager->getDeviceList();
    if (keys.empty())
        return;
    // Only an amplifier that really opened is announced as connected.
    if (manager->connect(keys.front()) != nullptr)
        std::cout << "Found device and connected!" << std::endl;
}

void pollForReturningAmplifier(kx::DeviceManager& manager)
{
    kx::runOnMessageThread(
        [&manager]
        {
            manager.forgetFoundDevices();
            manager.setDevicesChangedCallback(connectFirstFoundDevice);
            manager.startPolling();
        });
}

void waitForAmplifierReturn(kx::DeviceManager& manager, int limitMs, const std::function<bool()>& isClosing,
                            const std::function<void()>& afterEachCheck)
{
    for (int waited = 0; waited < limitMs && !isClosing() && currentDeviceOnMessageThread(manager) == nullptr;
         waited += kx::timing::returnCheckMs)
    {
        kx::sleepFor(kx::timing::returnCheckMs);
        afterEachCheck();
    }
}

KXUsbMidiTz* currentDeviceOnMessageThread(kx::DeviceManager& manager)
{
    KXUsbMidiTz* device = nullptr;
    kx::runOnMessageThread([&] { device = manager.getCurrentDevice(); });
    return device;
}

int bluetoothProgressBeforeMainController(int p)
{
    return (p < 80 ? p : p - 20) / 2;
}
