#include "preset/CompactBlocks.h"

#include "common/LittleEndian.h"
#include "preset/ModuleKeyTables.h"
#include "preset/ParamValues.h"

#include <algorithm>
#include <cstring>

namespace kxpreset
{
CompactBlockHeader CompactBlockHeader::fromWord(uint32_t word)
{
    return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
}

uint32_t CompactBlockHeader::toWord() const
{
    return uint32_t(moduleId) | uint32_t(isActive) << 8 | uint32_t(wordCount) << 16 |
           uint32_t(hasArray) << 24;
}

namespace
{
constexpr int32_t toneMatchingParam100 = 100;

// Bounded reads over a caller's buffer; a failed read consumes nothing.
struct SpanCursor
{
    const uint8_t* base;
    size_t size;
    size_t pos;

    bool has(size_t count) const { return pos <= size && size - pos >= count; }

    bool skip(size_t count)
    {
        if (!has(count))
            return false;
        pos += count;
        return true;
    }

    bool readU32(uint32_t& value)
    {
        if (!has(4))
            return false;
        value = kx::getLittleEndian32(base + pos);
        pos += 4;
        return true;
    }

    // The array's stored byte length, ragged or not. A negative one would step backwards: the read
    // ends there.
    bool readArrayLength(size_t& bytes)
    {
        uint32_t raw;
        if (!readU32(raw) || static_cast<int32_t>(raw) < 0)
            return false;
        bytes = raw;
        return true;
    }

    bool readFloats(size_t count, Json::Value& values)
    {
        if (!has(4 * count))
            return false;
        values = Json::Value(Json::arrayValue);
        for (size_t i = 0; i < count; ++i, pos += 4)
            values.append(double(kx::getLittleEndianFloat(base + pos)));
        return true;
    }

