#pragma once

#include "device/payload/CMessage.h"

#include <string>

namespace bootloader
{
// A payload copied raw, without MessagePack: the answer payload of the device name and serial reads.
class StdStringPacker : public kxmsgpack::CMessage<std::string>
{
public:
    // Refuses a text larger than the buffer.
    bool pack(uint8_t* buffer, uint32_t capacity, uint8_t*& out, uint32_t& outLength) override;
    // The whole payload becomes the text, zero bytes included.
    bool unpack(const uint8_t* data, uint32_t length) override;
};
} // namespace bootloader
