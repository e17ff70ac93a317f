#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kxmsgpack
{
// Texts live in fixed arrays; their length fields count the characters plus the terminating zero.
constexpr uint32_t textCapacity = 32;

struct SwitchPresetParam
{
    uint32_t preset = 0;
    uint32_t bank = 0;
};

struct ReplaceDspModule
{
    uint32_t firstNameLength = 0;
    char firstName[textCapacity] = {};
    uint32_t secondNameLength = 0;
    char secondName[textCapacity] = {};
};

struct SetDspOnOffParam
{
    uint32_t nameLength = 0;
    char name[textCapacity] = {};
    bool on = false;
};

struct GetDspParam
{
    uint32_t nameLength = 0;
    char name[textCapacity] = {};
    uint32_t index = 0;
};

struct SetDspParam
{
    uint32_t nameLength = 0;
    char name[textCapacity] = {};
    uint32_t index = 0;
    float value = 0.0f;
};

struct GenericString
{
    uint32_t length = 0;
    char text[textCapacity] = {};
};

// Fills a length-and-text pair from count characters, cut to 31 so the text stays zero-terminated.
// A null, empty or zero-led source leaves the pair as it is.
void setStringField(uint32_t& length, char (&text)[textCapacity], const char* source, size_t count);

inline void setStringField(uint32_t& length, char (&text)[textCapacity], const std::string& source)
{
    setStringField(length, text, source.data(), source.size());
}
} // namespace kxmsgpack
