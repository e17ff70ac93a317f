#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kxpreset
{
// Read cursor over one preset section. Every read checks the bytes left: stored sections come
// from outside and their counts and lengths are not trusted. A failed read leaves pos unchanged.
struct SectionReader
{
    uint32_t pos = 0;
    const std::vector<uint8_t>* bytes = nullptr;

    size_t remaining() const;
    bool readU32(uint32_t& value);
    bool readI32(int32_t& value);
    bool readF32(float& value);
    bool readText(uint32_t length, std::string& text);
    bool skip(uint64_t count);
};
} // namespace kxpreset
