#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// The amplifier's payloads and firmware records and the preset formats store numbers little-endian,
// whatever the host.
namespace kx
{
inline void putLittleEndian16(uint8_t* out, uint16_t value)
{
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}

inline void putLittleEndian32(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint16_t getLittleEndian16(const uint8_t* in)
{
    return static_cast<uint16_t>(in[0] | in[1] << 8);
}

inline uint32_t getLittleEndian32(const uint8_t* in)
{
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
           static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

inline uint64_t getLittleEndian64(const uint8_t* in)
{
    return uint64_t(getLittleEndian32(in)) | uint64_t(getLittleEndian32(in + 4)) << 32;
}

// A float kept as its 32-bit pattern.
inline float floatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline float getLittleEndianFloat(const uint8_t* in)
{
    return floatFromBits(getLittleEndian32(in));
}

inline void appendLittleEndian32(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t bytes[4];
    putLittleEndian32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

inline void appendLittleEndianFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendLittleEndian32(out, bits);
}
} // namespace kx
