#include "device/payload/StdStringPacker.h"

#include "device/payload/MsgPackMessageHelpers.h"

#include <cstring>

namespace bootloader
{
bool StdStringPacker::pack(uint8_t* buffer, uint32_t capacity, uint8_t*& out, uint32_t& outLength)
{
    if (value.size() > capacity || (buffer == nullptr && !value.empty()))
    {
        kxmsgpack::reportBufferNotEnough();
        return false;
    }
    if (!value.empty())
        std::memcpy(buffer, value.data(), value.size());
    out = buffer;
    outLength = static_cast<uint32_t>(value.size());
    return true;
}

bool StdStringPacker::unpack(const uint8_t* data, uint32_t length)
{
    if (length == 0)
    {
        value.clear();
        return true;
    }
    if (data == nullptr)
        return false;
    value.assign(reinterpret_cast<const char*>(data), length);
    return true;
}
} // namespace bootloader
