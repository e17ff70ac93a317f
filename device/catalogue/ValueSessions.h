#pragma once

#include "device/catalogue/CatalogueSession.h"

#include <array>
#include <cstdint>
#include <vector>

// Configuration values of the catalogue, named by their sub-command bytes.

// 01/<SubCommand> with one byte, acknowledged by 04/<SubCommand>. Bytes above MaxValue are
// refused (17) before anything is sent.
template <uint8_t SubCommand, uint8_t MaxValue = 255>
class SetByteSession : public CatalogueSession
{
public:
    explicit SetByteSession(uint8_t value) : value(value) {}

    const uint8_t value;

protected:
    bool execute(KXDevice* device, int32_t slot) override
    {
        if (value > MaxValue)
            return fail(SessionError::InvalidRequest);
        return finish(operation(SubCommand).sendSetByteRequest(device, slot, &value));
    }
};

using SetFlag2CSession = SetByteSession<0x2C, 1>;
using SetByte32Session = SetByteSession<0x32>;
using SetByte50Session = SetByteSession<0x50>;
using SetFlag51Session = SetByteSession<0x51, 1>;
using SetByte60Session = SetByteSession<0x60>;
using SetByte61Session = SetByteSession<0x61>;

// 01/19 with no payload. No answer comes: true as soon as the frame is sent, 1 when the device did
// not send it.
class Send19Session : public CatalogueSession
{
protected:
    bool execute(KXDevice* device, int32_t slot) override;
};

// 01/22: a 32-bit value, the block's length, the block and its 8-bit sum. Blocks of more than 759
// bytes do not fit the payload and are refused (17).
class SetBlock22Session : public RawSetSession
{
public:
    static constexpr size_t maxBlockSize = 759;

    SetBlock22Session(std::vector<uint8_t> block, uint32_t value);

    const std::vector<uint8_t> block;
    const uint32_t value;

    // The payload, or false when the block is too large.
    static bool block22Payload(const uint8_t* block, size_t length, uint32_t value,
                               std::vector<uint8_t>& payload);

protected:
    bool buildPayload(std::vector<uint8_t>& payload) override;
};

// 01/31: 0x06, the 32-bit value, the 16-bit value.
class SetValues31Session : public RawSetSession
{
public:
    SetValues31Session(uint32_t value32, uint16_t value16);

    const uint32_t value32;
    const uint16_t value16;

protected:
    bool buildPayload(std::vector<uint8_t>& payload) override;
};

// 01/33: two bytes in order.
class SetBytePair33Session : public RawSetSession
{
public:
    SetBytePair33Session(uint8_t first, uint8_t second);

    const uint8_t first;
    const uint8_t second;

protected:
    bool buildPayload(std::vector<uint8_t>& payload) override;
};

// 01/39: the byte as 16 bits, the value as 16 bits, the float. Values that 16 bits cannot carry
// (above 65535 or below -32768) are refused (17) before anything is sent.
class SetValue39Session : public RawSetSession
{
public:
    SetValue39Session(uint8_t byte, int32_t value, float level);

    const uint8_t byte;
    const int32_t value;
    const float level;

protected:
    bool buildPayload(std::vector<uint8_t>& payload) override;
};

// 01/52: three values of 0 to 255 sent as A, C, B; others are refused (17).
class SetTriple52Session : public RawSetSession
{
public:
    SetTriple52Session(int32_t a, int32_t b, int32_t c);

    const int32_t a;
    const int32_t b;
    const int32_t c;

protected:
    bool buildPayload(std::vector<uint8_t>& payload) override;
};

// 01/62: one float as a kxmsgpack::CFloat.
class SetFloat62Session : public CatalogueSession
{
public:
    explicit SetFloat62Session(float value) : value(value) {}

    const float value;

protected:
    bool execute(KXDevice* device, int32_t slot) override;
};

// 02/<SubCommand> with no payload: Count little-endian numbers of Width bytes from the start of the
// answer's payload. With ExactSize the payload must hold exactly those bytes (else 7); without it
// missing bytes read as 0.
template <uint8_t SubCommand, size_t Width, size_t Count, bool ExactSize>
class ReadNumbersSession : public RawGetSession
{
public:
    ReadNumbersSession() : RawGetSession(SubCommand) {}

    std::array<uint32_t, Count> values{};

protected:
    int32_t storeAnswer(const std::vector<uint8_t>& payload) override
    {
        if (ExactSize && payload.size() != Width * Count)
            return kx::code(SessionError::ReplySizeMismatch);
        const std::vector<uint8_t> padded = zeroPadded(payload);
        for (size_t i = 0; i < Count; ++i)
        {
            uint32_t number = 0;
            for (size_t b = Width; b-- > 0;)
                number = number << 8 | padded[i * Width + b];
            values[i] = number;
        }
        return kx::code(SessionError::None);
    }
};

using ReadByte19Session = ReadNumbersSession<0x19, 1, 1, false>;
using ReadValues20Session = ReadNumbersSession<0x20, 4, 2, false>;
using ReadValue21Session = ReadNumbersSession<0x21, 4, 1, false>;
using ReadValues28Session = ReadNumbersSession<0x28, 4, 3, false>;
using ReadByte32Session = ReadNumbersSession<0x32, 1, 1, true>;
using ReadValue3CSession = ReadNumbersSession<0x3C, 2, 1, true>;
using ReadValue3ESession = ReadNumbersSession<0x3E, 4, 1, true>;

// 02/16 with a 32-bit value: the result is the answer's first payload byte (0 when it is empty).
class ReadByte16Session : public ReadNumbersSession<0x16, 1, 1, false>
{
public:
    explicit ReadByte16Session(uint32_t argument) : argument(argument) {}

    const uint32_t argument;

protected:
    bool buildPayload(std::vector<uint8_t>& payload) override;
};

// One answered key of 02/24: the key, its value and 16 zero bits, without padding.
#pragma pack(push, 1)
struct KeyAnswerRecord
{
    uint32_t key = 0;
    uint32_t value = 0;
    uint16_t reserved = 0;
};
#pragma pack(pop)
static_assert(sizeof(KeyAnswerRecord) == 10, "KeyAnswerRecord is packed");

// 02/24: the values of a list of keys, one answered value per key (else 7).
class ReadKeyValues24Session : public CatalogueSession
{
public:
    explicit ReadKeyValues24Session(std::vector<uint32_t> keys) : keys(std::move(keys)) {}

    const std::vector<uint32_t> keys;
    std::vector<KeyAnswerRecord> pairs;

protected:
    bool execute(KXDevice* device, int32_t slot) override;
};
