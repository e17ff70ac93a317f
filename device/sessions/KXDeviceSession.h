#pragma once

#include "device/link/AmplifierTimings.h"
#include "device/sessions/SessionError.h"

#include <cstdint>

class KXDevice;

// One request/answer exchange with an opened amplifier. The caller builds the session with its
// arguments, calls run once, and reads the outcome (a result payload, or error) afterwards.
class KXDeviceSession
{
public:
    KXDeviceSession() = default;
    virtual ~KXDeviceSession() = default;

    KXDeviceSession(const KXDeviceSession&) = delete;
    KXDeviceSession& operator=(const KXDeviceSession&) = delete;

    // Runs execute on a freshly allocated reply slot and releases the slot on every path, also when
    // execute throws (its exceptions pass through). False: error holds the reason.
    virtual bool run(KXDevice* device);

    // How long one framed exchange waits for its answer.
    int32_t replyTimeoutMs = kx::timing::replyWaitMs;
    // The SessionError of the last failure; written only when an operation returns false.
    int32_t error = static_cast<int32_t>(SessionError::None);

protected:
    // The exchange proper, on the given reply slot.
    virtual bool execute(KXDevice* device, int32_t slot) = 0;

    bool fail(SessionError code)
    {
        error = static_cast<int32_t>(code);
        return false;
    }
};

// Releases a reply slot when the scope ends; a failed allocation's -1 is ignored by the device.
class ReplySlotGuard
{
public:
    ReplySlotGuard(KXDevice& device, int32_t slot) : device(device), slot(slot) {}
    ~ReplySlotGuard();

    ReplySlotGuard(const ReplySlotGuard&) = delete;
    ReplySlotGuard& operator=(const ReplySlotGuard&) = delete;

private:
    KXDevice& device;
    const int32_t slot;
};
