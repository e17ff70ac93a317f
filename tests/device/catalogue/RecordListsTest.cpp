#include "device/catalogue/RecordLists.h"
#include "device/catalogue/CatalogueFrames.h"
#include "device/catalogue/RecordListSessions.h"

#include "device/catalogue/RequestOperation.h"
#include "sim/RecordingDevice.h"
#include "tests/device/FrameTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kxtest::framing;

namespace
{
template <typename Record>
Bytes written(size_t (*write)(const std::vector<Record>&, uint8_t*, size_t), const std::vector<Record>& list,
              size_t capacity = 768)
{
    Bytes out(capacity, 0xaa);
    out.resize(write(list, out.data(), out.size()));
    return out;
}

KeyedBlockRecord block(uint32_t key, uint8_t fill)
{
    KeyedBlockRecord r;
    r.key = key;
    r.rest.fill(fill);
    return r;
}
} // namespace

TEST(RecordListForms, EachRecordTakesItsFormAfterTheCount)
{
    const std::vector<KeyedValueRecord> values = {{1, 2, 772}};
    EXPECT_EQ(written(writeKeyedValueShort, values), (Bytes{1, 0, 0, 0, 0x01, 0x02, 0x04, 0x00, 0x00, 0x00}));
    EXPECT_EQ(written(writeKeyedValueFull, values), (Bytes{1, 0, 0, 0, 0x01, 0x02, 0x04, 0x03, 0x00, 0x00}));
    EXPECT_EQ(written(writeKeyedValueKeys, values), (Bytes{1, 0, 0, 0, 0x01, 0x02}));

    const std::vector<KeyedPairRecord> pairs = {{1, 2, 0x0304, 0x0506}, {7, 8, 9, 10}};
    EXPECT_EQ(written(writeKeyedPairShort, pairs),
              (Bytes{2, 0, 0, 0, 1, 2, 0x04, 0, 0, 0, 0x06, 0, 0, 0, 7, 8, 9, 0, 0, 0, 10, 0, 0, 0}));
    EXPECT_EQ(written(writeKeyedPairFull, pairs),
              (Bytes{2, 0, 0, 0, 1, 2, 0x04, 0x03, 0, 0, 0x06, 0x05, 0, 0, 7, 8, 9, 0, 0, 0, 10, 0, 0, 0}));
    EXPECT_EQ(written(writeKeyedPairKeys, pairs), (Bytes{2, 0, 0, 0, 1, 2, 7, 8}));

    const std::vector<FiveByteRecord> five = {{{1, 2, 3, 4, 5}}};
    EXPECT_EQ(written(writeFiveByteKeys, five), (Bytes{1, 0, 0, 0, 1, 5}));

    const std::vector<KeyedBlockRecord> blocks = {block(0x01020304, 0xbb)};
    EXPECT_EQ(written(writeKeyedBlockKeys, blocks), (Bytes{1, 0, 0, 0, 4, 3, 2, 1}));
    Bytes full = {1, 0, 0, 0, 4, 3, 2, 1};
    full.insert(full.end(), 12, 0xbb);
    EXPECT_EQ(written(writeKeyedBlockFull, blocks), full);

    EXPECT_EQ(written(writeKeyedValueFull, std::vector<KeyedValueRecord>{}), (Bytes{0, 0, 0, 0}));
}

TEST(RecordListForms, AListThatDoesNotFitThePayloadBufferIsNotWritten)
{
    EXPECT_EQ(written(writeKeyedValueFull, std::vector<KeyedValueRecord>(127)).size(), 766u);
    EXPECT_TRUE(written(writeKeyedValueFull, std::vector<KeyedValueRecord>(128)).empty());
    EXPECT_EQ(written(writeKeyedPairFull, std::vector<KeyedPairRecord>(76)).size(), 764u);
    EXPECT_TRUE(written(writeKeyedPairFull, std::vector<KeyedPairRecord>(77)).empty());
    EXPECT_EQ(written(writeKeyedBlockFull, std::vector<KeyedBlockRecord>(47)).size(), 756u);
    EXPECT_TRUE(written(writeKeyedBlockFull, std::vector<KeyedBlockRecord>(48)).empty());
    EXPECT_EQ(written(writeKeyedValueKeys, std::vector<KeyedValueRecord>(382)).size(), 768u);
    EXPECT_TRUE(written(writeKeyedValueKeys, std::vector<KeyedValueRecord>(383)).empty());
    EXPECT_TRUE(written(writeKeyedValueKeys, std::vector<KeyedValueRecord>(1), 3).empty());
}

