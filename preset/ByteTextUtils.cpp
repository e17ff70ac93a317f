#include "preset/ByteTextUtils.h"

#include "common/Utf16.h"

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

std::u16string utf8ToWide(const std::string& text)
{
    return kx::utf8ToUtf16(text);
}
} // namespace kxpreset
