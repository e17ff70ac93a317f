#pragma once

#include "preset/PresetConverterInterfaces.h"

#include <string>
#include <vector>

namespace kxpreset
{
// Hands the data, meta and template texts to the converter, in that order.
std::vector<uint8_t> convertPresetTexts(kxhw::PresetBinaryConverter& converter, const std::string& data,
                                        const std::string& meta, const std::string& templ);

// Reads folder + "/data.json", "/meta.json" and "/template.json" (a missing file reads as empty)
// and converts them. folder is UTF-8.
std::vector<uint8_t> convertPresetFolder(kxhw::PresetBinaryConverter& converter, const std::string& folder);
} // namespace kxpreset
