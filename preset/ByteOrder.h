#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// Every multi-byte number of the preset formats is little-endian, whatever the host.
namespace kxpreset
{
inline uint32_t loadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint64_t loadU64(const uint8_t* p)
{
    return uint64_t(loadU32(p)) | uint64_t(loadU32(p + 4)) << 32;
}

inline void storeU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

inline float f32FromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline float loadF32(const uint8_t* p)
{
    return f32FromBits(loadU32(p));
}

inline void appendU32(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t b[4];
    storeU32(b, v);
    out.insert(out.end(), b, b + 4);
}

inline void appendF32(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    appendU32(out, bits);
}
} // namespace kxpreset
