#pragma once

#include "common/LittleEndian.h"

#include <json/json.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Builds little-endian test inputs word by word.
namespace presettest
{
class Bytes
{
public:
    Bytes& u32(uint32_t v)
    {
        kx::appendLittleEndian32(data, v);
        return *this;
    }
    Bytes& f32(float f)
    {
        kx::appendLittleEndianFloat(data, f);
        return *this;
    }
    Bytes& word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) { return raw({b0, b1, b2, b3}); }
    Bytes& raw(std::initializer_list<uint8_t> bytes)
    {
        data.insert(data.end(), bytes);
        return *this;
    }
    Bytes& text(const std::string& s)
    {
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    operator std::vector<uint8_t>() const { return data; }

    std::vector<uint8_t> data;
};

inline Json::Value parseJson(const std::string& text)
{
    Json::Value root;
    Json::Reader reader;
    if (!reader.parse(text, root))
        throw std::runtime_error("test JSON does not parse: " + text);
    return root;
}

// An exact-size heap copy of the first length bytes, so that ASan sees any read past them.
inline std::vector<uint8_t> prefix(const std::vector<uint8_t>& bytes, size_t length)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(length));
}
} // namespace presettest
