#include "app/shell/ConsoleModes.h"

#include "app/states/FlowDeviceSteps.h"
#include "device/ble/BLEFirmwareUpdater.h"
#include "device/ble/ProductionEvents.h"
#include "device/ble/VendorSeams.h"
#include "device/bootloader/Bootloader.h"
#include "device/bootloader/FirmwareUpdateSession.h"
#include "device/link/AmplifierTimings.h"
#include "device/link/Clock.h"
#include "device/midi/DeviceManager.h"
#include "device/midi/KXUsbMidiTz.h"
#include "device/sessions/FactoryResetSession.h"

#include <juce_core/juce_core.h>

#include <iostream>
#include <memory>
#include <vector>

namespace
{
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

// Why a firmware file is refused, for the console line that says so.
std::string refusalReason(FirmwareImageRefusal refusal)
{
    switch (refusal)
    {
    case FirmwareImageRefusal::empty:
        return "is empty";
    case FirmwareImageRefusal::tooLarge:
        return "is larger than " + std::to_string(FirmwareUpdateSession::maxImageSize) +
               " bytes, more than the firmware records can address";
    case FirmwareImageRefusal::changedWhileRead:
        return "changed while it was read (is it still being written?)";
    default:
        return "cannot be read";
    }
}

// The whole firmware file, read once before anything is sent: the amplifier is flashed with exactly
// the bytes checked here, whatever happens to the file meanwhile. The path may take any form that the
// user's shell would ("~/...", relative). False, with the console line, when the file is refused.
bool loadFirmwareFile(const std::string& path, std::vector<uint8_t>& image)
{
    if (path.empty())
    {
        std::cout << "No firmware file given after --path (error 15); nothing was sent to the amplifier"
                  << std::endl;
        return false;
    }
    const std::string fullPath =
        juce::File::getCurrentWorkingDirectory().getChildFile(path).getFullPathName().toStdString();
    const FirmwareImageRefusal refusal = readFirmwareImageFile(fullPath, image);
    if (refusal == FirmwareImageRefusal::none)
        return true;
    std::cout << "The firmware file \"" << path << "\" " << refusalReason(refusal)
              << " (error 15); nothing was sent to the amplifier" << std::endl;
    return false;
}

bool runFactoryReset(KXDevice* device, uint8_t target)
{
    FactoryResetSession session(target);
    return session.run(device);
}
} // namespace

bool updateFirmwareFromPath(const std::string& path)
{
    return runFirmwareFromPathTask(path).result;
}

ConsoleTaskOutcome runFirmwareFromPathTask(const std::string& path)
{
    ConsoleTaskOutcome outcome;
    std::vector<uint8_t> image;
    if (!loadFirmwareFile(path, image))
    {
        std::cout << "Firmware upgrade failed!" << std::endl;
        outcome.refusal = static_cast<int32_t>(SessionError::FirmwareFileUnreadable);
        return outcome;
    }

    auto& manager = *kx::DeviceManager::getInstance();
    KXUsbMidiTz* device = connectFirstAmplifier(manager);
    if (device == nullptr)
        return outcome;

    FirmwareUpdateSession session;
    session.image = image.data();
    session.imageSize = static_cast<int32_t>(image.size());
    session.readImageFromFile = false;
    session.beforeUpdateCallback = reopenDeviceAfterReset;
    session.finishedCallback = reopenDeviceAfterReset;
    session.progressCallback = printFlashProgress;
    outcome.result = session.run(device);
    outcome.everyStepSucceeded = outcome.result;
    std::cout << (outcome.result ? "Firmware upgraded!" : "Firmware upgrade failed!") << std::endl;
    manager.disconnect();
    return outcome;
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
    kx::sleepFor(kx::timing::factoryResetPauseMs);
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
    // Without the vendor library the download cannot run: the amplifier must not be sent into its
    // Bluetooth-update mode, nor even probed, for nothing.
    if (!vendorLibraryPresent())
    {
        std::cout << "The Bluetooth module cannot be updated on this platform: the vendor library that "
                     "writes its firmware is not available"
                  << std::endl;
        return {};
    }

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
    kx::sleepFor(kx::timing::bluetoothModePauseMs);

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
