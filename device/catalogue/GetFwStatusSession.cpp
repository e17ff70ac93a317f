#include "device/catalogue/GetFwStatusSession.h"

#include "device/link/KXDevice.h"

bool GetFwStatusSession::run(KXDevice* device)
{
    if (device == nullptr)
        return fail(SessionError::NoDevice);
    const int32_t slot = device->getDefaultSlot();
    if (slot < 0)
        return fail(SessionError::NoReplySlot);
    if (!getFwStatus(device, slot, sendBuffer, replyBuffer, status))
        return fail(SessionError::FwStatusQueryFailed);
    return true;
}
