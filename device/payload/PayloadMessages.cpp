#include "device/payload/PayloadMessages.h"

namespace kxmsgpack
{
bool CNull::pack(uint8_t*, uint32_t, uint8_t*&, uint32_t&)
{
    return true;
}

bool CNull::unpack(const uint8_t*, uint32_t)
{
    return true;
}
} // namespace kxmsgpack
