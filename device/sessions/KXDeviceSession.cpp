#include "device/sessions/KXDeviceSession.h"

#include "device/link/KXDevice.h"

ReplySlotGuard::~ReplySlotGuard()
{
    device.releaseSlot(static_cast<uint32_t>(slot));
}

bool KXDeviceSession::run(KXDevice* device)
{
    if (device == nullptr)
        return fail(SessionError::NoDevice);

    const int32_t slot = device->allocateSlot();
    const ReplySlotGuard guard(*device, slot);
    if (slot < 0)
        return fail(SessionError::NoReplySlot);
    return execute(device, slot);
}
