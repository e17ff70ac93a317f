#pragma once

#include "device/bootloader/FirmwareImages.h"

namespace kxtest
{
// Lets the flows write the embedded stand-in images for as long as it lives, as a build with the
// maker's images writes those: the tests that flash through the window or check for an update offer.
class ScopedStandInFirmware
{
public:
    ScopedStandInFirmware() { setStandInFirmwareEnabled(true); }
    ~ScopedStandInFirmware() { setStandInFirmwareEnabled(false); }

    ScopedStandInFirmware(const ScopedStandInFirmware&) = delete;
    ScopedStandInFirmware& operator=(const ScopedStandInFirmware&) = delete;
};
} // namespace kxtest
