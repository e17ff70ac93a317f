#include "preset/SectionReader.h"

#include "common/LittleEndian.h"

namespace kxpreset
{
size_t SectionReader::remaining() const
{
    if (bytes == nullptr || pos >= bytes->size())
        return 0;
    return bytes->size() - pos;
}

bool SectionReader::readU32(uint32_t& value)
{
    if (remaining() < 4)
        return false;
    value = kx::getLittleEndian32(bytes->data() + pos);
    pos += 4;
    return true;
}

bool SectionReader::readI32(int32_t& value)
{
    uint32_t raw;
    if (!readU32(raw))
        return false;
    value = static_cast<int32_t>(raw);
    return true;
}

bool SectionReader::readF32(float& value)
{
    uint32_t raw;
    if (!readU32(raw))
        return false;
    value = kx::floatFromBits(raw);
    return true;
}

bool SectionReader::readText(uint32_t length, std::string& text)
{
    if (remaining() < length)
        return false;
    const auto* start = reinterpret_cast<const char*>(bytes->data() + pos);
    text.assign(start, length);
    pos += length;
    return true;
}

bool SectionReader::skip(uint64_t count)
{
    if (remaining() < count)
        return false;
    pos += static_cast<uint32_t>(count);
    return true;
}
} // namespace kxpreset
