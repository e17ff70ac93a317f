#include "device/catalogue/PayloadChunks.h"
#include "device/catalogue/PresetTransferSessions.h"

#include "device/catalogue/RequestOperation.h"
#include "sim/RecordingDevice.h"
#include "sim/TestClock.h"
#include "support/CaseName.h"
#include "tests/device/FrameTestSupport.h"

#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

using namespace kxtest::framing;

namespace
{
Bytes counting(size_t n)
{
    Bytes bytes(n);
    std::iota(bytes.begin(), bytes.end(), uint8_t{1});
    return bytes;
}

// One chunk of a preset as the amplifier sends it: total, index, the id on chunk 0, length, data,
// and on the last chunk the given sum.
Bytes presetChunk(uint8_t total, uint8_t index, const Bytes& data, uint8_t sum, Bytes id = {7, 8})
{
    Bytes chunk = {total, index};
    if (index == 0)
        chunk.insert(chunk.end(), id.begin(), id.end());
    chunk.push_back(static_cast<uint8_t>(data.size()));
    chunk.insert(chunk.end(), data.begin(), data.end());
    if (index + 1 == total)
        chunk.push_back(sum);
    return chunk;
}

// Answers a preset read with these chunk payloads, each as a 03/01 frame on the request's slot.
RecordingDevice::Responder answerChunks(std::vector<Bytes> chunks)
{
    return [=](RecordingDevice& device, const Bytes& sent)
    {
        for (const Bytes& chunk : chunks)
            device.feed(frame(getSysExSlot(sent.data()), 0x03, 0x01, chunk));
    };
}
} // namespace

// --- chunks of a block ---------------------------------------------------------------------------

TEST(SplitIntoChunks, TheSumFollowsTheDataInChunksOf255)
{
    const auto three = splitIntoChunks({0x01, 0x02, 0x03});
    ASSERT_EQ(three.size(), 1u);
    EXPECT_EQ(chunkWireBytes(three[0]), (Bytes{0x01, 0x00, 0x04, 0x01, 0x02, 0x03, 0x06}));

    for (const auto& [dataSize, lengths] : std::vector<std::pair<size_t, std::vector<size_t>>>{
             {254, {255}}, {255, {255, 1}}, {256, {255, 2}}, {510, {255, 255, 1}}})
    {
        const Bytes data = counting(dataSize);
        const auto chunks = splitIntoChunks(data);
        ASSERT_EQ(chunks.size(), lengths.size()) << dataSize;
        Bytes rejoined;
        for (size_t i = 0; i < chunks.size(); ++i)
        {
            EXPECT_EQ(chunks[i].total, chunks.size());
            EXPECT_EQ(chunks[i].index, i);
            EXPECT_EQ(chunks[i].length, lengths[i]);
            rejoined.insert(rejoined.end(), chunks[i].data.begin(),
                            chunks[i].data.begin() + chunks[i].length);
        }
        EXPECT_EQ(rejoined, concat({data, {byteSum8(data)}})) << dataSize;
    }
}

TEST(SplitIntoChunks, HoldsAtMost65024BytesAndNothingForNoData)
{
    EXPECT_TRUE(splitIntoChunks({}).empty());
    EXPECT_EQ(splitIntoChunks(Bytes(65024, 0xff)).size(), 255u);
    try
    {
        splitIntoChunks(Bytes(65025, 0xff));
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "totalChunk size has exceed the limitation size");
    }
}

TEST(ByteSum8, AddsModulo256)
{
    EXPECT_EQ(byteSum8({}), 0);
    EXPECT_EQ(byteSum8({0x01, 0x02, 0x03}), 0x06);
    EXPECT_EQ(byteSum8({0xff, 0x02}), 0x01);
}

TEST(SendBlockSession, SendsEveryChunkThenWaitsForOneAcknowledgement)
{
    RecordingDevice device;
    device.setResponder(
        [](RecordingDevice& d, const Bytes& sent)
        {
            const Bytes payload = payloadOf(sent);
            if (payload[1] + 1 == payload[0]) // the last chunk
                d.feed(frame(getSysExSlot(sent.data()), 0x04, 0x2D));
        });
    SendBlockSession session(counting(300));
    session.replyTimeoutMs = shortTimeoutMs;
    EXPECT_TRUE(session.run(&device));
    const auto sent = device.sentMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0][5], 0x2D);
    EXPECT_EQ(payloadOf(sent[0]), concat({{0x02, 0x00, 0xff}, counting(255)}));
    const Bytes block = counting(300);
    const Bytes tail(block.begin() + 255, block.end());
    EXPECT_EQ(payloadOf(sent[1]), concat({{0x02, 0x01, 46}, tail, {byteSum8(block)}}));
}

