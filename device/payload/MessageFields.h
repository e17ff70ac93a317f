#pragma once

#include "device/payload/MessageValues.h"
#include "device/payload/MsgPackMessageHelpers.h"

#include <type_traits>
#include <utility>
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

// A length field and its text array, which travel together.
template <typename Length, typename Text>
struct TextField
{
    Length& length;
    Text& text;
};

template <typename Length, typename Text>
TextField<Length, Text> textField(Length& length, Text& text)
{
    return {length, text};
}

template <typename Value, typename Struct>
using IfValueOf = std::enable_if_t<std::is_same<std::remove_const_t<Value>, Struct>::value, bool>;

// The fields of each structured value in the order they travel. Writing, reading and checking all
// walk these lists, so the order is stated once; the walk stops at the first visit that fails.
template <typename Value, typename Visit>
IfValueOf<Value, SwitchPresetParam> forEachField(Value& value, Visit&& visit)
{
    return visit(value.preset) && visit(value.bank);
}

template <typename Value, typename Visit>
IfValueOf<Value, GenericString> forEachField(Value& value, Visit&& visit)
{
    return visit(textField(value.length, value.text));
}

template <typename Value, typename Visit>
IfValueOf<Value, ReplaceDspModule> forEachField(Value& value, Visit&& visit)
{
    return visit(textField(value.firstNameLength, value.firstName)) &&
           visit(textField(value.secondNameLength, value.secondName));
}

template <typename Value, typename Visit>
IfValueOf<Value, SetDspOnOffParam> forEachField(Value& value, Visit&& visit)
{
    return visit(textField(value.nameLength, value.name)) && visit(value.on);
}

template <typename Value, typename Visit>
IfValueOf<Value, GetDspParam> forEachField(Value& value, Visit&& visit)
{
    return visit(textField(value.nameLength, value.name)) && visit(value.index);
}

template <typename Value, typename Visit>
IfValueOf<Value, SetDspParam> forEachField(Value& value, Visit&& visit)
{
    return visit(textField(value.nameLength, value.name)) && visit(value.index) && visit(value.value);
}

struct FieldWriter
{
    MsgPackWriter& writer;

    bool operator()(uint32_t field) const
    {
        packUnsigned(&writer, field);
        return true;
    }
    bool operator()(bool field) const
    {
        packBoolean(&writer, field);
        return true;
    }
    bool operator()(float field) const
    {
        packFloat(&writer, field);
        return true;
    }
    template <typename Length, typename Text>
    bool operator()(TextField<Length, Text> field) const
    {
        packTextField(writer, field.length, field.text);
        return true;
    }
};

struct FieldReader
{
    MsgPackFieldReader& reader;

    bool operator()(uint32_t& field) const { return reader.readWord(field); }
    bool operator()(bool& field) const { return reader.readBoolean(field); }
    bool operator()(float& field) const { return reader.readFloat(field); }
    template <typename Length, typename Text>
    bool operator()(TextField<Length, Text> field) const
    {
        return reader.readTextField(field.length, field.text);
    }
};

// Only texts can be unfit to pack.
struct FieldCheck
{
    template <typename Field>
    bool operator()(const Field&) const
    {
        return true;
    }
    template <typename Length, typename Text>
    bool operator()(TextField<Length, Text> field) const
    {
        return isTextFieldValid(field.length);
    }
};

template <typename T, typename = void>
struct HasFieldList : std::false_type
{
};

template <typename T>
struct HasFieldList<T, std::void_t<decltype(forEachField(std::declval<const T&>(), FieldCheck{}))>>
    : std::true_type
{
};

template <typename T, typename = std::enable_if_t<HasFieldList<T>::value>>
void writeFields(MsgPackWriter& writer, const T& value)
{
    forEachField(value, FieldWriter{writer});
}

template <typename T, typename = std::enable_if_t<HasFieldList<T>::value>>
bool readFields(MsgPackFieldReader& reader, T& value)
{
    return forEachField(value, FieldReader{reader});
}

template <typename T>
bool fieldsValid(const T& value)
{
    if constexpr (HasFieldList<T>::value)
        return forEachField(value, FieldCheck{});
    else
        return true;
}
} // namespace kxmsgpack
