#include "device/ble/Utf16.h"

#include "common/Utf16.h"

std::u16string toWideString(std::string_view text)
{
    return kx::utf8ToUtf16(text);
}

void narrowUtf16(const char16_t* text, char* out, std::size_t outSize)
{
    if (outSize == 0)
        return;
    std::size_t n = 0;
    if (text != nullptr)
        for (; n + 1 < outSize && text[n] != 0; ++n)
            out[n] = static_cast<char>(text[n] & 0xFF);
    out[n] = '\0';
}