TEST(SendBlockSession, RefusesAnEmptyBlockAndTurnsTooManyChunksIntoNoReplySlot)
{
    RecordingDevice device;
    SendBlockSession empty({});
    EXPECT_FALSE(empty.run(&device));
    EXPECT_EQ(empty.error, kx::code(SessionError::InvalidRequest));
    SendBlockSession tooLarge(Bytes(65025, 1));
    EXPECT_FALSE(tooLarge.run(&device));
    EXPECT_EQ(tooLarge.error, kx::code(SessionError::NoReplySlot));
    EXPECT_TRUE(device.sentMessages().empty());
}

TEST(SendBlockSession, TheAcknowledgementIsCheckedLikeEveryAnswer)
{
    for (const auto& [command, subCommand, expected] :
         std::vector<std::tuple<uint8_t, uint8_t, SessionError>>{
             {0x03, 0x2D, SessionError::WrongReplyCommand}, {0x04, 0x2C, SessionError::WrongReplyOperation}})
    {
        RecordingDevice device;
        device.setResponder(answerWith(command, subCommand));
        SendBlockSession session({1, 2, 3});
        session.replyTimeoutMs = shortTimeoutMs;
        EXPECT_FALSE(session.run(&device));
        EXPECT_EQ(session.error, kx::code(expected));
    }
    RecordingDevice silent;
    SendBlockSession session({1, 2, 3});
    session.replyTimeoutMs = shortTimeoutMs;
    EXPECT_FALSE(session.run(&silent));
    EXPECT_EQ(session.error, kx::code(SessionError::NoReply));
}

// --- sending a preset ----------------------------------------------------------------------------

TEST(SendPresetSession, SendsTheIdFirstAndTheSumLastThenTakesOneAcknowledgement)
{
    RecordingDevice device;
    device.setResponder(
        [](RecordingDevice& d, const Bytes& sent)
        {
            if (payloadOf(sent)[1] == 1)
                d.feed(frame(getSysExSlot(sent.data()), 0x04, 0x01));
        });
    const Bytes preset = counting(300);
    SendPresetSession session(7, 8, preset, 255, 2);
    session.replyTimeoutMs = shortTimeoutMs;
    EXPECT_TRUE(session.run(&device));
    const auto sent = device.sentMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0][4], 0x01);
    EXPECT_EQ(sent[0][5], 0x01);
    EXPECT_EQ(payloadOf(sent[0]),
              concat({{0x02, 0x00, 0x07, 0x08, 0xff}, Bytes(preset.begin(), preset.begin() + 255)}));
    EXPECT_EQ(payloadOf(sent[1]),
              concat({{0x02, 0x01, 0x2d}, Bytes(preset.begin() + 255, preset.end()), {byteSum8(preset)}}));
}

// The session keeps a reference to the preset it sends: one built on a temporary would send from
// freed memory.
TEST(SendPresetSession, CannotBeBuiltOnATemporaryPreset)
{
    EXPECT_FALSE(
        (std::is_constructible_v<SendPresetSession, uint32_t, uint32_t, Bytes&&, uint32_t, int32_t>));
    EXPECT_TRUE(
        (std::is_constructible_v<SendPresetSession, uint32_t, uint32_t, const Bytes&, uint32_t, int32_t>));
}

TEST(SendPresetSession, AChunkSizeOfZeroSendsTheWholePresetInOneChunk)
{
    RecordingDevice device;
    device.setResponder(answerWith(0x04, 0x01));
    const Bytes preset = {5, 6, 7};
    SendPresetSession session(1, 2, preset, 0, 1);
    session.replyTimeoutMs = shortTimeoutMs;
    EXPECT_TRUE(session.run(&device));
    EXPECT_EQ(payloadOf(device.sentMessages()[0]), (Bytes{0x01, 0x00, 0x01, 0x02, 0x03, 5, 6, 7, 18}));
}

