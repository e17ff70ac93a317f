#include "preset/MiscSection.h"

#include "PresetTestBytes.h"

#include <gtest/gtest.h>

using namespace kxpreset;
using presettest::Bytes;
using presettest::parseJson;

namespace
{
std::string irLoaderDocument(const std::string& value)
{
    Json::Value root;
    root["sigPath"]["misc"]["irloader"]["value"] = value;
    return root.toStyledString();
}

std::string readSection(const std::vector<uint8_t>& bytes)
{
    return miscSectionToJsonText(bytes.data(), 0, int32_t(bytes.size()));
}

const std::vector<uint8_t> abcSection = {0x01, 0x00, 0x00, 0x00, 0x8B, 0xF3, 0x00, 0x00, 0x07, 0x00,
                                         0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63, 0x00};
} // namespace

TEST(MiscSection, IrLoaderTextIsWrittenAsOneEntryPaddedToFourBytes)
{
    EXPECT_EQ(jsonTextToMiscSection(irLoaderDocument("abc")), abcSection);
    EXPECT_EQ(readSection(abcSection), irLoaderDocument("abc"));
}

TEST(MiscSection, EmptyTextStillWritesAnEntryAndReadsBackAsNull)
{
    const std::vector<uint8_t> expected = Bytes().u32(1).u32(irLoaderSectionSignature).u32(4).u32(0);
    const auto section = jsonTextToMiscSection(irLoaderDocument(""));
    EXPECT_EQ(section, expected);
    EXPECT_EQ(readSection(section), "null\n");
}

TEST(MiscSection, DocumentWithoutAStringIrLoaderValueGivesNoSection)
{
    for (const char* json :
         {R"({})", R"({"sigPath":{}})", R"({"sigPath":{"misc":{"irloader":{}}}})",
          R"({"sigPath":{"misc":{"irloader":{"value":5}}}})", R"({"sigPath":{"misc":{"irloader":"abc"}}})",
          R"({"sigPath":{"misc":[]}})", R"({"sigPath":3})", "[1, 2]", "not json", ""})
        EXPECT_TRUE(jsonTextToMiscSection(json).empty()) << json;
}

TEST(MiscSection, UnknownEntryIsSkippedByItsLength)
{
    const std::vector<uint8_t> section = Bytes()
                                             .u32(2)
                                             .u32(0x1234)
                                             .u32(5)
                                             .text("zzzzz")
                                             .u32(irLoaderSectionSignature)
                                             .u32(6)
                                             .u32(2)
                                             .text("hi");
    EXPECT_EQ(readSection(section), irLoaderDocument("hi"));
}

TEST(MiscSection, NextEntryStartsWhereTheEntryLengthSaysNotWhereTheChildStopped)
{
    // The first IR-loader entry carries 5 slack bytes after its text; they must not be read as the
    // next entry's header.
    const std::vector<uint8_t> section = Bytes()
                                             .u32(2)
                                             .u32(irLoaderSectionSignature)
                                             .u32(12)
                                             .u32(3)
                                             .text("abc")
                                             .raw({0xFF, 0xFF, 0xFF, 0xFF, 0xFF})
                                             .u32(irLoaderSectionSignature)
                                             .u32(7)
                                             .u32(3)
                                             .text("xyz");
    EXPECT_EQ(readSection(section), irLoaderDocument("xyz"));
}

TEST(MiscSection, TextLongerThanItsEntryIsRejected)
{
    const std::vector<uint8_t> section =
        Bytes().u32(2).u32(irLoaderSectionSignature).u32(4).u32(6).text("abc").u32(0x77).u32(0);
    EXPECT_EQ(readSection(section), "");
}

TEST(MiscSection, ZeroEntriesReadAsAnUnchangedDocument)
{
    EXPECT_EQ(readSection(Bytes().u32(0)), "null\n");
}

TEST(MiscSection, EveryTruncationGivesEmptyTextWithoutReadingPastTheEnd)
{
    // The padding byte is never read, so only cuts into the entry itself fail.
    for (size_t length = 0; length < abcSection.size() - 1; ++length)
        EXPECT_EQ(readSection(presettest::prefix(abcSection, length)), "") << length;
    EXPECT_EQ(readSection(presettest::prefix(abcSection, abcSection.size() - 1)), irLoaderDocument("abc"));
}

TEST(MiscSection, SectionIsTakenAtItsOffsetAndOutOfRangeArgumentsGiveEmptyText)
{
    std::vector<uint8_t> framed = {0xAA, 0xBB, 0xCC};
    framed.insert(framed.end(), abcSection.begin(), abcSection.end());
    EXPECT_EQ(miscSectionToJsonText(framed.data(), 3, int32_t(abcSection.size())), irLoaderDocument("abc"));

    EXPECT_EQ(miscSectionToJsonText(nullptr, 0, 20), "");
    EXPECT_EQ(miscSectionToJsonText(framed.data(), -1, 20), "");
    EXPECT_EQ(miscSectionToJsonText(framed.data(), 3, -20), "");
}

TEST(MiscSection, AnyNonEmptyTextSurvivesTheRoundTrip)
{
    const std::string withNul("a\0b", 3);
    for (const std::string& value :
         {std::string("x"), std::string("{\"wavFileName\" : \"r\\u00e9verb.wav\"}"),
          std::string("\xC3\xA9t\xC3\xA9"), withNul, std::string(1001, 'q')})
    {
        const auto section = jsonTextToMiscSection(irLoaderDocument(value));
        EXPECT_EQ(section.size() % 4, 0u);
        const Json::Value back = parseJson(readSection(section));
        EXPECT_EQ(back["sigPath"]["misc"]["irloader"]["value"].asString(), value);
        EXPECT_EQ(back.getMemberNames(), std::vector<std::string>{"sigPath"});
    }
}

TEST(MiscSection, OtherDocumentContentIsNotCarried)
{
    const auto section = jsonTextToMiscSection(
        R"({"name":"x","sigPath":{"blocks":{"items":[]},"misc":{"irloader":{"value":"v","other":1},"extra":2}}})");
    EXPECT_EQ(readSection(section), irLoaderDocument("v"));
}
