#include "preset/ParamValues.h"

#include "common/LittleEndian.h"

#include <algorithm>

namespace kxpreset
{
float scalarParamValue(const Json::Value& value)
{
    if (value.isInt())
        return static_cast<float>(value.asInt());
    if (value.isNumeric())
        return static_cast<float>(value.asDouble());
    return 0.0f;
}

uint32_t writtenArrayLength(const Json::Value& value)
{
    return std::min<uint32_t>(value.size(), maxWrittenArrayLength);
}

void appendArrayParamValues(std::vector<uint8_t>& out, const Json::Value& array)
{
    const uint32_t count = writtenArrayLength(array);
    for (Json::ArrayIndex i = 0; i < count; ++i)
    {
        const Json::Value& element = array[i];
        kx::appendLittleEndianFloat(out, element.isNumeric() ? static_cast<float>(element.asDouble()) : 0.0f);
    }
}

bool isWritableBlockItem(const Json::Value& item)
{
    if (!item.isMember("isActive") || !item.isMember("params"))
        return false;
    return item["params"].size() <= maxParamsPerBlock;
}
} // namespace kxpreset
