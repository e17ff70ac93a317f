#pragma once

#include <cstdint>

// The amplifier's payloads and firmware records store numbers little-endian, whatever the host.

inline void putLittleEndian32(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void putLittleEndian16(uint8_t* out, uint16_t value)
{
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}

inline uint32_t getLittleEndian32(const uint8_t* in)
{
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
           static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

inline uint16_t getLittleEndian16(const uint8_t* in)
{
    return static_cast<uint16_t>(in[0] | in[1] << 8);
}
