#include "device/bootloader/FirmwareImageCheck.h"

#include <cstring>
#include <string>

namespace
{
constexpr char firmwareTag[8] = {'T', 'E', 'M', 'O', 0, 0, 0, 0};

std::string words(uint32_t count)
{
    return std::to_string(count) + " words";
}
} // namespace

uint32_t firmwareRegionSum(const uint8_t* image, size_t imageSize, size_t first, size_t words)
{
    uint32_t sum = 0;
    for (size_t offset = first; offset < first + 4 * words && offset < imageSize; offset += 4)
        if (!isFirmwareInfoByte(offset))
            sum += readImageWord(image, imageSize, offset);
    return sum;
}

std::string firmwareImageProblem(const uint8_t* image, size_t imageSize, uint32_t deviceKind)
{
    if (image == nullptr || imageSize < FirmwareInfo::imageOffset + FirmwareInfo::size)
        return std::to_string(imageSize) + " bytes are too few to hold the firmware record at byte 0x400";
    if (imageSize > firmwareFlashBytes)
        return std::to_string(imageSize) + " bytes do not fit the main controller's " +
               std::to_string(firmwareFlashBytes) + "-byte flash";

    const FirmwareInfo info = FirmwareInfo::fromBytes(image + FirmwareInfo::imageOffset);
    if (std::memcmp(info.tag, firmwareTag, sizeof firmwareTag) != 0)
        return "the record's tag is not \"TEMO\"";
    if (info.deviceKind != deviceKind)
        return "the record is for hardware kind " + std::to_string(info.deviceKind) + ", not " +
               std::to_string(deviceKind);
    if (size_t{info.imageWords} * 4 > imageSize)
        return "the record counts " + words(info.imageWords) + ", more than the image's " +
               std::to_string(imageSize) + " bytes";

    size_t first = 0;
    for (size_t k = 0; k < FirmwareInfo::regionCount; ++k)
    {
        const FirmwareRegionInfo& region = info.regions[k];
        const std::string name = "region " + std::to_string(k);
        if (region.regionWords != firmwareRegionWords[k])
            return name + " has " + words(region.regionWords) + " instead of " +
                   words(firmwareRegionWords[k]);
        if (region.regionSum != firmwareRegionSum(image, imageSize, first, region.regionWords))
            return name + "'s sum does not match its words";
        first += 4 * size_t{region.regionWords};
    }
    if (info.totalSum != firmwareTotalSum(image, imageSize, info.imageWords))
        return "the total sum does not match the counted words";
    return {};
}
