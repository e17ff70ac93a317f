#include "preset/CompactBlocks.h"

#include "PresetTestBytes.h"

#include <gtest/gtest.h>

using namespace kxpreset;
using presettest::Bytes;
using presettest::parseJson;

namespace
{
Json::Value readBlock(const std::vector<uint8_t>& bytes, size_t& cursor)
{
    return readCompactBlock(bytes.data(), bytes.size(), cursor);
}

struct Written
{
    bool ok;
    size_t cursor;
    std::vector<uint8_t> bytes;
};

Written writeBlock(const Json::Value& item, size_t capacity = 4096)
{
    std::vector<uint8_t> buffer(capacity, 0xEE);
    size_t cursor = 0;
    const bool ok = writeCompactBlock(buffer.data(), capacity, item, cursor);
    buffer.resize(cursor);
    return {ok, cursor, buffer};
}

std::vector<int> idsOf(const Json::Value& params)
{
    std::vector<int> ids;
    for (const auto& p : params)
        ids.push_back(p.isMember("id") ? p["id"].asInt() : -1);
    return ids;
}

// A whole binary preset: two skipped sections, a skipped word, then the blocks.
std::vector<uint8_t> presetWithBlocks(const std::vector<uint8_t>& blocks, uint32_t blockCount)
{
    Bytes bytes;
    bytes.u32(3).raw({1, 2, 3}).u32(2).raw({4, 5}).u32(0xDEADBEEF).u32(blockCount);
    bytes.data.insert(bytes.data.end(), blocks.begin(), blocks.end());
    return bytes;
}
} // namespace

