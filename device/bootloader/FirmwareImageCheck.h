#pragma once

#include "device/bootloader/FirmwareInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>

// What makes a main-controller firmware image valid: the layout that the image generator writes and
// that the build demands of the maker's images before it embeds them.

// The main controller's flash regions, in 32-bit words, as every image's record lists them.
inline constexpr uint32_t firmwareRegionWords[FirmwareInfo::regionCount] = {4096,  4096,  16384, 32768,
                                                                            32768, 32768, 32768, 32768};
// The flash that the regions cover, in bytes: no image is longer.
inline constexpr size_t firmwareFlashBytes = 753664;

// The wrap-around sum of the words of the region that starts at image byte first and holds words words,
// as far as they lie in the image; the record's own bytes are left out, a partial last word is padded
// with zeros.
uint32_t firmwareRegionSum(const uint8_t* image, size_t imageSize, size_t first, size_t words);

// Why the image cannot be flashed into hardware of this kind, in a few words; empty when it is valid:
// its tag, kind, region sizes, sizes and sums all as the record at 0x400 must have them.
std::string firmwareImageProblem(const uint8_t* image, size_t imageSize, uint32_t deviceKind);
