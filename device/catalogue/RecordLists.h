#pragma once

#include "common/LittleEndian.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The count-prefixed record lists of the 01, 02 and 06 operations with sub-commands 02, 03, 05 and
// 18: a 32-bit record count, then every record in one of three forms. Numbers are little-endian.
//   full:  the whole record;
//   key:   only its key bytes (key0 and key1; the first and fifth byte; the 32-bit key);
//   short: the record's size, with only bytes 0, 1, 2 (and 6 of a KeyedPairRecord) kept, others 0.

// Laid out as they travel in full form, without padding.
#pragma pack(push, 1)

struct KeyedValueRecord
{
    static constexpr size_t size = 6;
    uint8_t key0 = 0;
    uint8_t key1 = 0;
    uint32_t value = 0;
};

struct KeyedPairRecord
{
    static constexpr size_t size = 10;
    uint8_t key0 = 0;
    uint8_t key1 = 0;
    uint32_t value0 = 0;
    uint32_t value1 = 0;
};

// Five bytes of which the lists carry only the first and the fifth.
struct FiveByteRecord
{
    static constexpr size_t size = 5;
    std::array<uint8_t, size> bytes{};
};

struct KeyedBlockRecord
{
    static constexpr size_t size = 16;
    uint32_t key = 0;
    std::array<uint8_t, 12> rest{}; // carried unchanged
};

#pragma pack(pop)

static_assert(sizeof(KeyedValueRecord) == KeyedValueRecord::size, "KeyedValueRecord is packed");
static_assert(sizeof(KeyedPairRecord) == KeyedPairRecord::size, "KeyedPairRecord is packed");
static_assert(sizeof(FiveByteRecord) == FiveByteRecord::size, "FiveByteRecord is packed");
static_assert(sizeof(KeyedBlockRecord) == KeyedBlockRecord::size, "KeyedBlockRecord is packed");

// Each writes the list into out and returns its length (4 + count x bytes per record), or 0 when
// it does not fit in capacity (nothing useful is written then).
size_t writeKeyedValueKeys(const std::vector<KeyedValueRecord>& list, uint8_t* out, size_t capacity);
size_t writeKeyedValueShort(const std::vector<KeyedValueRecord>& list, uint8_t* out, size_t capacity);
size_t writeKeyedValueFull(const std::vector<KeyedValueRecord>& list, uint8_t* out, size_t capacity);
size_t writeKeyedPairKeys(const std::vector<KeyedPairRecord>& list, uint8_t* out, size_t capacity);
size_t writeKeyedPairShort(const std::vector<KeyedPairRecord>& list, uint8_t* out, size_t capacity);
size_t writeKeyedPairFull(const std::vector<KeyedPairRecord>& list, uint8_t* out, size_t capacity);
size_t writeFiveByteKeys(const std::vector<FiveByteRecord>& list, uint8_t* out, size_t capacity);
size_t writeKeyedBlockKeys(const std::vector<KeyedBlockRecord>& list, uint8_t* out, size_t capacity);
size_t writeKeyedBlockFull(const std::vector<KeyedBlockRecord>& list, uint8_t* out, size_t capacity);

// Parse a full-form list. The list is emptied first; false unless the length is exactly
// 4 + count x record size for the count the payload starts with.
bool readKeyedValueRecords(size_t length, const uint8_t* payload, std::vector<KeyedValueRecord>& list);
bool readKeyedPairRecords(size_t length, const uint8_t* payload, std::vector<KeyedPairRecord>& list);
bool readKeyedBlockRecords(size_t length, const uint8_t* payload, std::vector<KeyedBlockRecord>& list);
