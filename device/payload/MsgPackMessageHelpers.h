#pragma once

#include "device/payload/MessageValues.h"
#include "device/payload/MsgPack.h"

#include <cstdint>

// The steps every payload message shares: checking the caller's buffer, setting up a coder context,
// reporting coder failures on standard output and copying one field at a time.
namespace kxmsgpack
{
// True for 0 and -1; otherwise prints "ERROR : <code name> !" and returns false.
bool checkResult(int32_t code);

// True for a non-null buffer with room; otherwise prints "checkInOutBuffer ERROR : <text> !".
bool checkInOutBuffer(const uint8_t* buffer, uint32_t capacity, const char* text);

// Sets outLength to the bytes written. A body that did not fit, or that fills the buffer exactly,
// prints "checkBufferRange ERROR : buffer not enough !" and gives false; otherwise out = buffer.
bool checkBufferRange(const MsgPackWriter& writer, uint8_t* buffer, uint32_t capacity, uint8_t*& out,
                      uint32_t& outLength);

// Print the pack parameter and the buffer range error lines.
void reportPackParamError();
void reportBufferNotEnough();

// The whole pack frame: checks, a writer over the buffer, the body, the range check. fieldsValid
// false (a text length field beyond its array) refuses like a bad buffer.
template <typename WriteBody>
bool packBody(uint8_t* buffer, uint32_t capacity, uint8_t*& out, uint32_t& outLength, WriteBody&& writeBody,
              bool fieldsValid = true)
{
    if (!checkInOutBuffer(buffer, capacity, "pack param error"))
        return false;
    if (!fieldsValid)
    {
        reportPackParamError();
        return false;
    }
    MsgPackWriter writer;
    if (!checkResult(initWriter(&writer, buffer, capacity)))
        return false;
    writeBody(writer);
    return checkBufferRange(writer, buffer, capacity, out, outLength);
}

// A text travels as its length field, then a str item of that many bytes of the array.
void packTextField(MsgPackWriter& writer, uint32_t length, const char (&text)[textCapacity]);

// A length field above the array's size would make pack read past the text.
bool isTextFieldValid(uint32_t length);

// Reads a body field by field. A field that is still due when the input ends fails the read: the
// remaining fields would otherwise be taken from a stale item.
class MsgPackFieldReader
{
public:
    MsgPackFieldReader(const uint8_t* data, uint32_t length);

    // The next item, through checkResult; false at the end of the input as well.
    bool next();
    const MsgPackItem& item() const { return reader.item; }
    // Input bytes not read yet: an upper bound on the items still to come.
    uint32_t remaining() const { return static_cast<uint32_t>(reader.end - reader.current); }

    bool readWord(uint32_t& field);
    bool readBoolean(bool& field);
    bool readFloat(float& field);
    // The length item, then the str item; either longer than the array fails.
    bool readTextField(uint32_t& length, char (&text)[textCapacity]);

private:
    MsgPackReader reader;
    bool initialised = false;
};

// The body of a message whose value is one 32-bit unsigned number.
bool packUnsignedBody(uint32_t value, uint8_t* buffer, uint32_t capacity, uint8_t*& out, uint32_t& outLength);
bool unpackUnsignedBody(uint32_t& value, const uint8_t* data, uint32_t length);
} // namespace kxmsgpack
