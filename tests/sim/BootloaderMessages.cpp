#include "BootloaderMessages.h"

#include "device/link/SysExFrame.h"

#include <algorithm>

namespace kxtest
{
Bytes rawMessage(const std::string& name, const Bytes& args)
{
    // Sized once: growing a one-byte vector by range inserts trips a false -Warray-bounds in GCC 12 at -O2.
    Bytes message(name.size() + args.size() + 2);
    message.front() = 0xF0;
    std::copy(name.begin(), name.end(), message.begin() + 1);
    std::copy(args.begin(), args.end(), message.begin() + 1 + static_cast<std::ptrdiff_t>(name.size()));
    message.back() = 0xF7;
    return message;
}

Bytes retFwStatus(uint8_t status)
{
    return rawMessage("RetFwStatus", {status});
}

Bytes retFwInfo(const FirmwareInfo& info)
{
    uint8_t record[FirmwareInfo::size];
    info.toBytes(record);
    Bytes packed(FirmwareInfo::size + (FirmwareInfo::size + 6) / 7);
    pack7Bit(packed.data(), record, static_cast<int32_t>(FirmwareInfo::size));
    return rawMessage("RetFwInfo", packed);
}

Bytes retWriteFlash(uint8_t result, const Bytes& offsetBytes)
{
    Bytes args = offsetBytes;
    args.push_back(result);
    return rawMessage("RetWriteFlash", args);
}

uint32_t writeFlashOffset(const Bytes& record)
{
    uint32_t offset = 0;
    for (int group = 0; group < 4; ++group)
        offset |= static_cast<uint32_t>(record.at(static_cast<size_t>(11 + group)) & 0x7F) << (7 * group);
    return offset;
}

Bytes writeFlashPayload(const Bytes& record)
{
    Bytes payload(257);
    if (record.size() >= 310)
        unpack7Bit(record.data() + 15, payload.data(), 294);
    return payload;
}
} // namespace kxtest
