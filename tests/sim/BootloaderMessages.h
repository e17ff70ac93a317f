#pragma once

#include "device/bootloader/FirmwareInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kxtest
{
using Bytes = std::vector<uint8_t>;

// F0, the ASCII name, the argument bytes, F7: the form of every bootloader message.
Bytes rawMessage(const std::string& name, const Bytes& args = {});

// The amplifier's answers as a bootloader sends them.
Bytes retFwStatus(uint8_t status);
Bytes retFwInfo(const FirmwareInfo& info);
// Echoes the record's four offset bytes; result 1 accepts the record.
Bytes retWriteFlash(uint8_t result, const Bytes& offsetBytes = {0, 0, 0, 0});

// The image offset that a WriteFlash record carries in its four 7-bit groups.
uint32_t writeFlashOffset(const Bytes& record);
// The 257 unpacked bytes of a WriteFlash record: 256 data bytes and their sum.
Bytes writeFlashPayload(const Bytes& record);
} // namespace kxtest
