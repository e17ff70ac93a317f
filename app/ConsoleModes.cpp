#include "app/ConsoleModes.h"

#include "app/FlowDeviceSteps.h"
#include "device/Bootloader.h"
#include "device/Clock.h"
#include "device/DeviceManager.h"
#include "device/FactoryResetSession.h"
#include "device/FirmwareUpdateSession.h"
#include "device/KXUsbMidiTz.h"
#include "device/ble/BLEFirmwareUpdater.h"
#include "device/ble/ProductionEvents.h"

#include <juce_core/juce_core.h>

#include <iostream>
#include <memory>

namespace
{
constexpr int32_t consoleReplyTimeoutMs = 3000;
constexpr int resetPauseMs = 1000;
constexpr int bluetoothModePauseMs = 3000;

// Rescans and connects the first amplifier found, reporting each outcome; null when none opened.
KXUsbMidiTz* connectFirstAmplifier(kx::DeviceManager& manager)
{
    const int32_t found = manager.rescan();
    if (found < 1)
    {
        std::cout << "No device found" << std::endl;
        return nullptr;
    }
    std::cout << found << " device(s) found" << std::endl;
    const auto keys = manager.getDeviceList();
    if (keys.empty() || manager.connect(keys.front()) == nullptr)
    {
        std::cout << "Cannot connect to device!" << std::endl;
        return nullptr;
    }
    return manager.getCurrentDevice();
}

void printFlashProgress(KXDevice*, FirmwareUpdateSession*, int percent, void*)
{
    std::cout << "Updating: " << percent << "%" << std::endl;
}

// The session reads the file only after it has switched the amplifier into its update mode: a file
// that cannot be read, or holds nothing to flash, must stop the task before anything is sent. The
// session then gets the full path of the file checked here, so both read the same one whatever the
// form of the path ("~/...", for one). Empty when the file is no good.
std::string checkedFirmwareFile(const std::string& path)
{
    if (path.empty())
        return {};
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    if (!file.existsAsFile() || file.getSize() <= 0 || !juce::FileInputStream(file).openedOk())
        return {};
    return file.getFullPathName().toStdString();
}

bool runFactoryReset(KXDevice* device, uint8_t target)
{
    FactoryResetSession session(target);
    session.replyTimeoutMs = consoleReplyTimeoutMs;
    return session.run(device);
}
} // namespace

bool updateFirmwareFromPath(const std::string& path)
{
    auto& manager = *kx::DeviceManager::getInstance();
    KXUsbMidiTz* device = connectFirstAmplifier(manager);
    if (device == nullptr)
        return false;

    bool upgraded = false;
    const std::string file = checkedFirmwareFile(path);
    if (!file.empty())
    {
        FirmwareUpdateSession session;
        session.replyTimeoutMs = consoleReplyTimeoutMs;
        session.path = file;
        session.readImageFromFile = true;
        session.beforeUpdateCallback = reopenDeviceAfterReset;
        session.finishedCallback = reopenDeviceAfterReset;
        session.progressCallback = printFlashProgress;
        upgraded = session.run(device);
    }
    std::cout << (upgraded ? "Firmware upgraded!" : "Firmware upgrade failed!") << std::endl;
    manager.disconnect();
    return upgraded;
}

bool factoryResetFromCommandLine()
{
    return runFactoryResetTask().result;
}

ConsoleTaskOutcome runFactoryResetTask()
{
    auto& manager = *kx::DeviceManager::getInstance();
    KXUsbMidiTz* device = connectFirstAmplifier(manager);
    if (device == nullptr)
        return {};

    const bool moduleReset = runFactoryReset(device, FactoryResetSession::bluetoothModule);
    std::cout << (moduleReset ? "BT Module Factory Reset completed!" : "BT Module Factory Reset failed!")
              << std::endl;
    kx::sleepFor(resetPauseMs);
    const bool controllerReset = runFactoryReset(device, FactoryResetSession::mainController);
    std::cout << (controllerReset ? "MCU Factory Reset completed!" : "MCU Factory Reset failed!")
              << std::endl;
    manager.disconnect();
    return {controllerReset, moduleReset && controllerReset};
}

bool updateBluetoothModuleFromCommandLine()
{
    return runBluetoothModuleUpdateTask().result;
}

ConsoleTaskOutcome runBluetoothModuleUpdateTask()
{
    auto& manager = *kx::DeviceManager::getInstance();
    KXUsbMidiTz* device = connectFirstAmplifier(manager);
    if (device == nullptr)
        return {};

    bootloader::MessageBuffer message{};
    const int32_t length =
        bootloader::buildSetFwStatus(message.data(), static_cast<uint8_t>(FwStatus::BluetoothUpdate));
    const bool modeSet = device->send(message.data(), length) != -1;
    std::cout << (modeSet ? "SetFwStatus as BT update mode completed!"
                          : "SetFwStatus as BT update mode failed!")
              << std::endl;
    manager.disconnect();
    kx::sleepFor(bluetoothModePauseMs);

    std::cout << "Start executing BT updater" << std::endl;
    auto listener = std::make_unique<AsnycBLEEventListenerLog>();
    setBLEEventListener(listener.get());
    int downloadResult = 0;
    {
        BLEFirmwareUpdater updater(createBLEFirmwareUpdaterImpl());
        const std::string version = updater.getBLEFirmwareVersion(getBLEFirmwarePath());
        std::cout << "Set fw path in " << getBLEFirmwarePath() << std::endl;
        std::cout << "Got fw version: " << version << std::endl;
        downloadResult = updater.downloadBLEFirmware();
        if (downloadResult == 0)
        {
            std::cout << "BT update firmware completed!" << std::endl;
            std::cout << "Get result code again: " << listener->result.load() << std::endl;
        }
        else
        {
            std::cout << "BT update firmware failed with code " << downloadResult << std::endl;
        }
    }
    // The vendor object is gone: no event can reach the listener any more.
    listener.reset();
    return {modeSet, modeSet && downloadResult == 0};
}

AsnycBLEEventListenerLog::~AsnycBLEEventListenerLog() = default;

void AsnycBLEEventListenerLog::onProgress(int value)
{
    const int p = alsoMainController ? bluetoothProgressBeforeMainController(value) : value;
    std::cout << "BT update progress " << p << std::endl;
}

void AsnycBLEEventListenerLog::onResult(int value)
{
    result = value;
    std::cout << "BT firmware updated with result " << value << std::endl;
}
