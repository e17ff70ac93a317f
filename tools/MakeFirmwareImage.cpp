// Writes a stand-in main-controller firmware image: deterministic filler bytes, an interrupt vector
// table at byte 0 and a valid firmware information record at byte 0x400 whose sums match the image.
// The maker's own builds are not available; the updater only needs images with a valid record.
//
// usage: MakeFirmwareImage <output file> <image bytes> <imageWords> <deviceKind>

#include "common/LittleEndian.h"
#include "device/bootloader/FirmwareImageCheck.h"
#include "device/bootloader/FirmwareInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr uint8_t firmwareVersion[4] = {0x01, 0x0B, 0x02, 0x4B};
constexpr uint32_t flashBase = 0x08000000;
constexpr uint32_t stackTop = 0x20030000;
constexpr size_t vectorCount = 64;

// xorshift32: the same bytes on every host and every run.
uint32_t nextFiller(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

bool parseNumber(const char* text, unsigned long& value)
{
    char* end = nullptr;
    value = std::strtoul(text, &end, 10);
    return *text != '\0' && *end == '\0';
}
} // namespace

int main(int argc, char** argv)
{
    unsigned long imageBytes = 0, imageWords = 0, deviceKind = 0;
    if (argc != 5 || !parseNumber(argv[2], imageBytes) || !parseNumber(argv[3], imageWords) ||
        !parseNumber(argv[4], deviceKind) || imageBytes < FirmwareInfo::imageOffset + FirmwareInfo::size ||
        imageWords * 4 > imageBytes)
    {
        std::fprintf(stderr, "usage: %s <output file> <image bytes> <imageWords> <deviceKind>\n", argv[0]);
        return 2;
    }

    std::vector<uint8_t> image(imageBytes);
    uint32_t state = 0x9E3779B9u ^ static_cast<uint32_t>(deviceKind);
    for (auto& byte : image)
        byte = static_cast<uint8_t>(nextFiller(state) >> 24);
    // Bytes beyond the counted words are never zero, so a test sees whether they were flashed.
    for (size_t i = imageWords * 4; i < image.size(); ++i)
        image[i] |= 0x01;

    kx::putLittleEndian32(image.data(), stackTop);
    for (size_t v = 1; v < vectorCount; ++v)
        kx::putLittleEndian32(image.data() + 4 * v, (flashBase + 0x460 + 4 * static_cast<uint32_t>(v)) | 1u);

    FirmwareInfo info;
    std::memcpy(info.tag, "TEMO", 4);
    std::memcpy(info.version, firmwareVersion, sizeof info.version);
    info.imageWords = static_cast<uint32_t>(imageWords);
    info.deviceKind = static_cast<uint32_t>(deviceKind);
    size_t first = 0;
    for (size_t k = 0; k < FirmwareInfo::regionCount; ++k)
    {
        info.regions[k].regionWords = firmwareRegionWords[k];
        info.regions[k].regionSum =
            firmwareRegionSum(image.data(), image.size(), first, firmwareRegionWords[k]);
        first += 4 * size_t{firmwareRegionWords[k]};
    }
    info.totalSum = firmwareTotalSum(image.data(), image.size(), info.imageWords);
    info.toBytes(image.data() + FirmwareInfo::imageOffset);

    const std::string path = argv[1];
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
