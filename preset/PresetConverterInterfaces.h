#pragma once

#include "preset/SectionReader.h"

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

// Converters between a preset's three JSON texts and its binary form. Declared for users of the
// library; the library itself only calls convertTexts (see PresetFolder.h).
namespace kxhw
{
class PresetBinaryConverter
{
public:
    virtual ~PresetBinaryConverter() = default;
    virtual std::vector<uint8_t> convertTexts(const std::string& data, const std::string& meta,
                                              const std::string& templ) = 0;
    virtual bool convertBinary(const std::vector<uint8_t>& preset, std::string& data, std::string& meta,
                               std::string& templ) = 0;
    virtual std::vector<uint8_t> blocksToBinary(const Json::Value& root) = 0;
    virtual bool blocksFromBinary(kxpreset::SectionReader& reader, Json::Value& root) = 0;
    virtual std::vector<uint8_t> miscToBinary(const Json::Value& root) = 0;
    virtual bool miscFromBinary(kxpreset::SectionReader& reader, Json::Value& root) = 0;
};

class KXBinaryPresetConverter
{
public:
    virtual ~KXBinaryPresetConverter() = default;
    virtual std::vector<uint8_t> convertTexts(const std::string& data, const std::string& meta,
                                              const std::string& templ) = 0;
    virtual bool convertBinary(const std::vector<uint8_t>& preset, std::string& data, std::string& meta,
                               std::string& templ) = 0;
    virtual int32_t formatVersion() const = 0;
    virtual std::string formatName() const = 0;
};
} // namespace kxhw
