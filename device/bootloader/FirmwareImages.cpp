#include "device/bootloader/FirmwareImages.h"

#include "device/bootloader/FirmwareInfo.h"

#include <BinaryData.h>

#include <atomic>
#include <cstring>

namespace
{
std::atomic<bool> standInsEnabled{false};

FirmwareImage embedded(const char* data, int size)
{
    return {reinterpret_cast<const uint8_t*>(data), static_cast<int32_t>(size)};
}
} // namespace

FirmwareImage firmwareImageA()
{
    return embedded(BinaryData::Checksumed_vorra_10_speaker_bin,
                    BinaryData::Checksumed_vorra_10_speaker_binSize);
}

FirmwareImage firmwareImageB()
{
    return embedded(BinaryData::Checksumed_vorra_10_speaker_GD32_bin,
                    BinaryData::Checksumed_vorra_10_speaker_GD32_binSize);
}

bool getBundledFirmwareVersion(uint8_t out[4])
{
    constexpr size_t versionOffset = FirmwareInfo::imageOffset + 8;
    std::memcpy(out, firmwareImageA().data + versionOffset, 4);
    return true;
}

bool embeddedFirmwareIsMakers()
{
#ifdef KX_MAKER_FIRMWARE
    return true;
#else
    return false;
#endif
}

bool mainControllerFirmwareCarried()
{
    return embeddedFirmwareIsMakers() || standInsEnabled.load();
}

void setStandInFirmwareEnabled(bool enabled)
{
    standInsEnabled = enabled;
}
