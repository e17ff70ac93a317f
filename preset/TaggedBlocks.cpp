#include "preset/TaggedBlocks.h"

#include "common/LittleEndian.h"
#include "preset/ModuleKeyTables.h"
#include "preset/ParamValues.h"

#include <algorithm>

namespace kxpreset
{
TaggedBlockHeader TaggedBlockHeader::fromWord(uint32_t word)
{
    return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
}

uint32_t TaggedBlockHeader::toWord() const
{
    return uint32_t(moduleId) | uint32_t(isActive) << 8 | uint32_t(paramCount) << 16 |
           uint32_t(reserved) << 24;
}

TaggedParamHeader TaggedParamHeader::fromWord(uint32_t word)
{
    return {uint8_t(word), uint8_t(word >> 8), uint16_t(word >> 16)};
}

uint32_t TaggedParamHeader::toWord() const
{
    return uint32_t(paramId) | uint32_t(kind) << 8 | uint32_t(byteLength) << 16;
}

namespace
{
enum class PadBy
{
    blockModuleId,
    paramHeader
};

// Values the array of count singles takes once read and padded.
uint32_t paddedArrayLength(uint32_t key, uint32_t count)
{
    if ((key & 0xFF) == uint32_t(toneMatchingModuleId))
        return std::max(count, toneMatchingArrayLength);
    return count;
}

// Counts down the values a read may still produce, before they are made.
struct ValueBudget
{
    uint32_t left = maxTaggedReadValues;

    bool take(uint32_t count)
    {
        if (count > left)
            return false;
        left -= count;
        return true;
    }
};

bool readParam(SectionReader& reader, const TaggedBlockHeader& block, PadBy padBy, ValueBudget& budget,
               Json::Value& param)
{
    uint32_t word;
    if (!reader.readU32(word))
        return false;
    const auto header = TaggedParamHeader::fromWord(word);
    param["id"] = header.paramId;
    if (header.kind == TaggedParamHeader::arrayKind)
    {
        if (header.byteLength % 4 != 0)
            return false;
        const uint32_t key = padBy == PadBy::blockModuleId ? block.moduleId : word;
        if (!budget.take(paddedArrayLength(key, header.byteLength / 4u)))
            return false;
        param["value"] = readFloatArray(reader, key, uint16_t(header.byteLength / 4));
        return !param["value"].isNull();
    }
    float value;
    if (!budget.take(1) || !reader.readF32(value))
        return false;
    param["value"] = double(value);
    return true;
}

bool readBlocks(SectionReader& reader, Json::Value& root, PadBy padBy)
{
    if (!root.isMember("sigPath"))
        root["sigPath"] = Json::Value(Json::objectValue);
    if (!root["sigPath"].isMember("blocks"))
        root["sigPath"]["blocks"] = Json::Value(Json::objectValue);

    const auto& keyById = getModuleKeyByIdTable();
    ValueBudget budget;
    Json::Value items(Json::arrayValue);
    int32_t blockCount;
    if (!reader.readI32(blockCount))
        return false;
    for (int32_t b = 0; b < blockCount; ++b)
    {
        uint32_t word;
        if (!reader.readU32(word))
            return false;
        const auto header = TaggedBlockHeader::fromWord(word);
        const auto key = keyById.find(header.moduleId);

        Json::Value item(Json::objectValue);
        item["name"] = "Untitled";
        item["id"] = key != keyById.end() ? key->second : std::string();
        item["selected"] = "false";
        item["isActive"] = header.isActive != 0;
        Json::Value params(Json::arrayValue);
        for (int p = 0; p < header.paramCount; ++p)
        {
            Json::Value param(Json::objectValue);
            if (!readParam(reader, header, padBy, budget, param))
                return false;
            params.append(std::move(param));
        }
        item["params"] = std::move(params);
        // An unknown block's parameters are consumed and dropped with it.
        if (key != keyById.end())
            items.append(std::move(item));
    }
    root["sigPath"]["blocks"]["items"] = std::move(items);
    return true;
}
} // namespace

Json::Value readFloatArray(SectionReader& reader, uint32_t key, uint16_t count)
{
    Json::Value values(Json::arrayValue);
    for (uint16_t i = 0; i < count; ++i)
    {
        float value;
        if (!reader.readF32(value))
            return Json::Value();
        values.append(double(value));
    }
    const Json::ArrayIndex length = paddedArrayLength(key, count);
    while (values.size() < length)
        values.append(0.0);
    return values;
}

bool readTaggedBlocks(SectionReader& reader, Json::Value& root)
{
    return readBlocks(reader, root, PadBy::blockModuleId);
}

bool readTaggedBlocksByParamKey(SectionReader& reader, Json::Value& root)
{
    return readBlocks(reader, root, PadBy::paramHeader);
}

std::vector<uint8_t> writeTaggedBlocks(const Json::Value& root)
{
    const auto& idByKey = getModuleIdByKeyTable();
    const Json::Value& items = root["sigPath"]["blocks"]["items"];
    std::vector<uint8_t> out(4);
    uint32_t blockCount = 0;
    for (Json::ArrayIndex i = 0; i < items.size(); ++i)
    {
        const Json::Value& item = items[i];
        if (!item.isMember("id"))
            continue;
        const auto id = idByKey.find(item["id"].asString());
        if (id == idByKey.end() || !isWritableBlockItem(item))
            continue;

        ++blockCount;
        std::vector<uint8_t> params;
        uint8_t written = 0;
        const Json::Value& paramList = item["params"];
        for (Json::ArrayIndex p = 0; p < paramList.size(); ++p)
        {
            const Json::Value& param = paramList[p];
            if (!param.isMember("id") || !param.isMember("value"))
                continue;
            const Json::Value& value = param["value"];
            TaggedParamHeader header;
            header.paramId = uint8_t(param["id"].asUInt());
            header.kind = value.isArray() ? TaggedParamHeader::arrayKind : 0;
            header.byteLength = uint16_t(4 * writtenArrayLength(value));
            kx::appendLittleEndian32(params, header.toWord());
            if (value.isArray())
                appendArrayParamValues(params, value);
            else
                kx::appendLittleEndianFloat(params, scalarParamValue(value));
            ++written;
        }
        TaggedBlockHeader header;
        header.moduleId = uint8_t(id->second);
        header.isActive = item["isActive"].asBool() ? 1 : 0;
        header.paramCount = written;
        kx::appendLittleEndian32(out, header.toWord());
        out.insert(out.end(), params.begin(), params.end());
    }
    kx::putLittleEndian32(out.data(), blockCount);
    return out;
}
} // namespace kxpreset
