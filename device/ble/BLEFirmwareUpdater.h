#pragma once

#include "device/ble/CProduction.h"

#include <memory>
#include <string>

// The version query's answer when the vendor library refuses the firmware file.
inline constexpr const char* bleVersionFileRefused = "-65535";

// Drives the vendor library through one version query and, optionally, one download of the Bluetooth
// module's firmware. Lives on the caller's stack; the vendor object lives exactly as long.
class BLEFirmwareUpdater
{
public:
    class Impl;

    // Initialises the vendor object (if any) and cleans the library's temporary folder.
    explicit BLEFirmwareUpdater(std::unique_ptr<Impl> impl);
    ~BLEFirmwareUpdater();

    BLEFirmwareUpdater(const BLEFirmwareUpdater&) = delete;
    BLEFirmwareUpdater& operator=(const BLEFirmwareUpdater&) = delete;

    // Sets the file on the vendor object and returns its version: "" without a vendor object,
    // bleVersionFileRefused when the library refuses the file.
    std::string getBLEFirmwareVersion(const std::string& path);

    int downloadBLEFirmware();

    // Whether a vendor object was made: without one nothing can reach the Bluetooth module.
    bool hasVendorObject() const;

private:
    std::unique_ptr<Impl> impl;
};

class BLEFirmwareUpdater::Impl
{
public:
    // Takes its vendor object from the installed factory (none on this platform).
    Impl();

    // Downloads the file set by the last version query. Returns the module's completion result
    // (0 = success), or one of the BLEDownloadResult codes. Blocks for up to 33 s.
    int downloadBLEFirmware();

    // The single vendor steps; each returns -1 without a vendor object.
    int initialize();
    int download();
    int setConfiguration(const std::u16string& key, const std::u16string& value);
    int refreshDevice();
    // Negative results are the library's; otherwise version receives the file's version text.
    int setFirmwareFile(const std::u16string& path, std::u16string& version);
    void releaseProduction();

    std::unique_ptr<CProduction> production;
};

std::unique_ptr<BLEFirmwareUpdater::Impl> createBLEFirmwareUpdaterImpl();

// "ble_firmware.fw" in the current working directory, UTF-8.
std::string getBLEFirmwarePath();

// Deletes the vendor library's leftover "lib/lib" folder in the temporary folder and returns the
// outer "lib" folder's path.
std::string prepareTempLibDirectory();
