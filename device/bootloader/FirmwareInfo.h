#pragma once

#include <cstddef>
#include <cstdint>

// One flash region of the main controller: its size and the 32-bit sum of its words.
struct FirmwareRegionInfo
{
    uint32_t regionWords = 0;
    uint32_t regionSum = 0;
};

// The firmware information record: what the bootloader reports in RetFwInfo, and what every
// firmware image carries at byte 0x400. On the wire and in the image it is 92 bytes, little-endian,
// no padding; fromBytes/toBytes convert explicitly so the host's byte order does not matter.
struct FirmwareInfo
{
    static constexpr size_t size = 92;
    static constexpr size_t regionCount = 8;
    // Where the record sits in an image.
    static constexpr size_t imageOffset = 0x400;

    uint8_t tag[8] = {};
    uint8_t version[4] = {};
    uint32_t imageWords = 0;
    uint32_t totalSum = 0;
    FirmwareRegionInfo regions[regionCount] = {};
    uint32_t deviceKind = 0;
    uint8_t bluetoothVersion[4] = {};

    // Reads the 92 bytes at bytes.
    static FirmwareInfo fromBytes(const uint8_t* bytes);
    // Writes the 92 bytes to out.
    void toBytes(uint8_t* out) const;
};

static_assert(sizeof(FirmwareInfo) == FirmwareInfo::size, "FirmwareInfo must have no padding");

// The little-endian word at image byte offset; bytes beyond the image's end read as zero, so the
// last, partial word of an image whose length is not a multiple of 4 never reads past the image.
uint32_t readImageWord(const uint8_t* image, size_t imageSize, size_t offset);

// True for the image bytes of the record itself (0x400 to 0x45B), which no checksum covers.
inline bool isFirmwareInfoByte(size_t offset)
{
    return offset >= FirmwareInfo::imageOffset && offset < FirmwareInfo::imageOffset + FirmwareInfo::size;
}

// The record's totalSum: the wrap-around sum of the first words image words, the record left out.
uint32_t firmwareTotalSum(const uint8_t* image, size_t imageSize, uint32_t words);
