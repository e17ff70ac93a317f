#pragma once

#include "device/bootloader/Bootloader.h"
#include "device/sessions/KXDeviceSession.h"

#include <cstdint>

// Reads the bootloader status on the device's default slot, where bootloader answers arrive.
class GetFwStatusSession : public KXDeviceSession
{
public:
    // 8 without a device, 10 when the device has no default slot, 11 when the status query is not
    // sent or not answered.
    bool run(KXDevice* device) override;

    bootloader::MessageBuffer sendBuffer{};
    bootloader::MessageBuffer replyBuffer{};
    uint8_t status = 0;

protected:
    bool execute(KXDevice*, int32_t) override { return true; }
};
