#pragma once

#include <cstdint>
#include <functional>

class KXDevice;
class KXUsbMidiTz;
class FirmwareUpdateSession;

namespace kx
{
class DeviceManager;
}

// Device steps shared by the firmware update flow, the Python installation flow and the console tasks.

// Before-update and finished callback of the firmware update session: the amplifier restarts when its
// status changes, so its ports are closed, the amplifier is given 5 s, and the ports are opened again.
// False without a device or when the ports do not open again.
bool reopenDeviceAfterReset(KXDevice* device, FirmwareUpdateSession* session, void* user);

// Devices-changed callback while a flow waits for the amplifier to come back: connects the first
// amplifier that a rescan finds. Runs on the message thread (the polling timer's).
void connectFirstFoundDevice(kx::DeviceManager* manager);

// Installs connectFirstFoundDevice and starts polling from nothing found, on the message thread where
// the polling timer reads the callback; an amplifier already back by the first polling step is thus
// reported too. Used by the waits for an amplifier that has left USB and comes back.
void pollForReturningAmplifier(kx::DeviceManager& manager);

// The wait for an amplifier that has left USB, while polling finds it again: sleeps one return check
// (4000 ms) at a time, calling afterEachCheck after each, while there is no current device, less than
// limitMs have been waited and the window is not closing. The caller reads the current device after.
void waitForAmplifierReturn(kx::DeviceManager& manager, int limitMs, const std::function<bool()>& isClosing,
                            const std::function<void()>& afterEachCheck);

// The current device as the message thread sees it (the polling callback replaces it there); null
// also when the application is quitting and the message thread takes no more calls.
KXUsbMidiTz* currentDeviceOnMessageThread(kx::DeviceManager& manager);

// The Bluetooth module's progress p (0..100) on the lower part of a scale whose upper half belongs
// to the main controller that is flashed afterwards: p / 2 below 80, (p - 20) / 2 from 80 on.
int bluetoothProgressBeforeMainController(int p);
