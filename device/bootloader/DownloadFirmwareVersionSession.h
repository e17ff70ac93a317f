#pragma once

#include "device/bootloader/Bootloader.h"
#include "device/sessions/KXDeviceSession.h"

namespace bootloader
{
// Reads the amplifier's firmware information record (version, hardware kind, Bluetooth version). info stays
// zero when the read fails, because the connected-device check reads it regardless.
class DownloadFirmwareVersionSession : public KXDeviceSession
{
public:
    MessageBuffer sendBuffer{};
    MessageBuffer replyBuffer{};
    FirmwareInfo info{};

protected:
    // The bootloader answers on the default slot; the slot that run allocated stays idle.
    bool execute(KXDevice* device, int32_t slot) override;
};
} // namespace bootloader
