#pragma once

#include <cstdint>

// The two main-controller firmware images the updater carries. Image A is for hardware kind 20,
// image B for kind 22; the update flow picks one by the amplifier's own record.
struct FirmwareImage
{
    const uint8_t* data = nullptr;
    int32_t size = 0;
};

FirmwareImage firmwareImageA();
FirmwareImage firmwareImageB();

// The version that the updater offers: image A's version bytes (0x408..0x40B).
bool getBundledFirmwareVersion(uint8_t out[4]);
