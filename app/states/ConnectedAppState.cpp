#include "app/states/ConnectedAppState.h"

#include "app/states/StateHost.h"
#include "app/states/UpdateResultAppState.h"
#include "app/views/UiConstants.h"
#include "device/ble/BLEFirmwareUpdater.h"
#include "device/bootloader/DownloadFirmwareVersionSession.h"
#include "device/bootloader/FirmwareImages.h"
#include "device/midi/DeviceManager.h"
#include "device/midi/KXUsbMidiTz.h"
#include "device/sessions/DeviceInfoSessions.h"
#include "device/sessions/SessionFailures.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace
{
std::string dottedVersion(const uint8_t version[4])
{
    std::ostringstream out;
    formatDottedVersion(out, version);
    return out.str();
}

// The amplifier's Bluetooth version: its four bytes as characters up to the first NUL.
std::string deviceBluetoothText(const FirmwareInfo& info)
{
    std::string text;
    for (uint8_t byte : info.bluetoothVersion)
    {
        if (byte == 0)
            break;
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

// The Bluetooth firmware file's version, cut to 4 characters, and whether the module can be updated
// at all: without a vendor object nothing reaches it.
struct FileBluetooth
{
    bool updatable = false;
    std::string version; // empty when the file's version is unknown
};

FileBluetooth fileBluetooth()
{
    BLEFirmwareUpdater updater(createBLEFirmwareUpdaterImpl());
    if (!updater.hasVendorObject())
        return {};
    const std::string version = updater.getBLEFirmwareVersion(getBLEFirmwarePath());
    if (version.empty() || version == bleVersionFileRefused)
        return {true, {}};
    return {true, version.substr(0, 4)};
}

// A version text that holds no number (the amplifier's Bluetooth bytes are free text) counts as
// unknown, like an empty one: the update is offered rather than the check failing.
int compareOrUnknown(const std::string& first, const std::string& second)
{
    try
    {
        return compareVersions(first, second);
    }
    catch (const std::logic_error&)
    {
        return -1;
    }
}

template <typename Session>
std::string readText(KXUsbMidiTz* device)
{
    auto session = std::make_shared<Session>();
    session->run(device);
    return session->response.value;
}

int32_t wrongDeviceByName(const std::string& name)
{
    if (name == "Vorra Duro")
        return static_cast<int32_t>(WrongDeviceCode::DuroModel);
    if (name == "Vorra Fen")
        return static_cast<int32_t>(WrongDeviceCode::FenModel);
    return 0;
}

int32_t wrongDeviceBySerial(const std::string& serial)
{
    const std::string prefix = serial.substr(0, 4);
    if (prefix == "R731")
        return static_cast<int32_t>(WrongDeviceCode::DuroModel);
    if (prefix == "R842")
        return static_cast<int32_t>(WrongDeviceCode::FenModel);
    return 0;
}

// x - y, kept within int: only its sign matters, and parts near the int limits must not overflow.
int difference(int x, int y)
{
    const int64_t wide = static_cast<int64_t>(x) - static_cast<int64_t>(y);
    return static_cast<int>(
        std::clamp<int64_t>(wide, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void showResult(StateHost* mainComponent, UpdateResultKind kind, int32_t code)
{
    mainComponent->setState(std::make_unique<UpdateResultAppState>(kind, code));
}
} // namespace

int32_t readErrorCode(const std::runtime_error& error)
{
    if (dynamic_cast<const kx::DeviceReadingTimeout*>(&error) != nullptr)
        return static_cast<int32_t>(SessionError::NoReply);
    return static_cast<int32_t>(SessionError::ReplyUnpackFailed);
}

void ConnectedAppState::enter(StateHost* mainComponent)
{
    mainComponent->currentStateTicket().callAsync([mainComponent]
                                                  { readConnectedDeviceInfo(mainComponent); });
}

void readConnectedDeviceInfo(StateHost* mainComponent)
{
    auto* manager = kx::DeviceManager::getInstance();
    KXUsbMidiTz* device = manager->getCurrentDevice();

    std::string name;
    std::string serial;
    try
    {
        name = readText<kx::DeviceNameSession>(device);
        serial = readText<kx::SerialNumberSession>(device);
    }
    catch (const std::runtime_error& error)
    {
        showResult(mainComponent, UpdateResultKind::Failed, readErrorCode(error));
        return;
    }

    bool forced = false;
    if (name != "Vorra TEMO")
    {
        std::cout << "Connected device name:" << name << std::endl;
        std::cout << "Connected device sn:" << serial << std::endl;
        int32_t wrongDevice = wrongDeviceByName(name);
        if (wrongDevice == 0)
            wrongDevice = wrongDeviceBySerial(serial);
        if (wrongDevice != 0)
        {
            showResult(mainComponent, UpdateResultKind::WrongDevice, wrongDevice);
            return;
        }
        forced = true;
    }

    bootloader::DownloadFirmwareVersionSession firmwareRead;
    if (!firmwareRead.run(device))
    {
        // Without the record the hardware kind is unknown, and with it the image to flash.
        const int32_t code =
            firmwareRead.error != 0 ? firmwareRead.error : static_cast<int32_t>(SessionError::FwInfoFailed);
        showResult(mainComponent, UpdateResultKind::Failed, code);
        return;
    }
    const FirmwareInfo info = firmwareRead.info;

    const std::string deviceFirmware = dottedVersion(info.version);
    const std::string deviceBluetooth = deviceBluetoothText(info);
    uint8_t bundled[4] = {};
    getBundledFirmwareVersion(bundled);
    const std::string imageFirmware = dottedVersion(bundled);
    const FileBluetooth file = fileBluetooth();

    // Without firmware it may write, the updater can neither offer the main controller an update nor
    // call it up to date; without the vendor library the Bluetooth module is never due.
    const bool firmwareCarried = mainControllerFirmwareCarried();
    const int firmwareComparison = firmwareCarried ? compareOrUnknown(deviceFirmware, imageFirmware) : 0;
    const int bluetoothComparison = file.updatable ? compareOrUnknown(deviceBluetooth, file.version) : 0;
    if (!firmwareCarried)
        std::cout << "This updater carries no firmware for the main controller: it shows the amplifier's "
                     "versions but cannot update it"
                  << std::endl;

    std::string firmwareLine = deviceFirmware;
    std::string bluetoothLine = deviceBluetooth.empty() ? std::string("N/A") : deviceBluetooth;
    if (forced)
    {
        if (firmwareCarried)
            firmwareLine += " -> " + imageFirmware;
    }
    else if (firmwareComparison < 0 || bluetoothComparison < 0)
    {
        if (firmwareComparison < 0)
            firmwareLine += " -> " + imageFirmware;
        if (bluetoothComparison < 0)
            bluetoothLine += " -> " + file.version;
    }
    else if (firmwareCarried)
    {
        showResult(mainComponent, UpdateResultKind::UpToDate, 0);
        return;
    }

    ConnectedDeviceInfoTexts texts{mainComponent, name,          serial,
                                   firmwareLine,  bluetoothLine, static_cast<int>(info.deviceKind)};
    mainComponent->postUiTask([texts] { showConnectedDeviceInfo(texts); });
    manager->startPolling();
    mainComponent->triggerAsyncUpdate();
}

void showConnectedDeviceInfo(const ConnectedDeviceInfoTexts& texts)
{
    StateHost* main = texts.mainComponent;
    main->setDevicePicture(BinaryData::pexilSpeaker_png, BinaryData::pexilSpeaker_pngSize);
    main->deviceKind = texts.deviceKind;
    auto& rows = main->connectedDeviceInfoView->infoRows;
    if (rows.size() >= 3)
    {
        rows[0]->valueLabel->setText(texts.serialNumber, juce::dontSendNotification);
        rows[1]->valueLabel->setText(texts.firmwareLine, juce::dontSendNotification);
        rows[2]->valueLabel->setText(texts.bluetoothLine, juce::dontSendNotification);
    }
    main->showOnlyView(*main->connectedDeviceInfoView);
    main->resized();
}

int compareVersions(std::string first, std::string second)
{
    if (first.empty() || second.empty())
        return -1;
    size_t i = first.find('.');
    size_t j = second.find('.');
    while (i != std::string::npos)
    {
        const int x = std::stoi(first.substr(0, i));
        const int y = std::stoi(j != std::string::npos ? second.substr(0, j) : second);
        if (x != y)
            return difference(x, y);
        first = first.substr(i + 1);
        if (j != std::string::npos)
            second = second.substr(j + 1);
        i = first.find('.');
        j = second.find('.');
    }
    return difference(std::stoi(first), std::stoi(second));
}

std::ostream& formatDottedVersion(std::ostream& out, const uint8_t version[4])
{
    for (int index = 0; index < 4; ++index)
    {
        if (index > 0)
            out << '.';
        out << static_cast<unsigned>(version[index]);
    }
    return out;
}
