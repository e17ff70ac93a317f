#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// A small MessagePack coder over caller-owned buffers. It writes the few forms the payload messages
// need, each in its smallest form, and reads every form of the standard. Nothing is allocated; a
// context holds all the state, and its return code is sticky: after the first failure every later
// call on that context does nothing, so a run of calls can be checked once at the end.

namespace MsgPackItemType
{
enum Code : int32_t
{
    Nil = 300,
    Boolean = 301,
    PositiveInteger = 302,
    NegativeInteger = 303,
    Float = 304,
    Double = 305,
    Str = 306,
    Bin = 307,
    Array = 308,
    Map = 309,
    // An ext item carries its own extension type byte (-128 to 127) as its type; this code is only
    // seen while the ext header is being read.
    Ext = 310,
    NotAnItem = 999
};
} // namespace MsgPackItemType

namespace MsgPackReturnCode
{
enum Code : int32_t
{
    Ok = 0,
    EndOfInput = -1,
    BufferOverflow = -2,
    BufferUnderflow = -3,
    MalformedInput = -4
};
} // namespace MsgPackReturnCode

// One item as read. Numbers, booleans, floats and array/map counts live in `word`, laid out as the
// 8-byte value of the wire item would be in memory on a little-endian host: the accessors below give
// the readings the payload messages rely on. Str, bin and ext items point into the reader's input.
struct MsgPackItem
{
    int32_t type = MsgPackItemType::NotAnItem;
    uint64_t word = 0;
    const uint8_t* data = nullptr;
    uint32_t length = 0;

    uint8_t firstByte() const { return static_cast<uint8_t>(word); }
    uint32_t low32() const { return static_cast<uint32_t>(word); }
    uint64_t asUnsigned() const { return word; }
    int64_t asSigned() const { return static_cast<int64_t>(word); }
    bool asBoolean() const { return firstByte() != 0; }
    uint32_t count() const { return low32(); }

