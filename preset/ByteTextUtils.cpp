#include "preset/ByteTextUtils.h"

namespace kxpreset
{
std::vector<uint8_t> concatBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    std::vector<uint8_t> out;
    out.reserve(a.size() + b.size());
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

namespace
{
constexpr char16_t replacementCharacter = 0xFFFD;

struct LeadByte
{
    int continuationBytes; // -1: never starts a sequence
    uint32_t initialBits;
    uint8_t secondMin, secondMax; // bounds that exclude overlong forms, surrogates and > U+10FFFF
};

LeadByte classify(uint8_t b)
{
    if (b < 0x80)
        return {0, b, 0, 0};
    if (b < 0xC2)
        return {-1, 0, 0, 0};
    if (b < 0xE0)
        return {1, b & 0x1Fu, 0x80, 0xBF};
    if (b < 0xF0)
        return {2, b & 0x0Fu, uint8_t(b == 0xE0 ? 0xA0 : 0x80), uint8_t(b == 0xED ? 0x9F : 0xBF)};
    if (b < 0xF5)
        return {3, b & 0x07u, uint8_t(b == 0xF0 ? 0x90 : 0x80), uint8_t(b == 0xF4 ? 0x8F : 0xBF)};
    return {-1, 0, 0, 0};
}
} // namespace

std::u16string utf8ToWide(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        const auto lead = classify(uint8_t(text[i++]));
        if (lead.continuationBytes < 0)
        {
            out.push_back(replacementCharacter);
            continue;
        }
        uint32_t codePoint = lead.initialBits;
        int needed = lead.continuationBytes;
        bool complete = true;
        for (int k = 0; k < needed; ++k)
        {
            const uint8_t min = k == 0 ? lead.secondMin : 0x80;
            const uint8_t max = k == 0 ? lead.secondMax : 0xBF;
            if (i >= text.size() || uint8_t(text[i]) < min || uint8_t(text[i]) > max)
            {
                complete = false; // the offending byte starts the next sequence
                break;
            }
            codePoint = codePoint << 6 | (uint8_t(text[i++]) & 0x3Fu);
        }
        if (!complete)
            out.push_back(replacementCharacter);
        else if (codePoint < 0x10000)
            out.push_back(char16_t(codePoint));
        else
        {
            codePoint -= 0x10000;
            out.push_back(char16_t(0xD800 + (codePoint >> 10)));
            out.push_back(char16_t(0xDC00 + (codePoint & 0x3FF)));
        }
    }
    return out;
}
} // namespace kxpreset
