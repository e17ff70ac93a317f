#include "preset/TaggedBlocks.h"

#include "PresetTestBytes.h"
#include "fuzz/PresetFuzzHarness.h"

#include <gtest/gtest.h>

using namespace kxpreset;
using presettest::Bytes;
using presettest::parseJson;

namespace
{
bool read(bool (*reader)(SectionReader&, Json::Value&), const std::vector<uint8_t>& bytes, Json::Value& root)
{
    SectionReader cursor{0, &bytes};
    return reader(cursor, root);
}

const Json::Value& itemsOf(const Json::Value& root)
{
    return root["sigPath"]["blocks"]["items"];
}

Json::Value documentWithItems(const std::string& itemsJson)
{
    return parseJson(R"({"sigPath":{"blocks":{"items":)" + itemsJson + "}}}");
}

// One block of module 39 holding one array parameter of ten values.
std::vector<uint8_t> toneMatchingBlockWithArrayParam(uint8_t paramId, uint16_t values)
{
    Bytes bytes;
    bytes.u32(1).word(39, 1, 1, 0).u32(TaggedParamHeader{paramId, 1, uint16_t(values * 4)}.toWord());
    for (uint16_t i = 0; i < values; ++i)
        bytes.f32(float(i + 1));
    return bytes;
}

// Appends a block whose parameters are empty arrays: each reads as 2048 zeros when it is padded.
Bytes emptyArrays(Bytes bytes, uint8_t moduleId, uint8_t paramId, uint8_t count)
{
    bytes.word(moduleId, 1, count, 0);
    for (int i = 0; i < count; ++i)
        bytes.u32(TaggedParamHeader{paramId, 1, 0}.toWord());
    return bytes;
}

// Appends a reverb block with one array of count values.
Bytes reverbArray(Bytes bytes, uint16_t count)
{
    bytes.word(44, 1, 1, 0).u32(TaggedParamHeader{0, 1, uint16_t(4 * count)}.toWord());
    bytes.data.resize(bytes.data.size() + 4 * count);
    return bytes;
}
} // namespace