TEST(CompactBlocks, GenericBlockReadsScalarsByPositionAndTheArrayLast)
{
    const std::vector<uint8_t> bytes = Bytes()
                                           .word(44, 1, 3, 0)
                                           .f32(1.0f)
                                           .f32(2.0f)
                                           .f32(3.0f)
                                           .word(0, 0, 3, 1)
                                           .f32(4.0f)
                                           .f32(5.0f)
                                           .u32(16)
                                           .f32(6.0f)
                                           .f32(7.0f)
                                           .f32(8.0f)
                                           .f32(9.0f);
    size_t cursor = 0;
    const Json::Value reverb = readBlock(bytes, cursor);
    EXPECT_EQ(cursor, 16u);
    EXPECT_EQ(reverb["id"], "trel.reverb");
    EXPECT_EQ(reverb["isActive"], true);
    EXPECT_EQ(idsOf(reverb["params"]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(reverb["params"][2]["value"], 3.0);

    const Json::Value preamp = readBlock(bytes, cursor);
    EXPECT_EQ(cursor, 16u + 32);
    EXPECT_EQ(preamp["isActive"], false);
    // The array carries its position as id, so writing the item back keeps it.
    EXPECT_EQ(idsOf(preamp["params"]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(preamp["params"][2]["value"], parseJson("[6.0, 7.0, 8.0, 9.0]"));
    EXPECT_EQ(writeBlock(preamp).bytes, std::vector<uint8_t>(bytes.begin() + 16, bytes.end()));
}

TEST(CompactBlocks, UnknownModuleReadsAsNullPastItsHeaderOnly)
{
    const std::vector<uint8_t> bytes = Bytes().word(31, 1, 2, 0).f32(1.0f).f32(2.0f);
    size_t cursor = 0;
    EXPECT_TRUE(readBlock(bytes, cursor).isNull());
    EXPECT_EQ(cursor, 4u);
    EXPECT_TRUE(readCompactBlock(nullptr, 12, cursor).isNull());
}

TEST(CompactBlocks, ToneMatchingParamsCarryTheArrayFirstThenParam100)
{
    const std::vector<uint8_t> bytes = Bytes().u32(8).f32(1.5f).f32(2.5f).f32(10.0f).f32(11.0f).f32(12.0f);
    size_t cursor = 0;
    const Json::Value params = readToneMatchingParams(bytes.data(), bytes.size(), cursor, 4);
    EXPECT_EQ(cursor, bytes.size());
    EXPECT_EQ(params, parseJson(R"([{"id":0,"value":[1.5,2.5]},{"id":100,"value":10.0},
                                   {"id":1,"value":11.0},{"id":2,"value":12.0}])"));
    EXPECT_TRUE(readToneMatchingParams(bytes.data(), bytes.size(), cursor, 0).isNull());
    EXPECT_TRUE(readToneMatchingParams(nullptr, 0, cursor, 4).isNull());
}

TEST(CompactBlocks, Param100MovesToIndexOne)
{
    const auto params = [](std::initializer_list<int> ids)
    {
        Json::Value list(Json::arrayValue);
        for (int id : ids)
            list.append(parseJson("{\"id\":" + std::to_string(id) + "}"));
        return list;
    };
    struct Case
    {
        std::initializer_list<int> in, out;
    };
    for (const Case& c :
         {Case{{0, 100, 1}, {0, 100, 1}}, Case{{0, 1, 2, 100}, {0, 100, 1, 2}},
          Case{{100, 0, 1}, {0, 100, 1}}, Case{{0, 1, 2}, {0, 1, 2}}, Case{{100}, {100}}, Case{{}, {}}})
        EXPECT_EQ(moveToneMatchingParam100(params(c.in)), params(c.out));
}

TEST(CompactBlocks, ToneMatchingItemSortedByIdIsWrittenInItsOwnLayoutAndReadsBack)
{
    const Json::Value item = parseJson(R"({"id":"trel.toneMatching","isActive":true,"params":[
        {"id":0,"value":[0.25,0.5]},{"id":1,"value":3},{"id":2,"value":4},{"id":100,"value":9}]})");
    const auto written = writeBlock(item);
    ASSERT_TRUE(written.ok);
    const std::vector<uint8_t> expected =
        Bytes().word(39, 1, 4, 1).u32(8).f32(0.25f).f32(0.5f).f32(9.0f).f32(3.0f).f32(4.0f);
    EXPECT_EQ(written.bytes, expected);

    size_t cursor = 4;
    const Json::Value params = readToneMatchingParams(written.bytes.data(), written.bytes.size(), cursor, 4);
    EXPECT_EQ(idsOf(params), (std::vector<int>{0, 100, 1, 2}));
    cursor = 0;
    EXPECT_EQ(idsOf(readBlock(written.bytes, cursor)["params"]), (std::vector<int>{0, 100, 1, 2}));
    EXPECT_EQ(cursor, written.bytes.size());
}

TEST(CompactBlocks, WriterCutsArraysTo512AndStoresNonNumbersAsZero)
{
    Json::Value values(Json::arrayValue);
    for (int i = 0; i < 600; ++i)
        values.append(i);
    values[1] = "one";
    Json::Value item = parseJson(R"({"id":"trel.reverb","isActive":false,"params":[
        {"id":0,"value":"x"},{"id":1},{"id":2,"value":null}]})");
    item["params"].append(parseJson(R"({"id":3})"));
    item["params"][3]["value"] = values;

    const auto written = writeBlock(item);
    ASSERT_TRUE(written.ok);
    ASSERT_EQ(written.bytes.size(), 4u + 4 + 4 + 4 + 2048);
    EXPECT_EQ(CompactBlockHeader::fromWord(kx::getLittleEndian32(&written.bytes[0])).wordCount, 3);
    EXPECT_EQ(kx::getLittleEndian32(&written.bytes[12]), 2048u);
    EXPECT_EQ(kx::getLittleEndianFloat(&written.bytes[16 + 4]), 0.0f);
    EXPECT_EQ(kx::getLittleEndianFloat(&written.bytes[16 + 4 * 511]), 511.0f);
}

