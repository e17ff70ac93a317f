#include "device/FirmwareInfo.h"

#include <cstring>

namespace
{
uint32_t readLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void writeLE32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

constexpr size_t regionsOffset = 20;
constexpr size_t deviceKindOffset = 84;
constexpr size_t bluetoothVersionOffset = 88;
} // namespace

FirmwareInfo FirmwareInfo::fromBytes(const uint8_t* bytes)
{
    FirmwareInfo info;
    std::memcpy(info.tag, bytes, sizeof info.tag);
    std::memcpy(info.version, bytes + 8, sizeof info.version);
    info.imageWords = readLE32(bytes + 12);
    info.totalSum = readLE32(bytes + 16);
    for (size_t k = 0; k < regionCount; ++k)
    {
        info.regions[k].regionWords = readLE32(bytes + regionsOffset + 8 * k);
        info.regions[k].regionSum = readLE32(bytes + regionsOffset + 8 * k + 4);
    }
    info.deviceKind = readLE32(bytes + deviceKindOffset);
    std::memcpy(info.bluetoothVersion, bytes + bluetoothVersionOffset, sizeof info.bluetoothVersion);
    return info;
}

void FirmwareInfo::toBytes(uint8_t* out) const
{
    std::memcpy(out, tag, sizeof tag);
    std::memcpy(out + 8, version, sizeof version);
    writeLE32(out + 12, imageWords);
    writeLE32(out + 16, totalSum);
    for (size_t k = 0; k < regionCount; ++k)
    {
        writeLE32(out + regionsOffset + 8 * k, regions[k].regionWords);
        writeLE32(out + regionsOffset + 8 * k + 4, regions[k].regionSum);
    }
    writeLE32(out + deviceKindOffset, deviceKind);
    std::memcpy(out + bluetoothVersionOffset, bluetoothVersion, sizeof bluetoothVersion);
}

uint32_t readImageWord(const uint8_t* image, size_t imageSize, size_t offset)
{
    if (offset + 4 <= imageSize)
        return readLE32(image + offset);

    uint8_t word[4] = {};
    for (size_t i = 0; offset + i < imageSize && i < 4; ++i)
        word[i] = image[offset + i];
    return readLE32(word);
}

uint32_t firmwareTotalSum(const uint8_t* image, size_t imageSize, uint32_t words)
{
    uint32_t sum = 0;
    for (size_t offset = 0; offset < size_t{words} * 4; offset += 4)
        if (!isFirmwareInfoByte(offset))
            sum += readImageWord(image, imageSize, offset);
    return sum;
}
