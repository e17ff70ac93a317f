#include "device/MessageFields.h"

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

void writeFields(MsgPackWriter& writer, const SwitchPresetParam& value)
{
    packUnsigned(&writer, value.preset);
    packUnsigned(&writer, value.bank);
}

bool readFields(MsgPackFieldReader& reader, SwitchPresetParam& value)
{
    return reader.readWord(value.preset) && reader.readWord(value.bank);
}

void writeFields(MsgPackWriter& writer, const GenericString& value)
{
    packTextField(writer, value.length, value.text);
}

bool readFields(MsgPackFieldReader& reader, GenericString& value)
{
    return reader.readTextField(value.length, value.text);
}

bool fieldsValid(const GenericString& value)
{
    return isTextFieldValid(value.length);
}

void writeFields(MsgPackWriter& writer, const ReplaceDspModule& value)
{
    packTextField(writer, value.firstNameLength, value.firstName);
    packTextField(writer, value.secondNameLength, value.secondName);
}

bool readFields(MsgPackFieldReader& reader, ReplaceDspModule& value)
{
    return reader.readTextField(value.firstNameLength, value.firstName) &&
           reader.readTextField(value.secondNameLength, value.secondName);
}

bool fieldsValid(const ReplaceDspModule& value)
{
    return isTextFieldValid(value.firstNameLength) && isTextFieldValid(value.secondNameLength);
}

void writeFields(MsgPackWriter& writer, const SetDspOnOffParam& value)
{
    packTextField(writer, value.nameLength, value.name);
    packBoolean(&writer, value.on);
}

bool readFields(MsgPackFieldReader& reader, SetDspOnOffParam& value)
{
    return reader.readTextField(value.nameLength, value.name) && reader.readBoolean(value.on);
}

bool fieldsValid(const SetDspOnOffParam& value)
{
    return isTextFieldValid(value.nameLength);
}

void writeFields(MsgPackWriter& writer, const GetDspParam& value)
{
    packTextField(writer, value.nameLength, value.name);
    packUnsigned(&writer, value.index);
}

bool readFields(MsgPackFieldReader& reader, GetDspParam& value)
{
    return reader.readTextField(value.nameLength, value.name) && reader.readWord(value.index);
}

bool fieldsValid(const GetDspParam& value)
{
    return isTextFieldValid(value.nameLength);
}

void writeFields(MsgPackWriter& writer, const SetDspParam& value)
{
    packTextField(writer, value.nameLength, value.name);
    packUnsigned(&writer, value.index);
    packFloat(&writer, value.value);
}

bool readFields(MsgPackFieldReader& reader, SetDspParam& value)
{
    return reader.readTextField(value.nameLength, value.name) && reader.readWord(value.index) &&
           reader.readFloat(value.value);
}

bool fieldsValid(const SetDspParam& value)
{
    return isTextFieldValid(value.nameLength);
}
} // namespace kxmsgpack
