#pragma once

#include "device/midi/DeviceKey.h"

#include <functional>
#include <memory>
#include <vector>

class KXUsbMidiTz;

namespace kx
{
// The application's entry to the amplifier link: rescans on request, owns the current device and,
// while polling, watches the MIDI input ports every 2000 ms and reports changes of the found
// amplifiers. Its state has no lock: one thread at a time; stop polling before using it elsewhere
// (Debug builds check both rules).
class DeviceManager
{
public:
    using DevicesChangedCallback = std::function<void(DeviceManager*)>;

    // Own instances serve tests; the application uses getInstance.
    DeviceManager();
    ~DeviceManager();

    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;

    static DeviceManager* getInstance();

    // Prints the MIDI input names, scans, and returns the number of found amplifiers.
    int32_t rescan();
    // The previous device is deleted first, even when the new one then fails to open (null).
    KXUsbMidiTz* connect(const DeviceKey& key);
    void disconnect();
    std::vector<DeviceKey> getDeviceList() const;
    KXUsbMidiTz* getCurrentDevice() const;
    void setDevicesChangedCallback(DevicesChangedCallback callback);

    void startPolling();
    void stopPolling();
    bool isPolling() const;
    // The period of the polling timer; 0 while polling is off.
    int getPollingIntervalMs() const;
    // Forgets the port names and amplifiers that polling compares with, so that its next step rescans
    // and reports every amplifier then present. For a wait for an amplifier that has left USB: the
    // record of a scan made before it left would take its return on the same ports for no change.
    // On the message thread, or while polling is stopped.
    void forgetFoundDevices();
    // One polling step now, as the timer makes it every 2000 ms; on the message thread.
    void pollNow();

    class Impl;

private:
    std::unique_ptr<Impl> impl;
};
} // namespace kx