TEST(RecordListParsers, TakeAListOnlyOfExactlyTheLengthItsCountSays)
{
    const Bytes two = {2, 0, 0, 0, 1, 2, 3, 0, 0, 0, 4, 5, 6, 0, 0, 0};
    std::vector<KeyedValueRecord> values = {{9, 9, 9}};
    EXPECT_TRUE(readKeyedValueRecords(two.size(), two.data(), values));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1].key0, 4);
    EXPECT_EQ(values[1].key1, 5);
    // A packed field is compared as a copy: gtest would bind a reference to it, which may be misaligned.
    EXPECT_EQ(uint32_t{values[1].value}, 6u);

    EXPECT_FALSE(readKeyedValueRecords(15, two.data(), values));
    EXPECT_TRUE(values.empty());
    EXPECT_FALSE(readKeyedValueRecords(3, two.data(), values));
    // 4 + 0x2AAAAAAB x 6 wraps to 6 in 32 bits: the count must not be trusted that way.
    const Bytes wrapping = {0xab, 0xaa, 0xaa, 0x2a, 1, 2};
    EXPECT_FALSE(readKeyedValueRecords(wrapping.size(), wrapping.data(), values));

    const Bytes pairs = {1, 0, 0, 0, 1, 2, 3, 0, 0, 0, 4, 0, 0, 0};
    std::vector<KeyedPairRecord> pairList;
    EXPECT_TRUE(readKeyedPairRecords(pairs.size(), pairs.data(), pairList));
    ASSERT_EQ(pairList.size(), 1u);
    EXPECT_EQ(uint32_t{pairList[0].value0}, 3u);
    EXPECT_EQ(uint32_t{pairList[0].value1}, 4u);
    EXPECT_FALSE(readKeyedPairRecords(pairs.size() - 1, pairs.data(), pairList));
}

// --- sessions ------------------------------------------------------------------------------------

TEST(RecordListSessions, SendEachListInItsFormAndTakeTheirOwnAcknowledgement)
{
    struct Case
    {
        std::string name;
        std::function<std::unique_ptr<KXDeviceSession>()> make;
        uint8_t command, subCommand, answerCommand;
        Bytes payload;
    };
    const std::vector<KeyedValueRecord> values = {{1, 2, 772}};
    const std::vector<KeyedPairRecord> pairs = {{1, 2, 3, 4}};
    const std::vector<KeyedBlockRecord> blocks = {block(5, 0)};
    Bytes blockFull = {1, 0, 0, 0, 5, 0, 0, 0};
    blockFull.insert(blockFull.end(), 12, 0);
    for (const Case& c :
         std::vector<Case>{{"01/02", [&] { return std::make_unique<SetKeyedValuesSession>(values); }, 0x01,
                            0x02, 0x04, written(writeKeyedValueFull, values)},
                           {"06/02", [&] { return std::make_unique<SetKeyedValues06Session>(values); }, 0x06,
                            0x02, 0x07, written(writeKeyedValueShort, values)},
                           {"01/03", [&] { return std::make_unique<SetKeyedPairsSession>(pairs); }, 0x01,
                            0x03, 0x04, written(writeKeyedPairFull, pairs)},
                           {"06/03", [&] { return std::make_unique<SetKeyedPairs06Session>(pairs); }, 0x06,
                            0x03, 0x07, written(writeKeyedPairShort, pairs)},
                           {"01/05",
                            [&] {
                                return std::make_unique<SetFiveByteRecordsSession>(
                                    std::vector<FiveByteRecord>{{{1, 0, 0, 0, 5}}});
                            },
                            0x01, 0x05, 0x04, Bytes{1, 0, 0, 0, 1, 5}},
                           {"01/18", [&] { return std::make_unique<SetKeyedBlocksSession>(blocks); }, 0x01,
                            0x18, 0x04, blockFull},
                           {"06/18", [&] { return std::make_unique<SetKeyedBlocks06Session>(blocks); }, 0x06,
                            0x18, 0x06, blockFull}})
    {
        RecordingDevice device;
        device.setResponder(answerWith(c.answerCommand, c.subCommand));
        auto session = c.make();
        session->replyTimeoutMs = shortTimeoutMs;
        EXPECT_TRUE(session->run(&device)) << c.name << " error " << session->error;
        ASSERT_EQ(device.sentMessages().size(), 1u) << c.name;
        const Bytes sent = device.sentMessages()[0];
        EXPECT_EQ(sent[4], c.command) << c.name;
        EXPECT_EQ(sent[5], c.subCommand) << c.name;
        EXPECT_EQ(payloadOf(sent), c.payload) << c.name;

        device.setResponder(answerWith(0x03, c.subCommand));
        auto wrong = c.make();
        wrong->replyTimeoutMs = shortTimeoutMs;
        EXPECT_FALSE(wrong->run(&device)) << c.name;
        EXPECT_EQ(wrong->error, kx::code(SessionError::WrongReplyCommand)) << c.name;
    }
}

