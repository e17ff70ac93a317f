#include "preset/PresetFolder.h"
#include "preset/ByteTextUtils.h"

#include "common/Utf16.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace kxpreset;

namespace
{
class RecordingConverter : public kxhw::PresetBinaryConverter
{
public:
    std::vector<uint8_t> convertTexts(const std::string& d, const std::string& m,
                                      const std::string& t) override
    {
        data = d;
        meta = m;
        templ = t;
        return {0x42};
    }
    bool convertBinary(const std::vector<uint8_t>&, std::string&, std::string&, std::string&) override
    {
        return false;
    }
    std::vector<uint8_t> blocksToBinary(const Json::Value&) override { return {}; }
    bool blocksFromBinary(SectionReader&, Json::Value&) override { return false; }
    std::vector<uint8_t> miscToBinary(const Json::Value&) override { return {}; }
    bool miscFromBinary(SectionReader&, Json::Value&) override { return false; }

    std::string data = "unset", meta = "unset", templ = "unset";
};

class PresetFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A non-ASCII folder name: the path must reach the file system as the UTF-8 it is.
        folder = std::filesystem::temp_directory_path() /
                 std::filesystem::u8path("preset-\xC3\xA9t\xC3\xA9-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void writeFile(const char* name, const std::string& text)
    {
        std::ofstream(folder / name, std::ios::binary) << text;
    }

    std::filesystem::path folder;
};
} // namespace

TEST_F(PresetFolder, MissingFilesReachTheConverterAsEmptyTexts)
{
    writeFile("data.json", "{\"a\":1}\n");
    RecordingConverter converter;
    EXPECT_EQ(convertPresetFolder(converter, folder.u8string()), std::vector<uint8_t>{0x42});
    EXPECT_EQ(converter.data, "{\"a\":1}\n");
    EXPECT_EQ(converter.meta, "");
    EXPECT_EQ(converter.templ, "");
}

TEST_F(PresetFolder, TextsAreHandedOverAsDataMetaTemplate)
{
    writeFile("data.json", "D");
    writeFile("meta.json", "M");
    writeFile("template.json", "T");
    RecordingConverter converter;
    convertPresetFolder(converter, folder.u8string());
    EXPECT_EQ(converter.data + converter.meta + converter.templ, "DMT");

    convertPresetTexts(converter, "d", "m", "t");
    EXPECT_EQ(converter.data + converter.meta + converter.templ, "dmt");
}

TEST(ByteTextUtils, ConcatKeepsBothInOrder)
{
    EXPECT_EQ(concatBytes({1, 2}, {3}), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(concatBytes({}, {}), std::vector<uint8_t>{});
}

// The conversion itself is kx::utf8ToUtf16 (tests/common); this is the preset folder's way to it.
TEST(ByteTextUtils, Utf8ToWideIsTheSharedDecoder)
{
    for (const char* text : {"presets/\xC3\xA9t\xC3\xA9.json", "a\x80z\xF0\x9F\x8E\xB8"})
        EXPECT_EQ(utf8ToWide(text), kx::utf8ToUtf16(text)) << text;
}