    bool readScalar(Json::Value& value)
    {
        if (!has(4))
            return false;
        value = double(kx::getLittleEndianFloat(base + pos));
        pos += 4;
        return true;
    }
};

size_t scalarCount(const CompactBlockHeader& header)
{
    return size_t(std::max(int(header.wordCount) - (header.hasArray != 0 ? 1 : 0), 0));
}

bool isToneMatchingLayout(const CompactBlockHeader& header)
{
    return header.moduleId == toneMatchingModuleId && header.hasArray != 0;
}

Json::Value makeParam(int32_t id, Json::Value value)
{
    Json::Value param(Json::objectValue);
    param["id"] = id;
    param["value"] = std::move(value);
    return param;
}

// A ragged array keeps the whole singles it covers; the bytes after them still belong to it.
bool readArrayParam(SpanCursor& in, int32_t id, Json::Value& params)
{
    size_t bytes;
    Json::Value values;
    if (!in.readArrayLength(bytes) || !in.readFloats(bytes / 4, values) || !in.skip(bytes % 4))
        return false;
    params.append(makeParam(id, std::move(values)));
    return true;
}

bool readGenericParams(SpanCursor& in, const CompactBlockHeader& header, Json::Value& params)
{
    params = Json::Value(Json::arrayValue);
    const size_t scalars = scalarCount(header);
    for (size_t i = 0; i < scalars; ++i)
    {
        Json::Value value;
        if (!in.readScalar(value))
            return false;
        params.append(makeParam(int32_t(i), std::move(value)));
    }
    // The array takes the next position, so a block read and written back keeps it.
    return header.hasArray == 0 || readArrayParam(in, int32_t(scalars), params);
}

bool isWrittenParam(const Json::Value& param)
{
    return param.isMember("id") && param.isMember("value");
}

bool holdsArrayParam(const Json::Value& params)
{
    for (const auto& param : params)
        if (isWrittenParam(param) && param["value"].isArray())
            return true;
    return false;
}

bool skipArray(SpanCursor& in)
{
    size_t bytes;
    return in.readArrayLength(bytes) && in.skip(bytes);
}

// Steps over a block's values in the layout the readers use.
bool skipBlockValues(SpanCursor& in, const CompactBlockHeader& header)
{
    const size_t scalarBytes = 4 * scalarCount(header);
    if (header.hasArray == 0)
        return in.skip(scalarBytes);
    if (isToneMatchingLayout(header))
        return skipArray(in) && in.skip(scalarBytes);
    return in.skip(scalarBytes) && skipArray(in);
}

template <size_t N>
int32_t findFirstModuleOf(const std::vector<uint8_t>& preset, const std::array<int32_t, N>& group,
                          int32_t fallback)
{
    SpanCursor in{preset.data(), preset.size(), 0};
    uint32_t firstLength, secondLength, blockCount;
    if (!in.readU32(firstLength) || !in.skip(firstLength) || !in.readU32(secondLength) ||
        !in.skip(secondLength) || !in.skip(4) || !in.readU32(blockCount))
        return fallback;
    for (int32_t b = 0; b < static_cast<int32_t>(blockCount); ++b)
    {
        uint32_t word;
        if (!in.readU32(word))
            return fallback;
        const auto header = CompactBlockHeader::fromWord(word);
        if (std::find(group.begin(), group.end(), header.moduleId) != group.end())
            return header.moduleId;
        if (!skipBlockValues(in, header))
            return fallback;
    }
    return fallback;
}
} // namespace

Json::Value readToneMatchingParams(const uint8_t* base, size_t size, size_t& cursor, int32_t count)
{
    if (base == nullptr || count <= 0)
        return Json::Value();
    SpanCursor in{base, size, cursor};
    Json::Value params(Json::arrayValue);
    if (!readArrayParam(in, 0, params))
        return Json::Value();
    for (int32_t i = 1; i < count; ++i)
    {
        Json::Value value;
        if (!in.readScalar(value))
            return Json::Value();
        params.append(makeParam(i == 1 ? toneMatchingParam100 : i - 1, std::move(value)));
    }
    cursor = in.pos;
    return params;
}

Json::Value readCompactBlock(const uint8_t* base, size_t size, size_t& cursor)
{
    if (base == nullptr)
        return Json::Value();
    SpanCursor in{base, size, cursor};
    uint32_t word;
    if (!in.readU32(word))
        return Json::Value();
    const auto header = CompactBlockHeader::fromWord(word);
    const auto& keyById = getModuleKeyByIdTable();
    const auto key = keyById.find(header.moduleId);
    if (key == keyById.end())
    {
        cursor = in.pos;
        return Json::Value();
    }

    Json::Value params;
    if (isToneMatchingLayout(header))
        // A word count of 0 cannot hold the length word; read the array anyway, as the generic layout does.
        params = readToneMatchingParams(base, size, in.pos, std::max<int32_t>(header.wordCount, 1));
    else if (!readGenericParams(in, header, params))
        params = Json::Value();
    if (params.isNull())
        return Json::Value();

    Json::Value item(Json::objectValue);
    item["name"] = "Untitled";
    item["id"] = key->second;
    item["selected"] = "false";
    item["isActive"] = header.isActive != 0;
    item["params"] = std::move(params);
    cursor = in.pos;
    return item;
}

Json::Value moveToneMatchingParam100(const Json::Value& params)
{
    for (Json::ArrayIndex i = 0; i < params.size(); ++i)
    {
        if (params[i]["id"].asInt() != toneMatchingParam100)
            continue;
        if (i == 1)
            return params;
        Json::Value moved(Json::arrayValue);
        for (Json::ArrayIndex j = 0; j < params.size(); ++j)
        {
            if (j == i)
                continue;
            moved.append(params[j]);
            if (moved.size() == 1)
                moved.append(params[i]);
        }
        if (moved.size() == 0)
            moved.append(params[i]);
        return moved;
    }
    return params;
}

bool writeCompactBlock(uint8_t* buffer, size_t capacity, const Json::Value& item, size_t& cursor)
{
    if (buffer == nullptr || !item.isMember("id"))
        return false;
    const auto& idByKey = getModuleIdByKeyTable();
    const auto id = idByKey.find(item["id"].asString());
    if (id == idByKey.end() || !isWritableBlockItem(item))
        return false;
    // Without an array a tone-matching block has the generic layout, where ids are positions: moving
    // parameter 100 there would only put its value where the reader expects parameter 1.
    const bool toneLayout = id->second == toneMatchingModuleId && holdsArrayParam(item["params"]);
    const Json::Value params = toneLayout ? moveToneMatchingParam100(item["params"]) : item["params"];

    std::vector<uint8_t> block(4);
    CompactBlockHeader header;
    header.moduleId = uint8_t(id->second);
    header.isActive = item["isActive"].asBool() ? 1 : 0;
    bool arrayIsFirst = false;
    bool arrayIsLast = false;
    for (Json::ArrayIndex p = 0; p < params.size(); ++p)
    {
        const Json::Value& param = params[p];
        if (!isWrittenParam(param))
            continue;
        const Json::Value& value = param["value"];
        arrayIsLast = value.isArray();
        if (value.isArray())
        {
            // The readers know one array per block.
            if (header.hasArray != 0)
                return false;
            arrayIsFirst = header.wordCount == 0;
            header.hasArray = 1;
            kx::appendLittleEndian32(block, 4 * writtenArrayLength(value));
            appendArrayParamValues(block, value);
        }
        else
            kx::appendLittleEndianFloat(block, scalarParamValue(value));
        ++header.wordCount;
    }
    // The readers tell where the array stands by the layout alone.
    if (header.hasArray != 0 && !(toneLayout ? arrayIsFirst : arrayIsLast))
        return false;
    if (cursor > capacity || capacity - cursor < block.size())
        return false;

    kx::putLittleEndian32(block.data(), header.toWord());
    std::memcpy(buffer + cursor, block.data(), block.size());
    cursor += block.size();
    return true;
}

int32_t findPreampModuleId(const std::vector<uint8_t>& preset)
{
    return findFirstModuleOf(preset, preampModuleIds, 0);
}

int32_t findPowerAmpModuleId(const std::vector<uint8_t>& preset)
{
    return findFirstModuleOf(preset, powerAmpModuleIds, 8);
}
} // namespace kxpreset