    float asFloat() const
    {
        const uint32_t bits = low32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    double asDouble() const
    {
        double value;
        std::memcpy(&value, &word, sizeof value);
        return value;
    }
};

struct MsgPackWriter;
struct MsgPackReader;

// Called when an item does not fit (writer) or the input ends inside one (reader), with the number
// of bytes needed. Zero means that room or input was made; any other value becomes the return code.
using MsgPackOverflowHandler = int32_t (*)(MsgPackWriter* writer, uint32_t needed);
using MsgPackUnderflowHandler = int32_t (*)(MsgPackReader* reader, uint32_t needed);

struct MsgPackWriter
{
    uint8_t* start = nullptr;
    uint8_t* current = nullptr;
    uint8_t* end = nullptr;
    // Writes strings of 32 to 255 bytes as str16, for peers that predate str8.
    bool compatibilityMode = false;
    int32_t returnCode = MsgPackReturnCode::Ok;
    int32_t errorNumber = 0;
    MsgPackOverflowHandler overflowHandler = nullptr;
};

struct MsgPackReader
{
    MsgPackItem item;
    const uint8_t* start = nullptr;
    const uint8_t* current = nullptr;
    const uint8_t* end = nullptr;
    int32_t returnCode = MsgPackReturnCode::Ok;
    int32_t errorNumber = 0;
    MsgPackUnderflowHandler underflowHandler = nullptr;
};

inline int32_t initWriter(MsgPackWriter* writer, uint8_t* buffer, uint32_t length);
inline void packUnsigned(MsgPackWriter* writer, uint64_t value);
// Exactly length bytes, as they stand: no terminator is added or looked for.
inline void packString(MsgPackWriter* writer, const uint8_t* bytes, uint32_t length);
// The header only; the caller writes the count elements after it.
inline void packArraySize(MsgPackWriter* writer, uint32_t count);
inline void packFloat(MsgPackWriter* writer, float value);
inline void packBoolean(MsgPackWriter* writer, bool value);

int32_t initReader(MsgPackReader* reader, const uint8_t* data, uint32_t length);
// Reads one item into reader->item and moves past it; for arrays and maps only past the header.
void unpackNext(MsgPackReader* reader);

// The writers are inline: a body is a run of small items, and a call per item would cost more than
// the item itself.
namespace msgpack_detail
{
// The failure side of the room check: a failed writer, the overflow handler, or -2.
bool reserveSlow(MsgPackWriter* writer, size_t need);

// Lengths can be near 2^32, so the room is compared as need > end - current: current + need could
// wrap past the end of the address space.
inline bool reserve(MsgPackWriter* writer, size_t need)
{
    if (writer->returnCode == MsgPackReturnCode::Ok &&
        need <= static_cast<size_t>(writer->end - writer->current))
        return true;
    return reserveSlow(writer, need);
}

template <int Bytes>
inline void putHeader(MsgPackWriter* writer, uint8_t marker, uint64_t value)
{
    uint8_t* const out = writer->current;
    out[0] = marker;
    for (int i = Bytes; i >= 1; --i)
    {
        out[i] = static_cast<uint8_t>(value);
        value >>= 8;
    }
    writer->current = out + 1 + Bytes;
}

template <int Bytes>
inline bool writeHeader(MsgPackWriter* writer, uint8_t marker, uint64_t value, size_t trailing = 0)
{
    if (!reserve(writer, 1 + Bytes + trailing))
        return false;
    putHeader<Bytes>(writer, marker, value);
    return true;
}
} // namespace msgpack_detail

inline void packUnsigned(MsgPackWriter* writer, uint64_t value)
{
    using namespace msgpack_detail;
    if (value < 128)
        writeHeader<0>(writer, static_cast<uint8_t>(value), 0);
    else if (value < 256)
        writeHeader<1>(writer, 0xcc, value);
    else if (value < 65536)
        writeHeader<2>(writer, 0xcd, value);
    else if (value <= 0xffffffffu)
        writeHeader<4>(writer, 0xce, value);
    else
        writeHeader<8>(writer, 0xcf, value);
}

inline void packString(MsgPackWriter* writer, const uint8_t* bytes, uint32_t length)
{
    using namespace msgpack_detail;
    bool written;
    if (length < 32)
        written = writeHeader<0>(writer, static_cast<uint8_t>(0xa0 | length), 0, length);
    else if (length < 256 && !writer->compatibilityMode)
        written = writeHeader<1>(writer, 0xd9, length, length);
    else if (length < 65536)
        written = writeHeader<2>(writer, 0xda, length, length);
    else
        written = writeHeader<4>(writer, 0xdb, length, length);
    if (!written || length == 0)
        return;
    std::memcpy(writer->current, bytes, length);
    writer->current += length;
}

inline void packArraySize(MsgPackWriter* writer, uint32_t count)
{
    using namespace msgpack_detail;
    if (count < 16)
        writeHeader<0>(writer, static_cast<uint8_t>(0x90 | count), 0);
    else if (count < 65536)
        writeHeader<2>(writer, 0xdc, count);
    else
        writeHeader<4>(writer, 0xdd, count);
}

inline void packFloat(MsgPackWriter* writer, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    msgpack_detail::writeHeader<4>(writer, 0xca, bits);
}

inline void packBoolean(MsgPackWriter* writer, bool value)
{
    msgpack_detail::writeHeader<0>(writer, value ? 0xc3 : 0xc2, 0);
}

inline int32_t initWriter(MsgPackWriter* writer, uint8_t* buffer, uint32_t length)
{
    writer->start = buffer;
    writer->current = buffer;
    writer->end = buffer == nullptr ? buffer : buffer + length;
    writer->compatibilityMode = false;
    writer->returnCode = MsgPackReturnCode::Ok;
    writer->errorNumber = 0;
    writer->overflowHandler = nullptr;
    return MsgPackReturnCode::Ok;
}
