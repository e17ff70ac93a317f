#pragma once

#include "preset/SectionReader.h"

#include <json/value.h>

#include <cstdint>
#include <vector>

// Tagged block list: blockCount, then per block a header and per parameter a header that says
// whether one single or an array of singles follows.
namespace kxpreset
{
struct TaggedBlockHeader
{
    uint8_t moduleId = 0;
    uint8_t isActive = 0;
    uint8_t paramCount = 0;
    uint8_t reserved = 0;

    static TaggedBlockHeader fromWord(uint32_t word);
    uint32_t toWord() const;
};

struct TaggedParamHeader
{
    uint8_t paramId = 0;
    uint8_t kind = 0; // arrayKind, or anything else for one single
    uint16_t byteLength = 0;

    static constexpr uint8_t arrayKind = 1;

    static TaggedParamHeader fromWord(uint32_t word);
    uint32_t toWord() const;
};

// Tone-matching arrays are padded with zeros to this length on read.
constexpr uint32_t toneMatchingArrayLength = 2048;

// Most values (singles read and padding zeros) one read of a block list produces: 32 padded arrays,
// where a real preset pads one. Without a limit every 4-byte header of an empty padded array claims
// about 200 KB.
constexpr uint32_t maxTaggedReadValues = uint32_t(1) << 16;

// Reads a whole block list into sigPath -> blocks -> items. False for an array whose byte length is
// not a multiple of 4, for a list cut short, and for a list that would produce more than
// maxTaggedReadValues values; the document's earlier items then stay.
bool readTaggedBlocks(SectionReader& reader, Json::Value& root);

// As readTaggedBlocks, but pads the arrays of parameter 39 instead of those of tone-matching blocks.
bool readTaggedBlocksByParamKey(SectionReader& reader, Json::Value& root);

std::vector<uint8_t> writeTaggedBlocks(const Json::Value& root);

// Reads count singles; pads to 2048 entries when the low byte of key is 39. Null when the bytes
// run out.
Json::Value readFloatArray(SectionReader& reader, uint32_t key, uint16_t count);
} // namespace kxpreset
