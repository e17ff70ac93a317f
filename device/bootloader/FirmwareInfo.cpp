#include "device/bootloader/FirmwareInfo.h"

#include "common/LittleEndian.h"

#include <cstring>

namespace
{
constexpr size_t regionsOffset = 20;
constexpr size_t deviceKindOffset = 84;
constexpr size_t bluetoothVersionOffset = 88;
} // namespace

FirmwareInfo FirmwareInfo::fromBytes(const uint8_t* bytes)
{
    FirmwareInfo info;
    std::memcpy(info.tag, bytes, sizeof info.tag);
    std::memcpy(info.version, bytes + 8, sizeof info.version);
    info.imageWords = kx::getLittleEndian32(bytes + 12);
    info.totalSum = kx::getLittleEndian32(bytes + 16);
    for (size_t k = 0; k < regionCount; ++k)
    {
        info.regions[k].regionWords = kx::getLittleEndian32(bytes + regionsOffset + 8 * k);
        info.regions[k].regionSum = kx::getLittleEndian32(bytes + regionsOffset + 8 * k + 4);
    }
    info.deviceKind = kx::getLittleEndian32(bytes + deviceKindOffset);
    std::memcpy(info.bluetoothVersion, bytes + bluetoothVersionOffset, sizeof info.bluetoothVersion);
    return info;
}

void FirmwareInfo::toBytes(uint8_t* out) const
{
    std::memcpy(out, tag, sizeof tag);
    std::memcpy(out + 8, version, sizeof version);
    kx::putLittleEndian32(out + 12, imageWords);
    kx::putLittleEndian32(out + 16, totalSum);
    for (size_t k = 0; k < regionCount; ++k)
    {
        kx::putLittleEndian32(out + regionsOffset + 8 * k, regions[k].regionWords);
        kx::putLittleEndian32(out + regionsOffset + 8 * k + 4, regions[k].regionSum);
    }
    kx::putLittleEndian32(out + deviceKindOffset, deviceKind);
    std::memcpy(out + bluetoothVersionOffset, bluetoothVersion, sizeof bluetoothVersion);
}

uint32_t readImageWord(const uint8_t* image, size_t imageSize, size_t offset)
{
    if (offset + 4 <= imageSize)
        return kx::getLittleEndian32(image + offset);

    uint8_t word[4] = {};
    for (size_t i = 0; offset + i < imageSize && i < 4; ++i)
        word[i] = image[offset + i];
    return kx::getLittleEndian32(word);
}

uint32_t firmwareTotalSum(const uint8_t* image, size_t imageSize, uint32_t words)
{
    uint32_t sum = 0;
    for (size_t offset = 0; offset < size_t{words} * 4; offset += 4)
        if (!isFirmwareInfoByte(offset))
            sum += readImageWord(image, imageSize, offset);
    return sum;
}