TEST(CompactBlocks, RefusedBlocksLeaveCursorAndBufferUntouched)
{
    Json::Value tooMany = parseJson(R"({"id":"trel.reverb","isActive":true,"params":[]})");
    for (int i = 0; i < 256; ++i)
        tooMany["params"].append(parseJson(R"({"id":1,"value":1})"));
    const char* refused[] = {
        R"({"id":"trel.nothing","isActive":true,"params":[]})",
        R"({"isActive":true,"params":[]})",
        R"({"id":"trel.reverb","params":[]})",
        R"({"id":"trel.reverb","isActive":true})",
        R"({"id":"trel.reverb","isActive":true,"params":[{"id":0,"value":[1]},{"id":1,"value":2}]})",
        R"({"id":"trel.reverb","isActive":true,"params":[{"id":0,"value":[1]},{"id":1,"value":[2]}]})",
        R"({"id":"trel.toneMatching","isActive":true,"params":[{"id":1,"value":2},{"id":2,"value":[1]}]})",
    };
    std::vector<Json::Value> items{tooMany};
    for (const char* json : refused)
        items.push_back(parseJson(json));
    for (const auto& item : items)
    {
        std::vector<uint8_t> buffer(64, 0xEE);
        size_t cursor = 8;
        EXPECT_FALSE(writeCompactBlock(buffer.data(), buffer.size(), item, cursor)) << item;
        EXPECT_EQ(cursor, 8u);
        EXPECT_EQ(buffer, std::vector<uint8_t>(64, 0xEE));
    }
    size_t cursor = 0;
    EXPECT_FALSE(writeCompactBlock(nullptr, 64,
                                   parseJson(R"({"id":"trel.reverb","isActive":true,"params":[]})"), cursor));
}

TEST(CompactBlocks, BlocksReadBackAreWrittenAsTheyWere)
{
    // A tone-matching block without an array is laid out like any other block.
    const std::vector<std::vector<uint8_t>> blocks = {
        Bytes().word(39, 1, 2, 0).f32(1.0f).f32(2.0f),
        Bytes().word(39, 0, 3, 1).u32(4).f32(1.0f).f32(2.0f).f32(3.0f),
        Bytes().word(44, 1, 2, 1).f32(1.0f).u32(8).f32(2.0f).f32(3.0f),
        Bytes().word(14, 0, 1, 1).u32(0),
        Bytes().word(8, 1, 0, 0),
    };
    for (const auto& bytes : blocks)
    {
        size_t cursor = 0;
        const Json::Value item = readBlock(bytes, cursor);
        ASSERT_EQ(cursor, bytes.size());
        const auto written = writeBlock(item);
        EXPECT_TRUE(written.ok) << item;
        EXPECT_EQ(written.bytes, bytes) << item;
    }
}

TEST(CompactBlocks, ToneMatchingItemWithoutAnArrayKeepsItsParamsWhereTheyStand)
{
    // Read back in the generic layout, a moved parameter 100 would come back as parameter 1.
    Json::Value params(Json::arrayValue);
    for (int id = 0; id <= 101; ++id)
    {
        Json::Value param;
        param["id"] = id;
        param["value"] = id + 0.5;
        params.append(param);
    }
    Json::Value item = parseJson(R"({"id":"trel.toneMatching","isActive":true})");
    item["params"] = params;

    const auto written = writeBlock(item);
    ASSERT_TRUE(written.ok);
    size_t cursor = 0;
    const Json::Value back = readBlock(written.bytes, cursor);
    EXPECT_EQ(back["params"], params);
}

TEST(CompactBlocks, BlockIsWrittenOnlyWhenItFitsTheCapacity)
{
    const Json::Value item = parseJson(R"({"id":"trel.reverb","isActive":true,"params":[
        {"id":0,"value":1},{"id":1,"value":[2,3]}]})");
    const size_t blockSize = 4 + 4 + 4 + 8;
    for (size_t start : {size_t(0), size_t(5)})
    {
        std::vector<uint8_t> buffer(start + blockSize, 0xEE);
        size_t cursor = start;
        EXPECT_FALSE(writeCompactBlock(buffer.data(), buffer.size() - 1, item, cursor));
        EXPECT_EQ(cursor, start);
        EXPECT_EQ(buffer, std::vector<uint8_t>(start + blockSize, 0xEE));
        EXPECT_TRUE(writeCompactBlock(buffer.data(), buffer.size(), item, cursor));
        EXPECT_EQ(cursor, start + blockSize);
    }
    size_t pastEnd = 10;
    std::vector<uint8_t> small(8);
    EXPECT_FALSE(writeCompactBlock(small.data(), small.size(), item, pastEnd));
}

