#include "device/payload/MsgPack.h"

#include <cstddef>
#include <limits>

namespace
{
uint32_t saturate32(size_t n)
{
    return n > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                    : static_cast<uint32_t>(n);
}

// Lengths come from the peer and can be near 2^32, so the room is compared as need > end - current:
// current + need could wrap past the end of the address space.
bool hasRoom(const uint8_t* current, const uint8_t* end, size_t need)
{
    return need <= static_cast<size_t>(end - current);
}

// Ensures n more input bytes. endCode is what running out means here: end of input before an item,
// underflow inside one. A handler's -1 takes that meaning too; its other codes pass unchanged.
bool ensureInput(MsgPackReader* reader, size_t n, int32_t endCode)
{
    if (hasRoom(reader->current, reader->end, n))
        return true;
    int32_t code = endCode;
    if (reader->underflowHandler != nullptr)
    {
        code = reader->underflowHandler(reader, saturate32(n));
        if (code == MsgPackReturnCode::Ok && hasRoom(reader->current, reader->end, n))
            return true;
        if (code == MsgPackReturnCode::Ok || code == MsgPackReturnCode::EndOfInput)
            code = endCode;
    }
    reader->returnCode = code;
    reader->item.type = MsgPackItemType::NotAnItem;
    return false;
}

bool readBigEndian(MsgPackReader* reader, int bytes, uint64_t& value)
{
    if (!ensureInput(reader, static_cast<size_t>(bytes), MsgPackReturnCode::BufferUnderflow))
        return false;
    value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | reader->current[i];
    reader->current += bytes;
    return true;
}

void setScalar(MsgPackItem& item, int32_t type, uint64_t word)
{
    item.type = type;
    item.word = word;
    item.data = nullptr;
    item.length = 0;
}

void readBody(MsgPackReader* reader, int32_t type, uint64_t length)
{
    if (!ensureInput(reader, static_cast<size_t>(length), MsgPackReturnCode::BufferUnderflow))
        return;
    MsgPackItem& item = reader->item;
    item.type = type;
    item.word = 0;
    item.data = reader->current;
    item.length = static_cast<uint32_t>(length);
    reader->current += length;
}

void readSized(MsgPackReader* reader, int32_t type, int lengthBytes)
{
    uint64_t length = 0;
    if (readBigEndian(reader, lengthBytes, length))
        readBody(reader, type, length);
}

void readCount(MsgPackReader* reader, int32_t type, int countBytes)
{
    uint64_t count = 0;
    if (readBigEndian(reader, countBytes, count))
        setScalar(reader->item, type, count);
}

void readUnsigned(MsgPackReader* reader, int bytes)
{
    uint64_t value = 0;
    if (readBigEndian(reader, bytes, value))
        setScalar(reader->item, MsgPackItemType::PositiveInteger, value);
}

void readSigned(MsgPackReader* reader, int bytes)
{
    uint64_t value = 0;
    if (!readBigEndian(reader, bytes, value))
        return;
    const int shift = 64 - 8 * bytes;
    const auto extended = static_cast<int64_t>(value << shift) >> shift;
    setScalar(reader->item,
              extended < 0 ? MsgPackItemType::NegativeInteger : MsgPackItemType::PositiveInteger,
              static_cast<uint64_t>(extended));
}

void readExt(MsgPackReader* reader, uint64_t length)
{
    uint64_t typeByte = 0;
    if (readBigEndian(reader, 1, typeByte))
        readBody(reader, static_cast<int8_t>(static_cast<uint8_t>(typeByte)), length);
}

void readSizedExt(MsgPackReader* reader, int lengthBytes)
{
    reader->item.type = MsgPackItemType::Ext;
    uint64_t length = 0;
    if (readBigEndian(reader, lengthBytes, length))
        readExt(reader, length);
}
} // namespace

