#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kxpreset
{
constexpr uint32_t miscSectionSignature = 0x3F38A;
constexpr uint32_t irLoaderSectionSignature = 0xF38B;

// Document keys of the two sections: sigPath -> misc -> irloader -> value.
std::string miscSectionKey();
std::string irloaderSectionKey();

// JSON text of the document held in the misc section at data + offset, or "" when the section is
// malformed, truncated, or the arguments are out of range.
std::string miscSectionToJsonText(const uint8_t* data, int32_t offset, int32_t length);

// Misc section of the document given as JSON text; empty when the text does not parse or the
// document has no IR-loader text.
std::vector<uint8_t> jsonTextToMiscSection(const std::string& jsonText);
} // namespace kxpreset