TEST(CompactBlocks, TruncatedBlockReadsAsNullAndConsumesNothing)
{
    const std::vector<uint8_t> generic =
        Bytes().word(0, 1, 3, 1).f32(1.0f).f32(2.0f).u32(8).f32(3.0f).f32(4.0f);
    const std::vector<uint8_t> tone = Bytes().word(39, 1, 2, 1).u32(8).f32(3.0f).f32(4.0f).f32(5.0f);
    // Its last two bytes hold no single, yet the array is not whole without them.
    const std::vector<uint8_t> ragged = Bytes().word(44, 1, 2, 1).f32(1.0f).u32(6).f32(2.0f).raw({0, 0});
    for (const auto& bytes : {generic, tone, ragged})
    {
        for (size_t length = 0; length < bytes.size(); ++length)
        {
            const auto cut = presettest::prefix(bytes, length);
            size_t cursor = 0;
            EXPECT_TRUE(readBlock(cut, cursor).isNull()) << length;
            EXPECT_EQ(cursor, 0u);
        }
        size_t cursor = 0;
        EXPECT_FALSE(readBlock(bytes, cursor).isNull());
        EXPECT_EQ(cursor, bytes.size());
    }
}

TEST(CompactBlocks, ReaderStepsOverAnArrayByItsStoredLengthAndStopsAtANegativeOne)
{
    struct Case
    {
        const char* name;
        Bytes block;        // a reverb or tone-matching block; a crunch preamp follows
        const char* params; // null: the block reads as null, the cursor unchanged
    };
    const Case cases[] = {
        {"ragged length 6", Bytes().word(44, 1, 2, 1).f32(1.0f).u32(6).f32(2.0f).raw({0xAA, 0xBB}),
         R"([{"id":0,"value":1.0},{"id":1,"value":[2.0]}])"},
        {"ragged length 3", Bytes().word(44, 1, 2, 1).f32(1.0f).u32(3).raw({0xAA, 0xBB, 0xCC}),
         R"([{"id":0,"value":1.0},{"id":1,"value":[]}])"},
        {"tone matching, ragged length 6",
         Bytes().word(39, 1, 3, 1).u32(6).f32(2.0f).raw({0xAA, 0xBB}).f32(9.0f).f32(3.0f),
         R"([{"id":0,"value":[2.0]},{"id":100,"value":9.0},{"id":1,"value":3.0}])"},
        // -4 would step back onto the length word.
        {"negative length", Bytes().word(44, 1, 1, 1).u32(uint32_t(-4)), nullptr},
        {"tone matching, negative length", Bytes().word(39, 1, 2, 1).u32(0x80000000u).f32(9.0f), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t blockSize = c.block.data.size();
        Bytes bytes = c.block;
        const std::vector<uint8_t> stream = bytes.word(1, 1, 1, 0).f32(5.0f);
        size_t cursor = 0;
        const Json::Value item = readBlock(stream, cursor);
        if (c.params == nullptr)
        {
            EXPECT_TRUE(item.isNull());
            EXPECT_EQ(cursor, 0u);
            continue;
        }
        EXPECT_EQ(item["params"], parseJson(c.params));
        EXPECT_EQ(cursor, blockSize);
        EXPECT_EQ(readBlock(stream, cursor)["id"], "trel.crunchpreamp");
        EXPECT_EQ(cursor, stream.size());
    }
}

TEST(CompactBlocks, WalkersFindTheFirstPreampAndPowerAmp)
{
    const std::vector<uint8_t> chain = Bytes()
                                           .word(25, 1, 2, 0)
                                           .f32(1.0f)
                                           .f32(2.0f)
                                           .word(1, 1, 2, 1)
                                           .f32(1.0f)
                                           .u32(8)
                                           .f32(0.0f)
                                           .f32(0.0f)
                                           .word(11, 1, 0, 0);
    EXPECT_EQ(findPreampModuleId(presetWithBlocks(chain, 3)), 1);
    EXPECT_EQ(findPowerAmpModuleId(presetWithBlocks(chain, 3)), 11);

    const std::vector<uint8_t> bluesPowerAmp = Bytes().word(47, 1, 1, 0).f32(1.0f);
    EXPECT_EQ(findPreampModuleId(presetWithBlocks(bluesPowerAmp, 1)), 0);
    EXPECT_EQ(findPowerAmpModuleId(presetWithBlocks(bluesPowerAmp, 1)), 47);

    EXPECT_EQ(findPreampModuleId({}), 0);
    EXPECT_EQ(findPowerAmpModuleId({}), 8);
    EXPECT_EQ(findPowerAmpModuleId(presetWithBlocks(chain, 0)), 8);
}

TEST(CompactBlocks, WalkersStepOverAToneMatchingBlockByItsLeadingArrayLength)
{
    // The tone-matching block's last counted word is a scalar (46, a preamp id), not its length.
    const std::vector<uint8_t> blocks =
        Bytes().word(39, 1, 2, 1).u32(8).f32(0.0f).f32(0.0f).u32(46).word(3, 1, 0, 0).word(10, 1, 0, 0);
    EXPECT_EQ(findPreampModuleId(presetWithBlocks(blocks, 3)), 3);
    EXPECT_EQ(findPowerAmpModuleId(presetWithBlocks(blocks, 3)), 10);
}

TEST(CompactBlocks, WalkersStepOverAnArrayByItsRawLengthAndStopAtANegativeOne)
{
    struct Case
    {
        const char* name;
        Bytes blocks; // a reverb or tone-matching block; a crunch preamp and a power amp follow
        int32_t preamp;
        int32_t powerAmp;
    };
    const Case cases[] = {
        {"ragged length 6", Bytes().word(44, 1, 2, 1).f32(1.0f).u32(6).raw({0, 0, 0, 0, 0, 0}), 1, 11},
        {"empty array", Bytes().word(44, 1, 1, 1).u32(0), 1, 11},
        {"tone matching, ragged length 6", Bytes().word(39, 1, 2, 1).u32(6).raw({0, 0, 0, 0, 0, 0}).f32(1.0f),
         1, 11},
        // -4 would step back onto the length word; read as no array, it would land on the preamp.
        {"negative length", Bytes().word(44, 1, 1, 1).u32(uint32_t(-4)), 0, 8},
        {"tone matching, negative length", Bytes().word(39, 1, 1, 1).u32(0x80000000u), 0, 8},
    };
    for (Case c : cases)
    {
        const auto preset = presetWithBlocks(c.blocks.word(1, 1, 0, 0).word(11, 1, 0, 0), 3);
        EXPECT_EQ(findPreampModuleId(preset), c.preamp) << c.name;
        EXPECT_EQ(findPowerAmpModuleId(preset), c.powerAmp) << c.name;
    }
}

TEST(CompactBlocks, WalkersGiveTheirDefaultsForCutOrForgedPresets)
{
    const std::vector<uint8_t> chain = Bytes().word(25, 1, 1, 0).f32(1.0f).word(2, 1, 0, 0);
    const auto preset = presetWithBlocks(chain, 2);
    for (size_t length = 0; length < preset.size() - 1; ++length)
    {
        EXPECT_EQ(findPreampModuleId(presettest::prefix(preset, length)), 0) << length;
        EXPECT_EQ(findPowerAmpModuleId(presettest::prefix(preset, length)), 8) << length;
    }
    EXPECT_EQ(findPreampModuleId(Bytes().u32(0xFFFFFFF0u).u32(0)), 0);
    EXPECT_EQ(findPreampModuleId(presetWithBlocks(Bytes().word(44, 1, 1, 1).u32(0x7FFFFFF0), 5)), 0);
}
