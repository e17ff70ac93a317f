#pragma once

#include "device/ble/KXBLEDeviceEventListener.h"

#include <atomic>
#include <cstdint>
#include <string>

class MainComponent;

// The single tasks of the command line ("--path", "--reset", "--bt"). Each runs to its end on the
// calling thread (the message thread, before the message loop exists), reports every step as a line
// on standard output and leaves the device manager without a current device.

// Flashes the main controller from the firmware file at path, read whole before anything is sent.
// True when the update succeeded.
bool updateFirmwareFromPath(const std::string& path);
// Resets the Bluetooth module, then the main controller. The main controller's result.
bool factoryResetFromCommandLine();
// Switches the amplifier to its Bluetooth-update mode and downloads "ble_firmware.fw" into the
// module. Whether the mode switch was sent. Without the vendor library it says that the module cannot
// be updated on this platform and sends nothing.
bool updateBluetoothModuleFromCommandLine();

// The tasks above with what a script needs besides their results: whether every step succeeded
// (the module's reset as well as the controller's; the download as well as the mode switch), and the
// session error code of a firmware file refused before anything was sent.
struct ConsoleTaskOutcome
{
    bool result = false;
    bool everyStepSucceeded = false;
    int32_t refusal = 0;
};
ConsoleTaskOutcome runFirmwareFromPathTask(const std::string& path);
ConsoleTaskOutcome runFactoryResetTask();
ConsoleTaskOutcome runBluetoothModuleUpdateTask();

// Writes the Bluetooth download's events as console lines. Called on the vendor library's thread.
class AsnycBLEEventListenerLog : public KXBLEDeviceEventListener
{
public:
    ~AsnycBLEEventListenerLog() override;

    void onProgress(int value) override;
    void onResult(int value) override;

    MainComponent* mainComponent = nullptr;
    bool alsoMainController = false;
    // Written on the vendor library's thread, read by the task afterwards.
    std::atomic<int32_t> result{0};
};