bool msgpack_detail::reserveSlow(MsgPackWriter* writer, size_t need)
{
    if (writer->returnCode != MsgPackReturnCode::Ok)
        return false;
    if (hasRoom(writer->current, writer->end, need))
        return true;
    if (writer->overflowHandler != nullptr)
    {
        const int32_t code = writer->overflowHandler(writer, saturate32(need));
        if (code != MsgPackReturnCode::Ok)
        {
            writer->returnCode = code;
            return false;
        }
        // A handler that claims success without making enough room must not lead to an overrun.
        if (hasRoom(writer->current, writer->end, need))
            return true;
    }
    writer->returnCode = MsgPackReturnCode::BufferOverflow;
    return false;
}

int32_t initReader(MsgPackReader* reader, const uint8_t* data, uint32_t length)
{
    reader->item = MsgPackItem{};
    reader->start = data;
    reader->current = data;
    reader->end = data == nullptr ? data : data + length;
    reader->returnCode = MsgPackReturnCode::Ok;
    reader->errorNumber = 0;
    reader->underflowHandler = nullptr;
    return MsgPackReturnCode::Ok;
}

void unpackNext(MsgPackReader* reader)
{
    if (reader->returnCode != MsgPackReturnCode::Ok)
        return;
    if (!ensureInput(reader, 1, MsgPackReturnCode::EndOfInput))
        return;

    const uint8_t first = *reader->current++;
    MsgPackItem& item = reader->item;

    if (first <= 0x7f)
        return setScalar(item, MsgPackItemType::PositiveInteger, first);
    if (first >= 0xe0)
        return setScalar(item, MsgPackItemType::NegativeInteger,
                         static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(first))));
    if (first <= 0x8f)
        return setScalar(item, MsgPackItemType::Map, first & 0x0fu);
    if (first <= 0x9f)
        return setScalar(item, MsgPackItemType::Array, first & 0x0fu);
    if (first <= 0xbf)
        return readBody(reader, MsgPackItemType::Str, first & 0x1fu);

    switch (first)
    {
    case 0xc0:
        return setScalar(item, MsgPackItemType::Nil, 0);
    case 0xc2:
    case 0xc3:
        return setScalar(item, MsgPackItemType::Boolean, first & 1u);
    case 0xc4:
        return readSized(reader, MsgPackItemType::Bin, 1);
    case 0xc5:
        return readSized(reader, MsgPackItemType::Bin, 2);
    case 0xc6:
        return readSized(reader, MsgPackItemType::Bin, 4);
    case 0xc7:
        return readSizedExt(reader, 1);
    case 0xc8:
        return readSizedExt(reader, 2);
    case 0xc9:
        return readSizedExt(reader, 4);
    case 0xca:
        return readCount(reader, MsgPackItemType::Float, 4);
    case 0xcb:
        return readCount(reader, MsgPackItemType::Double, 8);
    case 0xcc:
        return readUnsigned(reader, 1);
    case 0xcd:
        return readUnsigned(reader, 2);
    case 0xce:
        return readUnsigned(reader, 4);
    case 0xcf:
        return readUnsigned(reader, 8);
    case 0xd0:
        return readSigned(reader, 1);
    case 0xd1:
        return readSigned(reader, 2);
    case 0xd2:
        return readSigned(reader, 4);
    case 0xd3:
        return readSigned(reader, 8);
    case 0xd4:
        return readExt(reader, 1);
    case 0xd5:
        return readExt(reader, 2);
    case 0xd6:
        return readExt(reader, 4);
    case 0xd7:
        return readExt(reader, 8);
    case 0xd8:
        return readExt(reader, 16);
    case 0xd9:
        return readSized(reader, MsgPackItemType::Str, 1);
    case 0xda:
        return readSized(reader, MsgPackItemType::Str, 2);
    case 0xdb:
        return readSized(reader, MsgPackItemType::Str, 4);
    case 0xdc:
        return readCount(reader, MsgPackItemType::Array, 2);
    case 0xdd:
        return readCount(reader, MsgPackItemType::Array, 4);
    case 0xde:
        return readCount(reader, MsgPackItemType::Map, 2);
    case 0xdf:
        return readCount(reader, MsgPackItemType::Map, 4);
    default: // 0xc1: assigned to no form
        reader->returnCode = MsgPackReturnCode::MalformedInput;
        item.type = MsgPackItemType::NotAnItem;
        return;
    }
}
