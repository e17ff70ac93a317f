#pragma once

#include "preset/CompactBlocks.h"
#include "preset/Lzw.h"
#include "preset/MiscSection.h"
#include "preset/ModuleKeyTables.h"
#include "preset/ParamValues.h"
#include "preset/TaggedBlocks.h"

#include <json/json.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The checks the preset fuzz targets run on each input, shared with the test that replays the kept
// inputs. Each returns false when an invariant breaks; memory faults are the sanitizers' part.
// Bytes read from outside pass through a reader once; what comes out must then convert back and
// forth without changing again.
namespace kxfuzz
{
inline std::string miscText(const std::vector<uint8_t>& section)
{
    return kxpreset::miscSectionToJsonText(section.data(), 0, int32_t(section.size()));
}

inline bool checkMiscSection(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    const std::string text = miscText(bytes);
    if (text.empty())
        return true;
    Json::Value root;
    if (!Json::Reader().parse(text, root))
        return false;
    const auto section = kxpreset::jsonTextToMiscSection(text);
    if (section.empty())
        return text == "null\n";
    return section.size() % 4 == 0 && miscText(section) == text &&
           kxpreset::jsonTextToMiscSection(text) == section;
}

using TaggedReader = bool (*)(kxpreset::SectionReader&, Json::Value&);

// The values (singles and padding) of the items a tagged read produced.
inline Json::ArrayIndex taggedValueCount(const Json::Value& root)
{
    Json::ArrayIndex count = 0;
    for (const auto& item : root["sigPath"]["blocks"]["items"])
        for (const auto& param : item["params"])
            count += param["value"].isArray() ? param["value"].size() : 1;
    return count;
}

inline bool checkTaggedReader(TaggedReader read, const std::vector<uint8_t>& bytes)
{
    kxpreset::SectionReader reader{0, &bytes};
    Json::Value root;
    if (!read(reader, root))
        return reader.pos <= bytes.size();
    if (reader.pos > bytes.size() || taggedValueCount(root) > kxpreset::maxTaggedReadValues)
        return false;
    const auto once = kxpreset::writeTaggedBlocks(root);
    kxpreset::SectionReader again{0, &once};
    Json::Value back;
    if (!read(again, back) || again.pos != once.size())
        return false;
    return kxpreset::writeTaggedBlocks(back) == once;
}

inline bool checkTaggedBlocks(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    return checkTaggedReader(kxpreset::readTaggedBlocks, bytes) &&
           checkTaggedReader(kxpreset::readTaggedBlocksByParamKey, bytes);
}

// Writes an item read from the input; the block must be accepted and must read back as an item that
// writes the same bytes.
inline bool checkCompactItem(const Json::Value& item)
{
    std::vector<uint8_t> buffer(8 + 4 * 255 + 4 * kxpreset::maxWrittenArrayLength);
    size_t written = 0;
    if (!kxpreset::writeCompactBlock(buffer.data(), buffer.size(), item, written))
        return false;
    buffer.resize(written);
    size_t cursor = 0;
    const Json::Value back = kxpreset::readCompactBlock(buffer.data(), buffer.size(), cursor);
    if (back.isNull() || cursor != written)
        return false;
    std::vector<uint8_t> again(buffer.size() + 4);
    size_t rewritten = 0;
    return kxpreset::writeCompactBlock(again.data(), again.size(), back, rewritten) && rewritten == written &&
           std::equal(buffer.begin(), buffer.end(), again.begin());
}

inline bool checkCompactBlocks(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    for (size_t cursor = 0; cursor < bytes.size();)
    {
        const size_t before = cursor;
        const Json::Value item = kxpreset::readCompactBlock(bytes.data(), bytes.size(), cursor);
        if (cursor > bytes.size() || (item.isNull() && cursor != before && cursor != before + 4))
            return false;
        if (item.isNull() && cursor == before)
            break; // cut short
        if (!item.isNull() && !checkCompactItem(item))
            return false;
    }
    if (size > 0)
    {
        size_t cursor = 1;
        const Json::Value params =
            kxpreset::readToneMatchingParams(bytes.data(), bytes.size(), cursor, data[0]);
        if (cursor > bytes.size() || (!params.isNull() && params.size() != data[0]))
            return false;
    }
    const int32_t preamp = kxpreset::findPreampModuleId(bytes);
    const int32_t powerAmp = kxpreset::findPowerAmpModuleId(bytes);
    const auto& preamps = kxpreset::preampModuleIds;
    const auto& powerAmps = kxpreset::powerAmpModuleIds;
    return std::find(preamps.begin(), preamps.end(), preamp) != preamps.end() &&
           std::find(powerAmps.begin(), powerAmps.end(), powerAmp) != powerAmps.end();
}

// Decodes the input as a stream, and codes it as text at a width taken from its first byte: the
// decoder must give every coded text back.
inline bool checkLzw(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    std::vector<uint8_t> output;
    // Past the limit the decoder fails and keeps nothing.
    if (kxpreset::lzwDecompress(bytes, output) ? output.size() > kxpreset::defaultLzwOutputLimit
                                               : !output.empty())
        return false;

    const uint32_t maxBits = size > 0 ? data[0] % 17 : 16;
    std::vector<uint8_t> stream;
    kxpreset::lzwCompressWithMaxBits(bytes, stream, maxBits);
    kxpreset::lzwDecompress(stream, output);
    return output == bytes;
}
} // namespace kxfuzz
