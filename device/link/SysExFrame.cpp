#include "device/link/SysExFrame.h"

#include <cstring>

namespace
{
constexpr int32_t headerSize = 6;
constexpr int32_t frameBufferSize = 1024;
constexpr bool isLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Whole groups go through one 64-bit word: the seven high bits are gathered into the flags byte by
// one multiplication (no two partial products share a bit), and unpacking spreads them back likewise.
constexpr uint64_t lowSevenBytesHighBits = 0x0080808080808080ull;
constexpr uint64_t lowSevenBytesLowBits = 0x007F7F7F7F7F7F7Full;
constexpr uint64_t gatherHighBits = 0x0102040810204000ull;
constexpr uint64_t spreadFlags = 0x0002040810204080ull;

inline uint64_t load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void store64(uint8_t* p, uint64_t v)
{
    std::memcpy(p, &v, sizeof(v));
}
} // namespace

int32_t pack7Bit(uint8_t* out, const uint8_t* in, int32_t n)
{
    int32_t written = 0;
    int32_t groupStart = 0;
    // 8-byte loads and stores stay inside both buffers while another group follows this one.
    if constexpr (isLittleEndian)
    {
        for (; groupStart + 8 <= n; groupStart += 7)
        {
            const uint64_t v = load64(in + groupStart);
            out[written] =
                static_cast<uint8_t>((((v & lowSevenBytesHighBits) >> 7) * gatherHighBits) >> 56) & 0x7F;
            store64(out + written + 1, v & lowSevenBytesLowBits);
            written += 8;
        }
    }
    for (; groupStart < n; groupStart += 7)
    {
        const int32_t groupSize = (n - groupStart < 7) ? n - groupStart : 7;
        uint8_t flags = 0;
        uint8_t* flagsByte = out + written++;
        for (int32_t i = 0; i < groupSize; ++i)
        {
            const uint8_t b = in[groupStart + i];
            flags |= static_cast<uint8_t>((b >> 7) << i);
            out[written++] = b & 0x7F;
        }
        *flagsByte = flags;
    }
    return written;
}

int32_t unpack7Bit(const uint8_t* in, uint8_t* out, uint32_t n)
{
    uint32_t written = 0;
    uint32_t groupStart = 0;
    if constexpr (isLittleEndian)
    {
        // A full group is 8 packed bytes; the 8-byte store needs one more group to follow.
        for (; groupStart + 16 <= n; groupStart += 8)
        {
            const uint64_t flags = in[groupStart] & 0x7F;
            const uint64_t data = load64(in + groupStart + 1) & 0x00FFFFFFFFFFFFFFull;
            store64(out + written, data | ((flags * spreadFlags) & lowSevenBytesHighBits));
            written += 7;
        }
    }
    for (; groupStart < n; groupStart += 8)
    {
        const uint8_t flags = in[groupStart];
        const uint32_t dataCount = (n - groupStart - 1 < 7) ? n - groupStart - 1 : 7;
        for (uint32_t i = 0; i < dataCount; ++i)
        {
            const uint8_t b = in[groupStart + 1 + i];
            out[written++] = ((flags >> i) & 1) ? static_cast<uint8_t>(b | 0x80) : b;
        }
    }
    return static_cast<int32_t>(written);
}

uint8_t sysExChecksum(const uint8_t* packed, int32_t len)
{
    uint8_t sum = 0;
    for (int32_t i = 0; i < len; ++i)
        sum ^= packed[i];
    return sum & 0x7F;
}

int32_t buildSysExFrame(uint8_t slot, uint8_t command, uint8_t subCommand, const uint8_t* payload,
                        int32_t payloadLen, uint8_t* out)
{
    if (out == nullptr)
        return 0;

    out[0] = 0xF0;
    out[1] = 0x01;
    out[2] = slot;
    out[3] = 0x00;
    out[4] = command;
    out[5] = subCommand;

    int32_t end = headerSize;
    if (payload != nullptr && payloadLen > 0)
        end += pack7Bit(out + headerSize, payload, payloadLen);

    out[3] = sysExChecksum(out + headerSize, end - headerSize);
    out[end] = 0xF7;
    return end + 1;
}

bool isValidSysExFrame(const uint8_t* frame, uint32_t len)
{
    if (frame == nullptr || len < 7)
        return false;
    if (frame[0] != 0xF0 || frame[len - 1] != 0xF7)
        return false;
    return sysExChecksum(frame + headerSize, static_cast<int32_t>(len) - 7) == frame[3];
}

int32_t unpackSysExPayload(const uint8_t* frame, int32_t len, uint8_t* out)
{
    return unpack7Bit(frame + headerSize, out, static_cast<uint32_t>(len - 7));
}

uint8_t getSysExSlot(const uint8_t* frame)
{
    return frame[2];
}
uint8_t getSysExCommand(const uint8_t* frame)
{
    return frame[4];
}
uint8_t getSysExSubCommand(const uint8_t* frame)
{
    return frame[5];
}

int32_t sysExHeaderSize()
{
    return headerSize;
}
int32_t sysExFrameBufferSize()
{
    return frameBufferSize;
}
