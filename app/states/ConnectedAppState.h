#pragma once

#include "app/states/AppState.h"

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>

// Reads the connected amplifier's name, serial number and firmware information on the message
// thread and decides: wrong device, up to date, or the information screen with an update offer.
class ConnectedAppState : public AppState
{
public:
    void enter(StateHost* mainComponent) override;
};

// What the information screen's task carries.
struct ConnectedDeviceInfoTexts
{
    StateHost* mainComponent = nullptr;
    std::string deviceName;
    std::string serialNumber;
    std::string firmwareLine;
    std::string bluetoothLine;
    int deviceKind = 0;
};

// The check itself; runs as one message on the message thread.
void readConnectedDeviceInfo(StateHost* mainComponent);
// The failure code of a name or serial read that raised error, by its type (its text is for people):
// 1, no reply in time, for a timeout; 18, answer not unpackable, for anything else (checksum, unpacking).
int32_t readErrorCode(const std::runtime_error& error);
// UI task: the speaker picture, the device kind and the three rows, then the information view.
void showConnectedDeviceInfo(const ConnectedDeviceInfoTexts& texts);

// Negative when first is older, 0 when equal, positive when newer; -1 when either is empty. Throws
// std::invalid_argument or std::out_of_range for a part that holds no number or too big a one.
int compareVersions(std::string first, std::string second);
// The four bytes as unsigned decimals joined by ".".
std::ostream& formatDottedVersion(std::ostream& out, const uint8_t version[4]);
