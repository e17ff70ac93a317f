#pragma once

#include <string>
#include <string_view>

namespace kx
{
// UTF-8 to UTF-16, the one decoder behind the Bluetooth library's texts and the preset folder's paths.
// Each maximal invalid or cut-short sequence becomes one U+FFFD, so text from outside never loses the
// characters around a bad byte.
std::u16string utf8ToUtf16(std::string_view text);
} // namespace kx
