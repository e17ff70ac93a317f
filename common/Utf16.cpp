#include "common/Utf16.h"

#include <cstddef>

namespace kx
{
namespace
{
constexpr char16_t replacementCharacter = 0xFFFD;

void appendCodePoint(std::u16string& out, char32_t codePoint)
{
    if (codePoint < 0x10000)
    {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    codePoint -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}
} // namespace

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    const auto byteAt = [&text](std::size_t index) { return static_cast<unsigned char>(text[index]); };

    std::size_t i = 0;
    while (i < text.size())
    {
        const unsigned char lead = byteAt(i);
        if (lead < 0x80)
        {
            out.push_back(lead);
            ++i;
            continue;
        }

        // The second byte's range also rules out overlong forms, surrogates and values past U+10FFFF.
        std::size_t length = 0;
        char32_t codePoint = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            length = 2;
            codePoint = lead & 0x1Fu;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            codePoint = lead & 0x0Fu;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            codePoint = lead & 0x07u;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        else
        {
            out.push_back(replacementCharacter);
            ++i;
            continue;
        }

        std::size_t taken = 1;
        for (; taken < length && i + taken < text.size(); ++taken)
        {
            const unsigned char next = byteAt(i + taken);
            if (next < low || next > high)
                break;
            codePoint = (codePoint << 6) | (next & 0x3Fu);
            low = 0x80;
            high = 0xBF;
        }
        // A broken sequence is replaced once; the byte that broke it starts the next one.
        i += taken;
        if (taken < length)
            out.push_back(replacementCharacter);
        else
            appendCodePoint(out, codePoint);
    }
    return out;
}
} // namespace kx
