#pragma once

#include <json/value.h>

#include <cstdint>
#include <vector>

// Parameter values as both binary block formats store them: IEEE-754 singles.
namespace kxpreset
{
// Most array entries stored per parameter; longer arrays are cut.
constexpr uint32_t maxWrittenArrayLength = 512;

// Blocks hold at most this many parameters (the count is one byte); larger items are not written.
constexpr Json::ArrayIndex maxParamsPerBlock = 255;

// The single stored for a non-array value: numbers convert, anything else is 0.0.
float scalarParamValue(const Json::Value& value);

// Entries stored for an array value: min(size, 512).
uint32_t writtenArrayLength(const Json::Value& value);

// Appends the stored entries of an array value; entries that are not numbers are stored as 0.0.
void appendArrayParamValues(std::vector<uint8_t>& out, const Json::Value& array);

// The writers' test for an item: it needs isActive and params, and at most 255 params.
bool isWritableBlockItem(const Json::Value& item);
} // namespace kxpreset
