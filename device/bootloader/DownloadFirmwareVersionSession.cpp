#include "device/bootloader/DownloadFirmwareVersionSession.h"

#include "device/link/KXDevice.h"

namespace bootloader
{
bool DownloadFirmwareVersionSession::execute(KXDevice* device, int32_t)
{
    if (device == nullptr)
        return fail(SessionError::NoDevice);
    const int32_t slot = device->getDefaultSlot();
    if (slot == -1)
        return fail(SessionError::NoReplySlot);
    return getFwInfo(device, slot, sendBuffer, replyBuffer, info);
}
} // namespace bootloader