TEST(RecordListSessions, AListTooLongForOneFrameIsRefusedBeforeSending)
{
    RecordingDevice device;
    SetKeyedValuesSession session(std::vector<KeyedValueRecord>(128));
    EXPECT_FALSE(session.run(&device));
    EXPECT_EQ(session.error, kx::code(SessionError::InvalidRequest));
    EXPECT_TRUE(device.sentMessages().empty());
}

TEST(ReadRecordsSession, SendsTheKeysAndTakesTheFullListOfTheAnswer)
{
    RecordingDevice device;
    device.setResponder(answerWith(0x03, 0x02, {2, 0, 0, 0, 1, 2, 3, 0, 0, 0, 4, 5, 6, 0, 0, 0}));
    ReadKeyedValuesSession session({{1, 2, 0}, {4, 5, 0}});
    session.replyTimeoutMs = shortTimeoutMs;
    EXPECT_TRUE(session.run(&device));
    EXPECT_EQ(payloadOf(device.sentMessages()[0]), (Bytes{2, 0, 0, 0, 1, 2, 4, 5}));
    ASSERT_EQ(session.results.size(), 2u);
    EXPECT_EQ(uint32_t{session.results[0].value}, 3u);
    EXPECT_EQ(uint32_t{session.results[1].value}, 6u);

    device.setResponder(answerWith(0x03, 0x18, Bytes{0, 0, 0, 0}));
    ReadKeyedBlocksSession blocks({block(0x0a0b0c0d, 0)});
    blocks.replyTimeoutMs = shortTimeoutMs;
    EXPECT_TRUE(blocks.run(&device));
    EXPECT_EQ(payloadOf(device.sentMessages()[1]), (Bytes{1, 0, 0, 0, 0x0d, 0x0c, 0x0b, 0x0a}));
    EXPECT_TRUE(blocks.results.empty());
}

TEST(ReadRecordsSession, AnAnswerOfAnotherLengthThanItsCountFails)
{
    RecordingDevice device;
    // Count 2 needs 16 bytes; 15 arrive.
    device.setResponder(answerWith(0x03, 0x02, {2, 0, 0, 0, 1, 2, 3, 0, 0, 0, 4, 5, 6, 0, 0}));
    ReadKeyedValuesSession session({{1, 2, 0}, {4, 5, 0}});
    session.replyTimeoutMs = shortTimeoutMs;
    EXPECT_FALSE(session.run(&device));
    EXPECT_EQ(session.error, kx::code(SessionError::ReplySizeMismatch));
    EXPECT_TRUE(session.results.empty());

    device.setResponder(answerWith(0x03, 0x03, {1, 0, 0, 0, 1, 2, 3, 0, 0, 0}));
    ReadKeyedPairsSession pairs({{1, 2, 0, 0}});
    pairs.replyTimeoutMs = shortTimeoutMs;
    EXPECT_FALSE(pairs.run(&device));
    EXPECT_EQ(pairs.error, kx::code(SessionError::ReplySizeMismatch));
}

