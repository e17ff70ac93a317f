#pragma once

#include "device/MessageValues.h"
#include "device/MsgPackMessageHelpers.h"

#include <vector>

// The MessagePack body of each payload value: its fields as a plain sequence of items, in field
// order, with no enclosing array or map. fieldsValid is false for a value that must not be packed.
namespace kxmsgpack
{
void writeFields(MsgPackWriter& writer, bool value);
bool readFields(MsgPackFieldReader& reader, bool& value);

void writeFields(MsgPackWriter& writer, float value);
bool readFields(MsgPackFieldReader& reader, float& value);

// An array header, then one unsigned item per element. A count larger than the body can hold fails
// before anything is appended.
void writeFields(MsgPackWriter& writer, const std::vector<unsigned int>& value);
bool readFields(MsgPackFieldReader& reader, std::vector<unsigned int>& value);

void writeFields(MsgPackWriter& writer, const SwitchPresetParam& value);
bool readFields(MsgPackFieldReader& reader, SwitchPresetParam& value);

void writeFields(MsgPackWriter& writer, const GenericString& value);
bool readFields(MsgPackFieldReader& reader, GenericString& value);
bool fieldsValid(const GenericString& value);

void writeFields(MsgPackWriter& writer, const ReplaceDspModule& value);
bool readFields(MsgPackFieldReader& reader, ReplaceDspModule& value);
bool fieldsValid(const ReplaceDspModule& value);

void writeFields(MsgPackWriter& writer, const SetDspOnOffParam& value);
bool readFields(MsgPackFieldReader& reader, SetDspOnOffParam& value);
bool fieldsValid(const SetDspOnOffParam& value);

void writeFields(MsgPackWriter& writer, const GetDspParam& value);
bool readFields(MsgPackFieldReader& reader, GetDspParam& value);
bool fieldsValid(const GetDspParam& value);

void writeFields(MsgPackWriter& writer, const SetDspParam& value);
bool readFields(MsgPackFieldReader& reader, SetDspParam& value);
bool fieldsValid(const SetDspParam& value);

// Values without texts are always packable.
template <typename T>
bool fieldsValid(const T&)
{
    return true;
}
} // namespace kxmsgpack