TEST(TaggedBlocks, EmptyListReadsAsEmptyItemsAndEmptyItemsWriteACountOfZero)
{
    Json::Value root;
    ASSERT_TRUE(read(readTaggedBlocks, Bytes().u32(0), root));
    EXPECT_TRUE(itemsOf(root).isArray());
    EXPECT_EQ(itemsOf(root).size(), 0u);
    EXPECT_EQ(writeTaggedBlocks(Json::Value()), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(TaggedBlocks, UnknownModuleIsConsumedButLeftOut)
{
    const std::vector<uint8_t> bytes = Bytes()
                                           .u32(2)
                                           .word(31, 1, 2, 0)
                                           .word(0, 0, 0, 0)
                                           .f32(1.0f)
                                           .word(1, 1, 8, 0)
                                           .f32(2.0f)
                                           .f32(3.0f)
                                           .word(44, 0, 1, 0)
                                           .word(7, 0, 0, 0)
                                           .f32(0.5f);
    Json::Value root;
    ASSERT_TRUE(read(readTaggedBlocks, bytes, root));
    ASSERT_EQ(itemsOf(root).size(), 1u);
    const Json::Value& reverb = itemsOf(root)[0];
    EXPECT_EQ(reverb["id"], "trel.reverb");
    EXPECT_EQ(reverb["name"], "Untitled");
    EXPECT_EQ(reverb["selected"], "false");
    EXPECT_EQ(reverb["isActive"], false);
    EXPECT_EQ(reverb["params"][0]["id"], 7);
    EXPECT_EQ(reverb["params"][0]["value"], 0.5);
}

TEST(TaggedBlocks, RaggedArrayLengthFailsBothReadersAndKeepsEarlierItems)
{
    const std::vector<uint8_t> bytes =
        Bytes().u32(1).word(44, 1, 1, 0).u32(TaggedParamHeader{0, 1, 6}.toWord()).raw({0, 0, 0, 0, 0, 0});
    for (auto* reader : {&readTaggedBlocks, &readTaggedBlocksByParamKey})
    {
        Json::Value root = documentWithItems(R"(["kept"])");
        EXPECT_FALSE(read(reader, bytes, root));
        EXPECT_EQ(itemsOf(root), parseJson(R"(["kept"])"));
    }
}

TEST(TaggedBlocks, ToneMatchingArraysArePaddedTo2048ByBlockOrByParamId)
{
    struct Case
    {
        bool (*reader)(SectionReader&, Json::Value&);
        uint8_t paramId;
        Json::ArrayIndex expectedSize;
    };
    for (const Case& c : {Case{readTaggedBlocks, 5, 2048}, Case{readTaggedBlocksByParamKey, 39, 2048},
                          Case{readTaggedBlocksByParamKey, 5, 10}})
    {
        Json::Value root;
        ASSERT_TRUE(read(c.reader, toneMatchingBlockWithArrayParam(c.paramId, 10), root));
        const Json::Value& values = itemsOf(root)[0]["params"][0]["value"];
        ASSERT_EQ(values.size(), c.expectedSize) << int(c.paramId);
        EXPECT_EQ(values[9], 10.0);
        if (c.expectedSize == 2048)
        {
            EXPECT_EQ(values[2047], 0.0);
        }
    }
}

TEST(TaggedBlocks, WriterStoresAtMost512ArrayEntries)
{
    Json::Value values(Json::arrayValue);
    for (int i = 0; i < 2000; ++i)
        values.append(i + 1);
    Json::Value root =
        documentWithItems(R"([{"id":"trel.toneMatching","isActive":true,"params":[{"id":0}]}])");
    root["sigPath"]["blocks"]["items"][0]["params"][0]["value"] = values;

    const auto bytes = writeTaggedBlocks(root);
    ASSERT_EQ(bytes.size(), 4u + 4 + 4 + 2048);
    EXPECT_EQ(TaggedParamHeader::fromWord(kx::getLittleEndian32(&bytes[8])).byteLength, 2048);

    Json::Value back;
    ASSERT_TRUE(read(readTaggedBlocks, bytes, back));
    const Json::Value& read = itemsOf(back)[0]["params"][0]["value"];
    ASSERT_EQ(read.size(), 2048u);
    EXPECT_EQ(read[511], 512.0);
    EXPECT_EQ(read[512], 0.0);
}

TEST(TaggedBlocks, WriterTurnsEveryValueIntoSinglesAndCountsOnlyWrittenParams)
{
    const Json::Value root = documentWithItems(R"([{"id":"trel.reverb","isActive":true,"params":[
        {"id":1,"value":[1,"x",true,2.5]},
        {"id":2,"value":"7.5"},
        {"id":3},
        {"value":1},
        {"id":260,"value":3000000000},
        {"id":4,"value":-2}]}])");
    const std::vector<uint8_t> expected = Bytes()
                                              .u32(1)
                                              .word(44, 1, 4, 0)
                                              .u32(TaggedParamHeader{1, 1, 16}.toWord())
                                              .f32(1.0f)
                                              .f32(0.0f)
                                              .f32(0.0f)
                                              .f32(2.5f)
                                              .word(2, 0, 0, 0)
                                              .f32(0.0f)
                                              .word(4, 0, 0, 0)
                                              .f32(3e9f)
                                              .word(4, 0, 0, 0)
                                              .f32(-2.0f);
    EXPECT_EQ(writeTaggedBlocks(root), expected);
}

TEST(TaggedBlocks, WriterSkipsItemsItCannotStore)
{
    Json::Value tooMany(Json::arrayValue);
    for (int i = 0; i < 256; ++i)
        tooMany.append(parseJson(R"({"id":1,"value":1})"));
    Json::Value root = documentWithItems(R"([
        {"id":"trel.unknown","isActive":true,"params":[]},
        {"isActive":true,"params":[]},
        {"id":"trel.reverb","params":[]},
        {"id":"trel.reverb","isActive":true},
        {"id":"trel.reverb","isActive":true,"params":"set below"},
        {"id":"trel.eq2","isActive":false,"params":[]}])");
    root["sigPath"]["blocks"]["items"][4]["params"] = tooMany;
    EXPECT_EQ(writeTaggedBlocks(root), (std::vector<uint8_t>(Bytes().u32(1).word(5, 0, 0, 0))));
}

