#pragma once

#include <cstdint>

namespace kxhw
{
// Receiver of messages that no reply slot takes. Nothing in the updater installs one.
class KXDeviceEventDelegate
{
public:
    virtual ~KXDeviceEventDelegate() = default;
    virtual void onDeviceMessage(const uint8_t* bytes, int32_t len) = 0;
    virtual void onMalformedMessage(const uint8_t* bytes, int32_t len) = 0;
};
} // namespace kxhw