TEST(SendPresetSession, ATransferThatWouldNotCarryTheWholePresetIsRefusedBeforeSending)
{
    const Bytes preset = counting(300);
    const Bytes empty;
    struct Case
    {
        std::string name;
        uint32_t id0, id1, chunkSize;
        int32_t chunkCount;
        const Bytes& data;
    };
    for (const Case& c : std::vector<Case>{{"TooFewChunks", 7, 8, 255, 1, preset},
                                           {"TooManyChunks", 7, 8, 255, 3, preset},
                                           {"NoChunks", 7, 8, 255, 0, preset},
                                           {"ChunkAboveItsLengthByte", 7, 8, 300, 1, preset},
                                           {"WholePresetAboveTheLengthByte", 7, 8, 0, 1, preset},
                                           {"IdAbove255", 256, 8, 255, 2, preset},
                                           {"EmptyPreset", 7, 8, 255, 1, empty},
                                           {"MoreThan255Chunks", 7, 8, 1, 300, preset}})
    {
        RecordingDevice device;
        device.setResponder(answerWith(0x04, 0x01));
        SendPresetSession session(c.id0, c.id1, c.data, c.chunkSize, c.chunkCount);
        EXPECT_FALSE(session.run(&device)) << c.name;
        EXPECT_EQ(session.error, kx::code(SessionError::InvalidRequest)) << c.name;
        EXPECT_TRUE(device.sentMessages().empty()) << c.name;
    }
}

TEST(BuildPresetChunk, AdvancesTheNumberAndStopsBeyondTheData)
{
    const Bytes preset = counting(10);
    SendPresetSession session(7, 8, preset, 4, 3);
    uint8_t out[300] = {};
    int32_t number = 0;
    EXPECT_EQ(session.buildPresetChunk(out, preset, number), 9u);
    EXPECT_EQ(Bytes(out, out + 9), (Bytes{3, 0, 7, 8, 4, 1, 2, 3, 4}));
    EXPECT_EQ(session.buildPresetChunk(out, preset, number), 7u);
    EXPECT_EQ(Bytes(out, out + 7), (Bytes{3, 1, 4, 5, 6, 7, 8}));
    EXPECT_EQ(session.buildPresetChunk(out, preset, number), 6u);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{3, 2, 2, 9, 10, 55}));
    EXPECT_EQ(number, 3);
    EXPECT_EQ(session.buildPresetChunk(out, preset, number), 0u);
    EXPECT_EQ(number, 3);
}

// --- reading a preset ----------------------------------------------------------------------------

TEST(ReadPresetSession, JoinsTheChunksOfTheAnswers)
{
    const Bytes first = counting(255);
    const Bytes second = {9, 9, 9};
    const uint8_t sum = byteSum8(concat({first, second}));
    RecordingDevice device;
    device.setResponder(answerChunks({presetChunk(2, 0, first, 0), presetChunk(2, 1, second, sum)}));
    ReadPresetSession session(7, 8);
    session.replyTimeoutMs = shortTimeoutMs;
    EXPECT_TRUE(session.run(&device)) << session.error;
    EXPECT_EQ(session.presetBytes, concat({first, second}));
    ASSERT_EQ(device.sentMessages().size(), 1u);
    EXPECT_EQ(device.sentMessages()[0], frame(device.sentMessages()[0][2], 0x02, 0x01, {7, 8}));
}

struct PresetReadCase : kxtest::NamedCase
{
    std::vector<Bytes> chunks;
    SessionError expected;
};

class PresetReadFailure : public ::testing::TestWithParam<PresetReadCase>
{
};

TEST_P(PresetReadFailure, KeepsTheOldPresetBytes)
{
    RecordingDevice device;
    device.setResponder(answerChunks(GetParam().chunks));
    ReadPresetSession session(7, 8);
    session.presetBytes = {0xee};
    session.replyTimeoutMs = shortTimeoutMs;
    EXPECT_FALSE(session.run(&device));
    EXPECT_EQ(session.error, kx::code(GetParam().expected));
    EXPECT_EQ(session.presetBytes, Bytes{0xee});
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PresetReadFailure,
    ::testing::Values(
        PresetReadCase{"OtherIdBytes", {presetChunk(1, 0, {1, 2}, 3, {7, 9})}, SessionError::ChunkIdMismatch},
        PresetReadCase{"SecondAnswerIsChunkTwo",
                       {presetChunk(3, 0, {1}, 0), presetChunk(3, 2, {2}, 0)},
                       SessionError::ChunkOutOfOrder},
        PresetReadCase{
            "FirstAnswerIsNotChunkZero", {presetChunk(2, 1, {1}, 1)}, SessionError::ChunkOutOfOrder},
        PresetReadCase{"TotalOfZero", {presetChunk(0, 0, {1}, 1)}, SessionError::ChunkOutOfOrder},
        PresetReadCase{"SumDiffers",
                       {presetChunk(2, 0, {1}, 0), presetChunk(2, 1, {2}, 4)},
                       SessionError::ChunkSumMismatch},
        // Zero bytes would not change the sum: a chunk shorter than its length byte must not pass.
        PresetReadCase{
            "ChunkShorterThanItsLength", {Bytes{1, 0, 7, 8, 5, 1, 2}}, SessionError::ReplySizeMismatch},
        PresetReadCase{
            "LastChunkWithoutItsSum", {Bytes{1, 0, 7, 8, 2, 1, 2}}, SessionError::ReplySizeMismatch},
        // Its own total makes the last chunk look like a middle one: no sum byte is read, so only
        // the other total can show that the sum was never checked (data 01 ff sums to 0).
        PresetReadCase{"LaterChunkAnnouncesAnotherTotal",
                       {presetChunk(2, 0, {1}, 0), presetChunk(3, 1, {0xff}, 0)},
                       SessionError::ChunkOutOfOrder},
        PresetReadCase{"SecondChunkNeverComes", {presetChunk(2, 0, {1}, 0)}, SessionError::NoReply}),
    kxtest::CaseName{});

