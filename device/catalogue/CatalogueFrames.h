#pragma once

#include "device/catalogue/RecordLists.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// Request frames of the catalogue built without a device or a session. Each writes one complete
// frame into out (at least 1024 bytes) and returns its length, or 0 when the payload would not fit
// the payload buffer (nothing useful is written then).
namespace kx
{
int32_t buildFactoryResetFrame(uint8_t slot, uint8_t target, uint8_t* out);
int32_t buildSetKeyedValuesFrame(uint8_t slot, const std::vector<KeyedValueRecord>& records, uint8_t* out);
int32_t buildReadKeyedValuesFrame(uint8_t slot, const std::vector<KeyedValueRecord>& records, uint8_t* out);
int32_t buildSetKeyedValues06Frame(uint8_t slot, const std::vector<KeyedValueRecord>& records, uint8_t* out);
int32_t buildSetKeyedPairsFrame(uint8_t slot, const std::vector<KeyedPairRecord>& records, uint8_t* out);
int32_t buildReadKeyedPairsFrame(uint8_t slot, const std::vector<KeyedPairRecord>& records, uint8_t* out);
int32_t buildSetKeyedPairs06Frame(uint8_t slot, const std::vector<KeyedPairRecord>& records, uint8_t* out);
int32_t buildSetFiveByteRecordsFrame(uint8_t slot, const std::vector<FiveByteRecord>& records, uint8_t* out);
int32_t buildSend19Frame(uint8_t slot, uint8_t* out);
int32_t buildReadPresetFrame(uint8_t slot, const uint8_t* presetId0, const uint8_t* presetId1, uint8_t* out);
int32_t buildSetBlock22Frame(uint8_t slot, const uint8_t* block, size_t length, uint32_t value, uint8_t* out);

// The stand-alone answer parsers of 02/02 and 02/03 are readKeyedValueRecords and
// readKeyedPairRecords (RecordLists.h).

// One process-wide table from a 32-bit key to an inner table, made empty on first use.
std::map<uint32_t, std::map<uint32_t, uint32_t>>& catalogueTable();
} // namespace kx
