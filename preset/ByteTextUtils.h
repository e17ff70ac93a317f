#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kxpreset
{
std::vector<uint8_t> concatBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// UTF-8 to UTF-16. Each maximal invalid or cut-short sequence becomes one U+FFFD, so text from
// outside never loses the characters around a bad byte.
std::u16string utf8ToWide(const std::string& text);
} // namespace kxpreset