TEST(ReadPresetSession, AnAnswerOfAnotherOperationFails)
{
    RecordingDevice device;
    device.setResponder(answerWith(0x04, 0x01, presetChunk(1, 0, {1}, 1)));
    ReadPresetSession wrongCommand(7, 8);
    wrongCommand.replyTimeoutMs = shortTimeoutMs;
    EXPECT_FALSE(wrongCommand.run(&device));
    EXPECT_EQ(wrongCommand.error, kx::code(SessionError::WrongReplyCommand));

    device.setResponder(answerWith(0x03, 0x02, presetChunk(1, 0, {1}, 1)));
    ReadPresetSession wrongOperation(7, 8);
    wrongOperation.replyTimeoutMs = shortTimeoutMs;
    EXPECT_FALSE(wrongOperation.run(&device));
    EXPECT_EQ(wrongOperation.error, kx::code(SessionError::WrongReplyOperation));
}

TEST(ReadPresetSession, IdsAbove255AreRefusedBeforeSending)
{
    RecordingDevice device;
    ReadPresetSession session(7, 264);
    EXPECT_FALSE(session.run(&device));
    EXPECT_EQ(session.error, kx::code(SessionError::InvalidRequest));
    EXPECT_TRUE(device.sentMessages().empty());
}

TEST(ParsePresetChunk, TakesTheIdFromTheFirstChunkAndTheSumFromTheLast)
{
    PresetChunk chunk;
    const Bytes only = presetChunk(1, 0, {4, 5}, 9, {1, 2});
    EXPECT_TRUE(chunk.parsePresetChunk(only.data(), only.size()));
    EXPECT_EQ(chunk.total, 1);
    EXPECT_EQ(chunk.number, 1);
    EXPECT_EQ(chunk.presetId, (std::array<uint8_t, 2>{1, 2}));
    EXPECT_EQ(chunk.length, 2);
    EXPECT_EQ(chunk.data[0], 4);
    EXPECT_EQ(chunk.data[1], 5);
    EXPECT_EQ(chunk.sum, 9);

    PresetChunk middle;
    const Bytes second = presetChunk(3, 1, {6}, 0);
    EXPECT_TRUE(middle.parsePresetChunk(second.data(), second.size()));
    EXPECT_EQ(middle.number, 2);
    EXPECT_EQ(middle.presetId, (std::array<uint8_t, 2>{0, 0}));
    EXPECT_EQ(middle.sum, 0);
    EXPECT_FALSE(middle.parsePresetChunk(second.data(), 1));
}

TEST(ChunkedSends, PauseBetweenFramesForPauseMs)
{
    constexpr int64_t pauseMs = 20;
    kxsim::ScopedTestClock clock;
    clock->autoAdvance(kxsim::TestClock::Auto::sleeps);
    RecordingDevice device;
    device.setResponder(
        [](RecordingDevice& d, const Bytes& sent)
        {
            const Bytes payload = payloadOf(sent);
            if (payload[1] + 1 == payload[0])
                d.feed(frame(getSysExSlot(sent.data()), 0x04, sent[5]));
        });
    const Bytes data = counting(300);

    SendBlockSession block(data, pauseMs);
    EXPECT_TRUE(block.run(&device));
    EXPECT_EQ(clock->waits(kxsim::TestClock::Wait::sleep), (std::vector<int>{20, 20}));

    SendPresetSession preset(7, 8, data, 255, 2, pauseMs);
    EXPECT_TRUE(preset.run(&device));
    EXPECT_EQ(clock->waits(kxsim::TestClock::Wait::sleep), (std::vector<int>{20, 20, 20, 20}));
    EXPECT_EQ(device.sentMessages().size(), 4u);
}
