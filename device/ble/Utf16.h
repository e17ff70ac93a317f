#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-16 texts for the vendor library (wchar_t is 32-bit outside Windows, so char16_t is used).

// UTF-8 to UTF-16. Each maximal invalid or truncated sequence becomes one U+FFFD.
std::u16string toWideString(std::string_view text);

// Keeps the low 8 bits of each unit up to the first NUL, at most outSize - 1 of them, and always
// terminates out (when outSize > 0). A null text gives an empty string.
void narrowUtf16(const char16_t* text, char* out, std::size_t outSize);
