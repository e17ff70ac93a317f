#pragma once

#include <json/value.h>

#include <cstdint>
#include <utility>
#include <vector>

// Operations on a preset document that prepare it for the binary forms or follow up on them.
namespace kxpreset
{
using IdValuePair = std::pair<int32_t, Json::Value>;

// A copy whose items each hold a params array sorted by id, of {id, value} objects only.
Json::Value sortBlockParams(const Json::Value& document);
std::vector<IdValuePair> paramsToIdValuePairs(const Json::Value& params);
Json::Value paramsFromIdValuePairs(const std::vector<IdValuePair>& pairs);

// Removes parameters 101 to 104 from every tone-matching item; params left empty become null.
Json::Value stripToneMatchingParams(Json::Value document);

// Copies wavBitDepth, wavFileName and wavSampleRate from details onto the first IR-loader item.
void applyIrLoaderInfo(Json::Value& document, const Json::Value& details);

// Writes the first IR-loader item's file details, as one line of JSON, into the IR-loader section
// text sigPath -> misc -> irloader -> value.
void storeIrLoaderInfo(Json::Value& document);
} // namespace kxpreset
