#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kxpreset
{
std::vector<uint8_t> concatBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// UTF-8 to UTF-16 (kx::utf8ToUtf16): each maximal invalid or cut-short sequence becomes one U+FFFD.
std::u16string utf8ToWide(const std::string& text);
} // namespace kxpreset
