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

// Whether the embedded images are the maker's own builds: the build was given them. Otherwise they are
// generated stand-ins with valid records and filler content.
bool embeddedFirmwareIsMakers();
// Whether the updater carries firmware it may write into an amplifier's main controller: the maker's
// images, or the stand-ins once a test has turned them on. Any thread.
bool mainControllerFirmwareCarried();
// Test seam: lets the flows write the stand-ins as if they were the maker's (false withdraws that).
void setStandInFirmwareEnabled(bool enabled);
