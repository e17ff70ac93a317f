#include "device/payload/MsgPackMessageHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kxmsgpack
{
namespace
{
const char* codeName(int32_t code)
{
    switch (code)
    {
    case -2:
        return "CWP_RC_BUFFER_OVERFLOW";
    case -3:
        return "CWP_RC_BUFFER_UNDERFLOW";
    case -4:
        return "CWP_RC_MALFORMED_INPUT";
    case -5:
        return "CWP_RC_WRONG_BYTE_ORDER";
    case -6:
        return "CWP_RC_ERROR_IN_HANDLER";
    case -7:
        return "CWP_RC_ILLEGAL_CALL";
    case -8:
        return "CWP_RC_MALLOC_ERROR";
    case -9:
        return "CWP_RC_STOPPED";
    default:
        return "UWP_UNKNOWN";
    }
}
} // namespace

bool checkResult(int32_t code)
{
    if (code == MsgPackReturnCode::Ok || code == MsgPackReturnCode::EndOfInput)
        return true;
    std::printf("ERROR : %s !\n", codeName(code));
    return false;
}

void reportPackParamError()
{
    std::printf("checkInOutBuffer ERROR : %s !\n", "pack param error");
}

void reportBufferNotEnough()
{
    std::printf("checkBufferRange ERROR : %s !\n", "buffer not enough");
}

bool checkInOutBuffer(const uint8_t* buffer, uint32_t capacity, const char* text)
{
    if (buffer != nullptr && capacity != 0)
        return true;
    std::printf("checkInOutBuffer ERROR : %s !\n", text);
    return false;
}

bool checkBufferRange(const MsgPackWriter& writer, uint8_t* buffer, uint32_t capacity, uint8_t*& out,
                      uint32_t& outLength)
{
    outLength = static_cast<uint32_t>(writer.current - writer.start);
    if (writer.returnCode == MsgPackReturnCode::Ok && outLength < capacity)
    {
        out = buffer;
        return true;
    }
    reportBufferNotEnough();
    return false;
}

bool isTextFieldValid(uint32_t length)
{
    return length <= textCapacity;
}

void packTextField(MsgPackWriter& writer, uint32_t length, const char (&text)[textCapacity])
{
    packUnsigned(&writer, length);
    packString(&writer, reinterpret_cast<const uint8_t*>(text), length);
}

MsgPackFieldReader::MsgPackFieldReader(const uint8_t* data, uint32_t length)
{
    initialised = checkResult(initReader(&reader, data, length));
}

bool MsgPackFieldReader::next()
{
    if (!initialised)
        return false;
    unpackNext(&reader);
    return checkResult(reader.returnCode) && reader.returnCode == MsgPackReturnCode::Ok;
}

bool MsgPackFieldReader::readWord(uint32_t& field)
{
    if (!next())
        return false;
    field = reader.item.low32();
    return true;
}

bool MsgPackFieldReader::readBoolean(bool& field)
{
    if (!next())
        return false;
    field = reader.item.asBoolean();
    return true;
}

bool MsgPackFieldReader::readFloat(float& field)
{
    if (!next())
        return false;
    field = reader.item.asFloat();
    return true;
}

bool MsgPackFieldReader::readTextField(uint32_t& length, char (&text)[textCapacity])
{
    if (!readWord(length) || !isTextFieldValid(length) || !next())
        return false;
    const MsgPackItem& str = reader.item;
    if (str.length > textCapacity)
        return false;
    // Copied like strncpy: up to the item's length, stopping at a zero byte.
    std::memset(text, 0, sizeof text);
    const uint8_t* const zero = std::find(str.data, str.data + str.length, uint8_t{0});
    std::copy(str.data, zero, reinterpret_cast<uint8_t*>(text));
    return true;
}

bool packUnsignedBody(uint32_t value, uint8_t* buffer, uint32_t capacity, uint8_t*& out, uint32_t& outLength)
{
    return packBody(buffer, capacity, out, outLength,
                    [&](MsgPackWriter& writer) { packUnsigned(&writer, value); });
}

bool unpackUnsignedBody(uint32_t& value, const uint8_t* data, uint32_t length)
{
    return MsgPackFieldReader(data, length).readWord(value);
}
} // namespace kxmsgpack