// --- stand-alone frames --------------------------------------------------------------------------

TEST(CatalogueFrames, AreTheFramesTheSessionsSend)
{
    const std::vector<KeyedValueRecord> values = {{1, 2, 772}};
    const std::vector<KeyedPairRecord> pairs = {{1, 2, 3, 4}};
    const uint8_t id0 = 7;
    const uint8_t id1 = 8;
    const Bytes block = {0x80, 0x90};
    struct Case
    {
        std::string name;
        std::function<int32_t(uint8_t*)> build;
        Bytes expected;
    };
    for (const Case& c :
         std::vector<Case>{
             {"09", [](uint8_t* out) { return kx::buildFactoryResetFrame(5, 1, out); },
              Bytes{0xF0, 0x01, 0x05, 0x00, 0x09, 0x01, 0xF7}},
             {"01/02", [&](uint8_t* out) { return kx::buildSetKeyedValuesFrame(5, values, out); },
              frame(5, 0x01, 0x02, written(writeKeyedValueFull, values))},
             {"02/02", [&](uint8_t* out) { return kx::buildReadKeyedValuesFrame(5, values, out); },
              frame(5, 0x02, 0x02, written(writeKeyedValueKeys, values))},
             {"06/02", [&](uint8_t* out) { return kx::buildSetKeyedValues06Frame(5, values, out); },
              frame(5, 0x06, 0x02, written(writeKeyedValueShort, values))},
             {"01/03", [&](uint8_t* out) { return kx::buildSetKeyedPairsFrame(5, pairs, out); },
              frame(5, 0x01, 0x03, written(writeKeyedPairFull, pairs))},
             {"02/03", [&](uint8_t* out) { return kx::buildReadKeyedPairsFrame(5, pairs, out); },
              frame(5, 0x02, 0x03, written(writeKeyedPairKeys, pairs))},
             {"06/03", [&](uint8_t* out) { return kx::buildSetKeyedPairs06Frame(5, pairs, out); },
              frame(5, 0x06, 0x03, written(writeKeyedPairShort, pairs))},
             {"01/05",
              [&](uint8_t* out) {
                  return kx::buildSetFiveByteRecordsFrame(5, std::vector<FiveByteRecord>{{{1, 0, 0, 0, 5}}},
                                                          out);
              },
              frame(5, 0x01, 0x05, {1, 0, 0, 0, 1, 5})},
             {"01/19", [](uint8_t* out) { return kx::buildSend19Frame(5, out); }, frame(5, 0x01, 0x19)},
             {"02/01", [&](uint8_t* out) { return kx::buildReadPresetFrame(5, &id0, &id1, out); },
              frame(5, 0x02, 0x01, {7, 8})},
             {"01/22",
              [&](uint8_t* out) { return kx::buildSetBlock22Frame(5, block.data(), block.size(), 1, out); },
              frame(5, 0x01, 0x22, {1, 0, 0, 0, 2, 0, 0, 0, 0x80, 0x90, 0x10})},
             {"01/02 too long",
              [](uint8_t* out)
              { return kx::buildSetKeyedValuesFrame(5, std::vector<KeyedValueRecord>(128), out); },
              Bytes{}},
             {"01/22 too long",
              [](uint8_t* out)
              {
                  const Bytes large(760, 1);
                  return kx::buildSetBlock22Frame(5, large.data(), large.size(), 1, out);
              },
              Bytes{}}})
    {
        Bytes out(1024, 0);
        out.resize(static_cast<size_t>(c.build(out.data())));
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(CatalogueTable, IsOneTableForTheWholeProcessAndStartsEmpty)
{
    EXPECT_EQ(&kx::catalogueTable(), &kx::catalogueTable());
    EXPECT_TRUE(kx::catalogueTable().empty());
}