TEST(TaggedBlocks, WrittenBlocksReadBackWithTheirKeysStateAndSingleValues)
{
    const Json::Value root = documentWithItems(R"([
        {"name":"Amp","id":"trel.eq1","selected":true,"isActive":true,"params":[{"id":258,"value":0.1}]},
        {"id":"trel.IRLoader","isActive":false,"wavFileName":"a.wav","params":[{"id":0,"value":[0.3]}]}])");
    Json::Value back;
    ASSERT_TRUE(read(readTaggedBlocks, writeTaggedBlocks(root), back));
    const Json::Value expected = documentWithItems(R"([
        {"name":"Untitled","id":"trel.eq1","selected":"false","isActive":true,"params":[{"id":2}]},
        {"name":"Untitled","id":"trel.IRLoader","selected":"false","isActive":false,"params":[{"id":0}]}])");
    Json::Value expectedWithValues = expected;
    expectedWithValues["sigPath"]["blocks"]["items"][0]["params"][0]["value"] = double(0.1f);
    expectedWithValues["sigPath"]["blocks"]["items"][1]["params"][0]["value"].append(double(0.3f));
    EXPECT_EQ(back, expectedWithValues);
}

TEST(TaggedBlocks, EveryTruncationFailsWithoutReadingPastTheEnd)
{
    const std::vector<uint8_t> bytes = Bytes()
                                           .u32(2)
                                           .word(44, 1, 2, 0)
                                           .word(0, 0, 0, 0)
                                           .f32(1.0f)
                                           .u32(TaggedParamHeader{1, 1, 8}.toWord())
                                           .f32(2.0f)
                                           .f32(3.0f)
                                           .word(0, 1, 0, 0);
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        const auto cut = presettest::prefix(bytes, length);
        for (auto* reader : {&readTaggedBlocks, &readTaggedBlocksByParamKey})
        {
            Json::Value root;
            EXPECT_FALSE(read(reader, cut, root)) << length;
        }
    }
    Json::Value root;
    EXPECT_TRUE(read(readTaggedBlocks, bytes, root));
    EXPECT_EQ(itemsOf(root).size(), 2u);
}

TEST(TaggedBlocks, HugeBlockCountEndsAtTheBytesPresent)
{
    Json::Value root;
    EXPECT_FALSE(read(readTaggedBlocks, Bytes().u32(0x7FFFFFFF).word(0, 1, 0, 0), root));
    EXPECT_TRUE(read(readTaggedBlocks, Bytes().u32(0x80000000u), root));
    EXPECT_EQ(itemsOf(root).size(), 0u);
}

TEST(TaggedBlocks, ReadProducingMoreValuesThanTheLimitFailsAndKeepsEarlierItems)
{
    // The limit in padded arrays, all in one block.
    constexpr auto full = uint8_t(maxTaggedReadValues / toneMatchingArrayLength);
    static_assert(maxTaggedReadValues % toneMatchingArrayLength == 0 && full < 255);
    struct Case
    {
        const char* name;
        bool (*reader)(SectionReader&, Json::Value&);
        Bytes bytes;
        bool withinLimit;
    };
    const Case cases[] = {
        {"padded by module", readTaggedBlocks, emptyArrays(Bytes().u32(1), 39, 0, full), true},
        {"one more padded by module", readTaggedBlocks, emptyArrays(Bytes().u32(1), 39, 0, full + 1), false},
        {"padded by parameter", readTaggedBlocksByParamKey, emptyArrays(Bytes().u32(1), 44, 39, full), true},
        {"one more padded by parameter", readTaggedBlocksByParamKey,
         emptyArrays(Bytes().u32(1), 44, 39, full + 1), false},
        {"padded in an unknown block", readTaggedBlocksByParamKey,
         emptyArrays(Bytes().u32(1), 31, 39, full + 1), false},
        {"values read fill the rest", readTaggedBlocks,
         reverbArray(emptyArrays(Bytes().u32(2), 39, 0, full - 1), 2048), true},
        {"one value read too many", readTaggedBlocks,
         reverbArray(emptyArrays(Bytes().u32(2), 39, 0, full - 1), 2049), false},
        {"one scalar too many", readTaggedBlocks,
         emptyArrays(Bytes().u32(2), 39, 0, full).word(44, 1, 1, 0).word(0, 0, 0, 0).f32(1.0f), false},
    };
    for (const Case& c : cases)
    {
        Json::Value root = documentWithItems(R"(["kept"])");
        ASSERT_EQ(read(c.reader, c.bytes, root), c.withinLimit) << c.name;
        if (c.withinLimit)
            EXPECT_EQ(kxfuzz::taggedValueCount(root), maxTaggedReadValues) << c.name;
        else
            EXPECT_EQ(itemsOf(root), parseJson(R"(["kept"])")) << c.name;
    }
}
