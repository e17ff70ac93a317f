#include "preset/PresetFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kxpreset
{
namespace
{
std::string readWholeFile(const std::string& utf8Path)
{
    // u8path keeps non-ASCII folder names intact on every platform.
    std::ifstream file(std::filesystem::u8path(utf8Path));
    if (!file)
        return {};
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
} // namespace

std::vector<uint8_t> convertPresetTexts(kxhw::PresetBinaryConverter& converter, const std::string& data,
                                        const std::string& meta, const std::string& templ)
{
    return converter.convertTexts(data, meta, templ);
}

std::vector<uint8_t> convertPresetFolder(kxhw::PresetBinaryConverter& converter, const std::string& folder)
{
    const std::string data = readWholeFile(folder + "/data.json");
    const std::string meta = readWholeFile(folder + "/meta.json");
    const std::string templ = readWholeFile(folder + "/template.json");
    return convertPresetTexts(converter, data, meta, templ);
}
} // namespace kxpreset
