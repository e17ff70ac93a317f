#include "device/payload/MessageFields.h"

namespace kxmsgpack
{
void writeFields(MsgPackWriter& writer, bool value)
{
    packBoolean(&writer, value);
}

bool readFields(MsgPackFieldReader& reader, bool& value)
{
    return reader.readBoolean(value);
}

void writeFields(MsgPackWriter& writer, float value)
{
    packFloat(&writer, value);
}

bool readFields(MsgPackFieldReader& reader, float& value)
{
    return reader.readFloat(value);
}

void writeFields(MsgPackWriter& writer, const std::vector<unsigned int>& value)
{
    packArraySize(&writer, static_cast<uint32_t>(value.size()));
    for (const unsigned int element : value)
        packUnsigned(&writer, element);
}

bool readFields(MsgPackFieldReader& reader, std::vector<unsigned int>& value)
{
    uint32_t count = 0;
    if (!reader.readWord(count))
        return false;
    value.clear();
    // Every element takes at least one byte, so a larger count cannot be honest.
    if (count > reader.remaining())
        return false;
    value.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t element = 0;
        if (!reader.readWord(element))
            return false;
        value.push_back(element);
    }
    return true;
}
} // namespace kxmsgpack
