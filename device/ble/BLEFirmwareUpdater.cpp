#include "device/ble/BLEFirmwareUpdater.h"

#include "device/ble/PlatformFiles.h"
#include "device/ble/ProductionEvents.h"
#include "device/ble/Utf16.h"
#include "device/ble/VendorSeams.h"
#include "device/link/AmplifierTimings.h"
#include "device/link/Clock.h"

#include <juce_core/juce_core.h>

#include <cstring>

namespace
{
constexpr int initializeMode = 1;
constexpr unsigned int refreshTarget = 0x101;
constexpr std::size_t versionBufferUnits = 128;

// The version text ends at its NUL, at the block's end, or when the 128-unit buffer is full.
std::u16string readFirmwareVersion(const DS_FIRMWARE_INFO& info)
{
    std::u16string version;
    for (std::size_t offset = DS_FIRMWARE_INFO::versionOffset;
         offset + sizeof(char16_t) <= DS_FIRMWARE_INFO::size && version.size() + 1 < versionBufferUnits;
         offset += sizeof(char16_t))
    {
        char16_t unit;
        std::memcpy(&unit, info.bytes + offset, sizeof unit);
        if (unit == 0)
            break;
        version.push_back(unit);
    }
    return version;
}
} // namespace

BLEFirmwareUpdater::BLEFirmwareUpdater(std::unique_ptr<Impl> implToOwn) : impl(std::move(implToOwn))
{
    if (impl == nullptr)
        return;
    if (impl->production != nullptr)
        impl->initialize();
    prepareTempLibDirectory();
}

BLEFirmwareUpdater::~BLEFirmwareUpdater() = default;

std::string BLEFirmwareUpdater::getBLEFirmwareVersion(const std::string& path)
{
    if (impl == nullptr || impl->production == nullptr)
        return {};
    std::u16string version;
    if (impl->setFirmwareFile(toWideString(path), version) < 0)
        return bleVersionFileRefused;
    char narrow[versionBufferUnits];
    narrowUtf16(version.c_str(), narrow, sizeof narrow);
    return narrow;
}

int BLEFirmwareUpdater::downloadBLEFirmware()
{
    return impl != nullptr ? impl->downloadBLEFirmware() : bleResultNoProduction;
}

bool BLEFirmwareUpdater::hasVendorObject() const
{
    return impl != nullptr && impl->production != nullptr;
}

BLEFirmwareUpdater::Impl::Impl() : production(makeProduction()) {}

int BLEFirmwareUpdater::Impl::downloadBLEFirmware()
{
    if (production == nullptr)
        return bleResultNoProduction;

    // A status left over from an earlier download must not pass for readiness.
    bleModuleStatus = 0;
    setConfiguration(u"PRODUCTION", u"1");
    setConfiguration(u"FLASH_ERASE", u"1");
    setConfiguration(u"RESTART", u"1");
    refreshDevice();
    kx::sleepFor(kx::timing::moduleReadyWaitMs);
    if (bleModuleStatus != 1)
        return bleResultModuleNotReady;
    return download();
}

int BLEFirmwareUpdater::Impl::initialize()
{
    return production != nullptr ? production->Initialize(initializeMode, onProductionEvent)
                                 : bleResultNoProduction;
}

int BLEFirmwareUpdater::Impl::download()
{
    if (production == nullptr)
        return bleResultNoProduction;
    beginBLEDownload();
    production->Download();
    for (int waited = 0; bleDownloadBusy == 1 && waited < kx::timing::downloadLimitMs;
         waited += kx::timing::downloadPollMs)
        kx::sleepFor(kx::timing::downloadPollMs);
    return finishBLEDownloadWait(bleResultTimedOut);
}

int BLEFirmwareUpdater::Impl::setConfiguration(const std::u16string& key, const std::u16string& value)
{
    if (production == nullptr)
        return bleResultNoProduction;
    production->SetConfiguration(key.c_str(), value.c_str(), 0);
    return 0;
}

int BLEFirmwareUpdater::Impl::refreshDevice()
{
    return production != nullptr ? production->RefreshDevice(refreshTarget, 0) : bleResultNoProduction;
}

int BLEFirmwareUpdater::Impl::setFirmwareFile(const std::u16string& path, std::u16string& version)
{
    if (production == nullptr)
        return bleResultNoProduction;
    DS_FIRMWARE_INFO info{};
    const int result = production->SetFirmwareFile(path.c_str(), &info);
    if (result < 0)
        return result;
    version = readFirmwareVersion(info);
    return 0;
}

void BLEFirmwareUpdater::Impl::releaseProduction()
{
    production.reset();
}

std::unique_ptr<BLEFirmwareUpdater::Impl> createBLEFirmwareUpdaterImpl()
{
    return std::make_unique<BLEFirmwareUpdater::Impl>();
}

std::string getBLEFirmwarePath()
{
    return juce::File::getCurrentWorkingDirectory()
        .getChildFile("ble_firmware.fw")
        .getFullPathName()
        .toStdString();
}

std::string prepareTempLibDirectory()
{
    const auto outer = userTempFolder().getChildFile("lib");
    const auto inner = outer.getChildFile("lib");
    // Through a linked outer folder the inner one would lie somewhere else: leave that alone.
    if (!outer.isSymbolicLink() && pathExists(inner))
        inner.deleteRecursively(false);
    return outer.getFullPathName().toStdString();
}
