#pragma once

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Compact block: a header and a run of singles whose parameter ids follow from their positions,
// with at most one array. Generic layout: scalars (ids 0, 1, ...), then the array. Tone-matching
// layout (module 39 with an array): the array (id 0) first, then scalars with ids 100, 1, 2, ...
namespace kxpreset
{
struct CompactBlockHeader
{
    uint8_t moduleId = 0;
    uint8_t isActive = 0;
    uint8_t wordCount = 0; // one per scalar, plus one for the array's byteLength word
    uint8_t hasArray = 0;

    static CompactBlockHeader fromWord(uint32_t word);
    uint32_t toWord() const;
};

// Reads one block at base + cursor (size bytes from base are readable). Null for an unknown
// module (cursor then past the header only), and for a block cut short or whose array length is
// negative (cursor unchanged). A ragged array gives its whole singles; the cursor passes all its bytes.
Json::Value readCompactBlock(const uint8_t* base, size_t size, size_t& cursor);

// The params of a tone-matching block whose header the caller has read; count is its wordCount.
// Null for a null base, a count <= 0, params cut short or a negative array length (cursor unchanged).
Json::Value readToneMatchingParams(const uint8_t* base, size_t size, size_t& cursor, int32_t count);

// Writes the item as one block at buffer + cursor and advances cursor. False, with nothing written
// and cursor unchanged, for an unknown key, an item without isActive or params or with more than
// 255 params, a block that does not fit in capacity, and a layout the reader would misread: two
// arrays, an array that is not last (generic) or not first (tone matching).
bool writeCompactBlock(uint8_t* buffer, size_t capacity, const Json::Value& item, size_t& cursor);

// Moves the first parameter with id 100 to index 1: the tone-matching order of a list sorted by id.
Json::Value moveToneMatchingParam100(const Json::Value& params);

// Module id of the first preamp / power-amp block of a whole binary preset, or 0 / 8. The walkers step
// over an array by its raw byte length; a negative length ends the walk with 0 / 8.
int32_t findPreampModuleId(const std::vector<uint8_t>& preset);
int32_t findPowerAmpModuleId(const std::vector<uint8_t>& preset);
} // namespace kxpreset
