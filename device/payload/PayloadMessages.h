#pragma once

#include "device/payload/CMessage.h"
#include "device/payload/MessageFields.h"
#include "device/payload/MessageValues.h"

#include <cstddef>
#include <vector>

// The MessagePack payload classes. A text whose length field or str item exceeds its 32-byte array
// is refused both ways: the array could not hold it, and pack would read past it.
namespace kxmsgpack
{
// A payload whose body is its value's fields (see MessageFields.h).
template <typename T>
class MsgPackBodyMessage : public CMessage<T>
{
public:
    using CMessage<T>::CMessage;

    bool pack(uint8_t* buffer, uint32_t capacity, uint8_t*& out, uint32_t& outLength) override
    {
        return packBody(
            buffer, capacity, out, outLength,
            [this](MsgPackWriter& writer) { writeFields(writer, this->value); }, fieldsValid(this->value));
    }

    // Fields read before a failure keep their new values.
    bool unpack(const uint8_t* data, uint32_t length) override
    {
        MsgPackFieldReader reader(data, length);
        return readFields(reader, this->value);
    }
};

// The empty payload of the updater's own reads.
class CNull : public CMessage<std::nullptr_t>
{
public:
    // Writes nothing and leaves out and outLength as the caller set them.
    bool pack(uint8_t* buffer, uint32_t capacity, uint8_t*& out, uint32_t& outLength) override;
    bool unpack(const uint8_t* data, uint32_t length) override;
};

class CBool : public MsgPackBodyMessage<bool>
{
public:
    using MsgPackBodyMessage::MsgPackBodyMessage;
};

class CFloat : public MsgPackBodyMessage<float>
{
public:
    using MsgPackBodyMessage::MsgPackBodyMessage;
};

class CInt32Array : public MsgPackBodyMessage<std::vector<unsigned int>>
{
public:
    using MsgPackBodyMessage::MsgPackBodyMessage;
};

class CString : public MsgPackBodyMessage<GenericString>
{
};

class CSwitchPreset : public MsgPackBodyMessage<SwitchPresetParam>
{
};

class CReplaceDspModule : public MsgPackBodyMessage<ReplaceDspModule>
{
};

class CSetDspOnOff : public MsgPackBodyMessage<SetDspOnOffParam>
{
};

class CGetDspParam : public MsgPackBodyMessage<GetDspParam>
{
};

class CSetDspParam : public MsgPackBodyMessage<SetDspParam>
{
};
} // namespace kxmsgpack
