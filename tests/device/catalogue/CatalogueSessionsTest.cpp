#include "device/catalogue/DspSessions.h"
#include "device/catalogue/GetFwStatusSession.h"
#include "device/catalogue/PresetSessions.h"
#include "device/catalogue/RequestOperation.h"
#include "device/catalogue/SetWavInfoSession.h"
#include "device/catalogue/TextSessions.h"
#include "device/catalogue/ValueSessions.h"
#include "device/payload/PayloadMessages.h"
#include "device/payload/StdStringPacker.h"

#include "sim/BootloaderMessages.h"
#include "sim/RecordingDevice.h"
#include "sim/ScriptedDevice.h"
#include "sim/TestClock.h"
#include "support/CaseName.h"
#include "tests/device/FrameTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kxtest::framing;

namespace
{
// Runs a session on a device with a short reply time-out.
template <typename Session>
bool runShort(Session& session, KXDevice& device)
{
    session.replyTimeoutMs = shortTimeoutMs;
    return session.run(&device);
}

Bytes floatBytes(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
            static_cast<uint8_t>(bits >> 24)};
}

// A text behind its 32-bit little-endian length.
Bytes lengthPrefixed(const std::string& text)
{
    Bytes bytes = {static_cast<uint8_t>(text.size()), 0, 0, 0};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}
} // namespace

// --- request helpers ---------------------------------------------------------------------------

struct AnswerCase : kxtest::NamedCase
{
    bool get;
    std::function<void(RecordingDevice&)> answer;
    int32_t expected;
};

class RequestHelperAnswer : public ::testing::TestWithParam<AnswerCase>
{
};

TEST_P(RequestHelperAnswer, IsJudgedByItsCommandAndSubCommandBytes)
{
    // The double answers from within the send: a wait that begins has nothing to come, and passes on
    // the test clock.
    kxsim::ScopedTestClock clock;
    clock->autoAdvance(kxsim::TestClock::Auto::allWaits);
    RecordingDevice device;
    GetParam().answer(device);
    const int32_t slot = device.allocateSlot();
    const kx::RequestOperation op{0x15};
    kxmsgpack::CString request;
    kxmsgpack::setStringField(request.value.length, request.value.text, std::string("amp"));
    kxmsgpack::CBool response;
    const int32_t result = GetParam().get ? op.sendGetRequest(&device, slot, request, response)
                                          : op.sendSetRequest(&device, slot, request);
    EXPECT_EQ(result, GetParam().expected);
    const bool unanswered = GetParam().expected == kx::code(SessionError::NoReply);
    EXPECT_EQ(clock->waits(kxsim::TestClock::Wait::answer),
              unanswered ? std::vector<int>{3000} : std::vector<int>{});
    ASSERT_EQ(device.sentMessages().size(), 1u);
    const Bytes sent = device.sentMessages()[0];
    EXPECT_EQ(sent[4], GetParam().get ? 0x02 : 0x01);
    EXPECT_EQ(sent[5], 0x15);
    EXPECT_EQ(payloadOf(sent), (Bytes{0x04, 0xa4, 'a', 'm', 'p', 0x00}));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RequestHelperAnswer,
    ::testing::Values(
        AnswerCase{"SetAcknowledged", false,
                   [](RecordingDevice& d) { d.setResponder(answerWith(0x04, 0x15)); }, 0},
        AnswerCase{"SetUnanswered", false, [](RecordingDevice&) {}, kx::code(SessionError::NoReply)},
        AnswerCase{"SetAnsweredAsAGet", false,
                   [](RecordingDevice& d) { d.setResponder(answerWith(0x03, 0x15)); },
                   kx::code(SessionError::WrongReplyCommand)},
        AnswerCase{"SetAnsweredForAnotherOperation", false,
                   [](RecordingDevice& d) { d.setResponder(answerWith(0x04, 0x16)); },
                   kx::code(SessionError::WrongReplyOperation)},
        AnswerCase{"GetAnswered", true,
                   [](RecordingDevice& d) { d.setResponder(answerWith(0x03, 0x15, {0xc3})); }, 0},
        AnswerCase{"GetUnanswered", true, [](RecordingDevice&) {}, kx::code(SessionError::NoReply)},
        AnswerCase{"GetAnsweredAsASet", true,
                   [](RecordingDevice& d) { d.setResponder(answerWith(0x04, 0x15)); },
                   kx::code(SessionError::WrongReplyCommand)},
        AnswerCase{"GetAnsweredForAnotherOperation", true,
                   [](RecordingDevice& d) { d.setResponder(answerWith(0x03, 0x14, {0xc3})); },
                   kx::code(SessionError::WrongReplyOperation)},
        AnswerCase{"GetAnswerThatDoesNotUnpack", true,
                   [](RecordingDevice& d) { d.setResponder(answerWith(0x03, 0x15, {0xc1})); },
                   kx::code(SessionError::ReplyUnpackFailed)},
        AnswerCase{"GetAnswerTooLongForThePayloadBuffer", true,
                   [](RecordingDevice& d) { d.setResponder(answerWith(0x03, 0x15, Bytes(769, 0xc3))); },
                   kx::code(SessionError::ReplyUnpackFailed)}),
    kxtest::CaseName{});

TEST(RequestHelpers, WithoutADeviceOrAPackableRequestNothingIsSent)
{
    const kx::RequestOperation op{0x11, shortTimeoutMs};
    kxmsgpack::CNull empty;
    kxmsgpack::CBool response;
    const uint8_t byte = 1;
    EXPECT_EQ(op.sendSetRequest(nullptr, 1, empty), kx::code(SessionError::InvalidRequest));
    EXPECT_EQ(op.sendGetRequest(nullptr, 1, empty, response), kx::code(SessionError::InvalidRequest));
    EXPECT_EQ(op.sendSetByteRequest(nullptr, 1, &byte), kx::code(SessionError::InvalidRequest));

    RecordingDevice device;
    kxmsgpack::CSetDspParam unpackable;
    unpackable.value.nameLength = 200; // beyond its text array
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(op.sendSetRequest(&device, 1, unpackable), kx::code(SessionError::InvalidRequest));
    ::testing::internal::GetCapturedStdout();
    bootloader::StdStringPacker tooLong;
    tooLong.value.assign(769, 'x');
    EXPECT_EQ(op.sendSetRequest(&device, 1, tooLong), kx::code(SessionError::InvalidRequest));
    EXPECT_TRUE(device.sentMessages().empty());
}

TEST(RequestHelpers, ARawTextTravelsAsItsBytesBothWays)
{
    RecordingDevice device;
    const Bytes answerText = {'V', 'T', 0x00, '7'};
    device.setResponder(answerWith(0x03, 0x11, answerText));
    const int32_t slot = device.allocateSlot();
    bootloader::StdStringPacker request;
    request.value = std::string("ab\0c", 4);
    bootloader::StdStringPacker response;
    EXPECT_EQ((kx::RequestOperation{0x11, shortTimeoutMs}.sendGetRequest(&device, slot, request, response)),
              0);
    EXPECT_EQ(payloadOf(device.sentMessages()[0]), (Bytes{'a', 'b', 0x00, 'c'}));
    EXPECT_EQ(response.value, std::string(answerText.begin(), answerText.end()));
}

TEST(RequestHelpers, AnEmptyPayloadGoesAsABareFrame)
{
    RecordingDevice device;
    device.setResponder(answerWith(0x04, 0x60));
    const int32_t slot = device.allocateSlot();
    kxmsgpack::CNull empty;
    EXPECT_EQ((kx::RequestOperation{0x60, shortTimeoutMs}.sendSetRequest(&device, slot, empty)), 0);
    EXPECT_EQ(device.sentMessages()[0], frame(static_cast<uint8_t>(slot), 0x01, 0x60));
}

// --- what each row sends -------------------------------------------------------------------------

struct RequestCase : kxtest::NamedCase
{
    std::function<std::unique_ptr<KXDeviceSession>()> make;
    uint8_t command;
    uint8_t subCommand;
    Bytes payload;
    uint8_t answerCommand;
};

class CatalogueRequest : public ::testing::TestWithParam<RequestCase>
{
};

TEST_P(CatalogueRequest, SendsItsPayloadAndSucceedsOnItsAcknowledgement)
{
    const RequestCase& c = GetParam();
    RecordingDevice device;
    device.setResponder(answerWith(c.answerCommand, c.subCommand));
    auto session = c.make();
    EXPECT_TRUE(runShort(*session, device)) << "error " << session->error;
    EXPECT_EQ(session->error, 0);
    ASSERT_EQ(device.sentMessages().size(), 1u);
    const Bytes sent = device.sentMessages()[0];
    EXPECT_EQ(sent[4], c.command);
    EXPECT_EQ(sent[5], c.subCommand);
    EXPECT_EQ(payloadOf(sent), c.payload);
}

TEST_P(CatalogueRequest, FailsWithWrongOperationOnAnotherSubCommand)
{
    const RequestCase& c = GetParam();
    RecordingDevice device;
    device.setResponder(answerWith(c.answerCommand, static_cast<uint8_t>(c.subCommand + 1)));
    auto session = c.make();
    EXPECT_FALSE(runShort(*session, device));
    EXPECT_EQ(session->error, kx::code(SessionError::WrongReplyOperation));
}

template <typename Session, typename... Args>
std::function<std::unique_ptr<KXDeviceSession>()> make(Args... args)
{
    return [=] { return std::make_unique<Session>(args...); };
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CatalogueRequest,
    ::testing::Values(
        RequestCase{"ReplaceDspModule",
                    make<ReplaceDspModuleSession>(std::string("ab"), std::string("cde")),
                    0x01,
                    0x06,
                    {0x03, 0xa3, 'a', 'b', 0x00, 0x04, 0xa4, 'c', 'd', 'e', 0x00},
                    0x04},
        RequestCase{"SetDeviceName",
                    make<SetDeviceNameSession>(std::string("abc")),
                    0x01,
                    0x11,
                    {0x04, 0xa4, 'a', 'b', 'c', 0x00},
                    0x04},
        RequestCase{"SetDspOnOff",
                    make<SetDspOnOffSession>(std::string("abc"), true),
                    0x01,
                    0x15,
                    {0x04, 0xa4, 'a', 'b', 'c', 0x00, 0xc3},
                    0x04},
        RequestCase{
            "SetText17", make<SetText17Session>(std::string("x")), 0x01, 0x17, {0x02, 0xa2, 'x', 0x00}, 0x04},
        RequestCase{"SetSerialNumber",
                    make<SetSerialNumberSession>(std::string("x")),
                    0x01,
                    0x23,
                    {0x02, 0xa2, 'x', 0x00},
                    0x04},
        RequestCase{"Block22",
                    make<SetBlock22Session>(Bytes{0x80, 0x90}, 0x01020304u),
                    0x01,
                    0x22,
                    {0x04, 0x03, 0x02, 0x01, 0x02, 0x00, 0x00, 0x00, 0x80, 0x90, 0x10},
                    0x04},
        RequestCase{
            "WavInfoWithoutAnySpace", make<SetWavInfoSession>(std::string("my take.wav"), 24u, 48000.0f),
            0x01, 0x29,
            lengthPrefixed(R"({"wavBitDepth":24,"wavFileName":"mytake.wav","wavSampleRate":48000.0})"), 0x04},
        RequestCase{"Flag2C", make<SetFlag2CSession>(uint8_t{1}), 0x01, 0x2C, {0x01}, 0x04},
        RequestCase{"Values31",
                    make<SetValues31Session>(1u, uint16_t{2}),
                    0x01,
                    0x31,
                    {0x06, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00},
                    0x04},
        RequestCase{"Byte32", make<SetByte32Session>(uint8_t{0xfe}), 0x01, 0x32, {0xfe}, 0x04},
        RequestCase{
            "BytePair33", make<SetBytePair33Session>(uint8_t{9}, uint8_t{8}), 0x01, 0x33, {9, 8}, 0x04},
        RequestCase{"SwitchPresetSysEx",
                    make<SwitchPresetSessionSysEx>(uint8_t{3}, uint8_t{1}),
                    0x01,
                    0x38,
                    {0x03, 0x01},
                    0x04},
        RequestCase{"Value39AtItsLargest", make<SetValue39Session>(uint8_t{5}, 65535, 0.5f), 0x01, 0x39,
                    concat({{0x05, 0x00, 0xff, 0xff}, floatBytes(0.5f)}), 0x04},
        RequestCase{"Value39Negative", make<SetValue39Session>(uint8_t{5}, -1, 0.5f), 0x01, 0x39,
                    concat({{0x05, 0x00, 0xff, 0xff}, floatBytes(0.5f)}), 0x04},
        RequestCase{"PresetMigrateVersion",
                    make<SetPresetMigrateVersion>(uint16_t{0x0102}),
                    0x01,
                    0x3D,
                    {0x02, 0x01},
                    0x04},
        RequestCase{"PresetMigrateSessionId",
                    make<SetPresetMigrateSessionID>(0x01020304u),
                    0x01,
                    0x3F,
                    {0x04, 0x03, 0x02, 0x01},
                    0x04},
        RequestCase{"Byte50", make<SetByte50Session>(uint8_t{7}), 0x01, 0x50, {7}, 0x04},
        RequestCase{"Flag51", make<SetFlag51Session>(uint8_t{0}), 0x01, 0x51, {0}, 0x04},
        RequestCase{
            "Triple52SentAsACB", make<SetTriple52Session>(1, 2, 3), 0x01, 0x52, {0x01, 0x03, 0x02}, 0x04},
        RequestCase{"Byte60", make<SetByte60Session>(uint8_t{200}), 0x01, 0x60, {200}, 0x04},
        RequestCase{"Byte61", make<SetByte61Session>(uint8_t{3}), 0x01, 0x61, {3}, 0x04},
        RequestCase{
            "Float62", make<SetFloat62Session>(1.0f), 0x01, 0x62, {0xca, 0x3f, 0x80, 0x00, 0x00}, 0x04},
        RequestCase{
            "ReadByte16", make<ReadByte16Session>(0x0a0b0c0du), 0x02, 0x16, {0x0d, 0x0c, 0x0b, 0x0a}, 0x03},
        RequestCase{"ReadByte19", make<ReadByte19Session>(), 0x02, 0x19, {}, 0x03},
        RequestCase{"ReadValues20", make<ReadValues20Session>(), 0x02, 0x20, {}, 0x03},
        RequestCase{"ReadValues28", make<ReadValues28Session>(), 0x02, 0x28, {}, 0x03}),
    kxtest::CaseName{});

// --- arguments out of range ----------------------------------------------------------------------

struct RefusalCase : kxtest::NamedCase
{
    std::function<std::unique_ptr<KXDeviceSession>()> make;
};

class CatalogueRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(CatalogueRefusal, FailsWithInvalidRequestAndSendsNothing)
{
    RecordingDevice device;
    device.setResponder(answerWith(0x04, 0x00));
    auto session = GetParam().make();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(runShort(*session, device));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(session->error, kx::code(SessionError::InvalidRequest));
    EXPECT_TRUE(device.sentMessages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CatalogueRefusal,
    ::testing::Values(
        RefusalCase{"Triple52WithBAbove255", make<SetTriple52Session>(1, 256, 3)},
        RefusalCase{"Triple52WithANegative", make<SetTriple52Session>(-1, 2, 3)},
        RefusalCase{"Flag2CWithTwo", make<SetFlag2CSession>(uint8_t{2})},
        RefusalCase{"Flag51WithTwo", make<SetFlag51Session>(uint8_t{2})},
        RefusalCase{"SwitchPresetSysExWithBank128", make<SwitchPresetSessionSysEx>(uint8_t{3}, uint8_t{128})},
        RefusalCase{"Value39Above65535", make<SetValue39Session>(uint8_t{0}, 65536, 0.0f)},
        RefusalCase{"Value39Below16Bits", make<SetValue39Session>(uint8_t{0}, -32769, 0.0f)},
        RefusalCase{"WavNameOf21Characters", make<SetWavInfoSession>(std::string(21, 'w'), 16u, 44100.0f)},
        RefusalCase{"Block22Of760Bytes", make<SetBlock22Session>(Bytes(760, 1), 0u)}),
    kxtest::CaseName{});

// --- results -------------------------------------------------------------------------------------

TEST(ReadNumbers, MissingBytesReadAsZeroWithoutASizeCheck)
{
    RecordingDevice device;
    device.setResponder(answerWith(0x03, 0x16));
    ReadByte16Session empty(1);
    EXPECT_TRUE(runShort(empty, device));
    EXPECT_EQ(empty.values[0], 0u);

    device.setResponder(answerWith(0x03, 0x20, {0x01, 0x02, 0x03, 0x04, 0x05}));
    ReadValues20Session partial;
    EXPECT_TRUE(runShort(partial, device));
    EXPECT_EQ(partial.values, (std::array<uint32_t, 2>{0x04030201u, 0x05u}));

    device.setResponder(answerWith(0x03, 0x19, {0xab, 0xcd}));
    ReadByte19Session first;
    EXPECT_TRUE(runShort(first, device));
    EXPECT_EQ(first.values[0], 0xabu);
}

struct ExactSizeCase : kxtest::NamedCase
{
    std::function<std::unique_ptr<KXDeviceSession>()> make;
    uint8_t subCommand;
    Bytes payload;
    bool succeeds;
    uint32_t value;
};

class ReadExactSize : public ::testing::TestWithParam<ExactSizeCase>
{
};

template <typename Session>
uint32_t firstValue(KXDeviceSession& session)
{
    return static_cast<Session&>(session).values[0];
}

TEST_P(ReadExactSize, TakesTheNumberOnlyFromAPayloadOfItsSize)
{
    const ExactSizeCase& c = GetParam();
    RecordingDevice device;
    device.setResponder(answerWith(0x03, c.subCommand, c.payload));
    auto session = c.make();
    EXPECT_EQ(runShort(*session, device), c.succeeds);
    EXPECT_EQ(session->error, c.succeeds ? 0 : kx::code(SessionError::ReplySizeMismatch));
    if (c.succeeds)
    {
        const uint32_t value = c.subCommand == 0x32   ? firstValue<ReadByte32Session>(*session)
                               : c.subCommand == 0x3C ? firstValue<ReadValue3CSession>(*session)
                                                      : firstValue<ReadValue3ESession>(*session);
        EXPECT_EQ(value, c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, ReadExactSize,
    ::testing::Values(
        ExactSizeCase{"ByteOfOne", make<ReadByte32Session>(), 0x32, {0x7f}, true, 0x7f},
        ExactSizeCase{"ByteOfTwo", make<ReadByte32Session>(), 0x32, {0x7f, 0x00}, false, 0},
        ExactSizeCase{"ByteOfNone", make<ReadByte32Session>(), 0x32, {}, false, 0},
        ExactSizeCase{"SixteenBitsOfTwo", make<ReadValue3CSession>(), 0x3C, {0x34, 0x12}, true, 0x1234},
        ExactSizeCase{"SixteenBitsOfThree", make<ReadValue3CSession>(), 0x3C, {1, 2, 3}, false, 0},
        ExactSizeCase{
            "ThirtyTwoBitsOfFour", make<ReadValue3ESession>(), 0x3E, {1, 2, 3, 4}, true, 0x04030201},
        ExactSizeCase{"ThirtyTwoBitsOfThree", make<ReadValue3ESession>(), 0x3E, {1, 2, 3}, false, 0}),
    kxtest::CaseName{});

TEST(GetSessions, StoreTheUnpackedAnswer)
{
    RecordingDevice device;
    device.setResponder(answerWith(0x03, 0x04, {0xca, 0x3f, 0x00, 0x00, 0x00}));
    GetDspParamSession param("abc", 2);
    EXPECT_TRUE(runShort(param, device));
    EXPECT_EQ(param.value, 0.5f);
    EXPECT_EQ(payloadOf(device.sentMessages().back()), (Bytes{0x04, 0xa4, 'a', 'b', 'c', 0x00, 0x02}));

    device.setResponder(answerWith(0x03, 0x15, {0xc3}));
    GetDspOnOffSession onOff("abc");
    EXPECT_TRUE(runShort(onOff, device));
    EXPECT_TRUE(onOff.on);
    EXPECT_EQ(payloadOf(device.sentMessages().back()), (Bytes{0x04, 0xa4, 'a', 'b', 'c', 0x00}));

    device.setResponder(answerWith(0x03, 0x10, {0xcd, 0x01, 0x03, 0x02}));
    GetCurrentPresetSession preset;
    EXPECT_TRUE(runShort(preset, device));
    EXPECT_EQ(preset.preset, 0x03); // the low byte of 0x103
    EXPECT_EQ(preset.bank, 0x02);

    device.setResponder(answerWith(0x03, 0x23, {0x05, 0xa5, 'V', 'T', 0x00, 'x', 0x00}));
    ReadSerialNumberTextSession serial;
    EXPECT_TRUE(runShort(serial, device));
    EXPECT_EQ(serial.serialNumber, "VT");
}

TEST(GetSessions, AFailedExchangeLeavesTheResultsAtZeroAndKeepsItsCode)
{
    RecordingDevice device;
    device.setResponder(answerWith(0x04, 0x10, {0x03, 0x02}));
    GetCurrentPresetSession preset;
    EXPECT_FALSE(runShort(preset, device));
    EXPECT_EQ(preset.error, kx::code(SessionError::WrongReplyCommand));
    EXPECT_EQ(preset.preset, 0);
    EXPECT_EQ(preset.bank, 0);

    device.setResponder(answerWith(0x03, 0x04, {}));
    GetDspParamSession param("abc", 2);
    EXPECT_FALSE(runShort(param, device));
    EXPECT_EQ(param.error, kx::code(SessionError::ReplyUnpackFailed));
}

TEST(ReadKeyValues24, PairsEachKeyWithItsAnsweredValue)
{
    RecordingDevice device;
    device.setResponder(answerWith(0x03, 0x24, {0x92, 0x07, 0xcd, 0x01, 0x2c}));
    ReadKeyValues24Session session({10, 300});
    EXPECT_TRUE(runShort(session, device));
    EXPECT_EQ(payloadOf(device.sentMessages()[0]), (Bytes{0x92, 0x0a, 0xcd, 0x01, 0x2c}));
    ASSERT_EQ(session.pairs.size(), 2u);
    // Packed fields are compared as copies: gtest would bind references to them, which may be misaligned.
    EXPECT_EQ(uint32_t{session.pairs[0].key}, 10u);
    EXPECT_EQ(uint32_t{session.pairs[0].value}, 7u);
    EXPECT_EQ(uint32_t{session.pairs[1].key}, 300u);
    EXPECT_EQ(uint32_t{session.pairs[1].value}, 300u);
    EXPECT_EQ(uint16_t{session.pairs[1].reserved}, 0);
}

TEST(ReadKeyValues24, FailsOnAnotherCountOfValuesOrOnSilence)
{
    RecordingDevice device;
    device.setResponder(answerWith(0x03, 0x24, {0x93, 0x01, 0x02, 0x03}));
    ReadKeyValues24Session threeForTwo({1, 2});
    EXPECT_FALSE(runShort(threeForTwo, device));
    EXPECT_EQ(threeForTwo.error, kx::code(SessionError::ReplySizeMismatch));
    EXPECT_TRUE(threeForTwo.pairs.empty());

    device.setResponder(nullptr);
    ReadKeyValues24Session unanswered({1, 2});
    EXPECT_FALSE(runShort(unanswered, device));
    EXPECT_EQ(unanswered.error, kx::code(SessionError::NoReply));
}

TEST(RawExchange, AnAnswerTooLongForThePayloadBufferIsASizeMismatch)
{
    RecordingDevice device;
    device.setResponder(answerWith(0x03, 0x19, Bytes(769, 0x01)));
    ReadByte19Session session;
    EXPECT_FALSE(runShort(session, device));
    EXPECT_EQ(session.error, kx::code(SessionError::ReplySizeMismatch));
}

// --- rows without an answer, and the program change ----------------------------------------------

TEST(UnansweredRows, SucceedAsSoonAsTheFrameIsSent)
{
    RecordingDevice device;
    SetDspParamSession param("abc", 2, 0.5f);
    EXPECT_TRUE(runShort(param, device));
    Send19Session nineteen;
    EXPECT_TRUE(runShort(nineteen, device));
    const auto sent = device.sentMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0][4], 0x01);
    EXPECT_EQ(sent[0][5], 0x04);
    EXPECT_EQ(payloadOf(sent[0]),
              (Bytes{0x04, 0xa4, 'a', 'b', 'c', 0x00, 0x02, 0xca, 0x3f, 0x00, 0x00, 0x00}));
    EXPECT_EQ(sent[1], frame(sent[1][2], 0x01, 0x19));
}

TEST(UnansweredRows, FailWithNoReplyWhenTheFrameWasNotSent)
{
    SetDspParamSession param("abc", 2, 0.5f);
    Send19Session nineteen;
    SwitchPresetSession programChange(0, 0);
    for (KXDeviceSession* session :
         std::initializer_list<KXDeviceSession*>{&param, &nineteen, &programChange})
    {
        kxtest::ScriptedDevice device;
        device.failSend(1); // a closed output reports -1
        EXPECT_FALSE(runShort(*session, device));
        EXPECT_EQ(session->error, kx::code(SessionError::NoReply));
    }
}

// Code written against the catalogue reads these fields by their names.
TEST(PresetMigrateSessions, KeepTheirArgumentsAsPresetVersionAndSessionId)
{
    const SetPresetMigrateVersion version(0x0102);
    const SetPresetMigrateSessionID id(0x01020304u);
    EXPECT_EQ(version.presetVersion, 0x0102);
    EXPECT_EQ(id.sessionId, 0x01020304u);
}

TEST(SwitchPresetSession, SendsAProgramChangeOfPresetPlusFiveTimesBankWithoutASlot)
{
    RecordingDevice device;
    const int freeBefore = [&]
    {
        std::vector<int32_t> taken;
        for (int32_t s = device.allocateSlot(); s >= 0; s = device.allocateSlot())
            taken.push_back(s);
        for (const int32_t s : taken)
            device.releaseSlot(static_cast<uint32_t>(s));
        return static_cast<int>(taken.size());
    }();
    SwitchPresetSession session(3, 2);
    EXPECT_TRUE(session.run(&device));
    ASSERT_EQ(device.sentMessages().size(), 1u);
    EXPECT_EQ(device.sentMessages()[0], (Bytes{0xc0, 0x0d}));
    EXPECT_EQ(freeBefore, KXDevice::slotCount - 1);

    SwitchPresetSession tooHigh(250, 2);
    EXPECT_FALSE(tooHigh.run(&device));
    EXPECT_EQ(tooHigh.error, kx::code(SessionError::InvalidRequest));
    EXPECT_EQ(device.sentMessages().size(), 1u);

    SwitchPresetSession noDevice(1, 0);
    EXPECT_FALSE(noDevice.run(nullptr));
    EXPECT_EQ(noDevice.error, kx::code(SessionError::NoDevice));
}

TEST(SwitchPresetSession, OnlyPrograms0To127AreSentAndLargerOnesAreRefusedWithNothingSent)
{
    struct Case
    {
        uint8_t preset;
        uint8_t bank;
        bool sent;
    };
    // 128 would put a status byte where the program goes; 255 would send C0 FF, a System Reset.
    for (const Case c : {Case{127, 0, true}, Case{2, 25, true}, Case{128, 0, false}, Case{3, 25, false},
                         Case{255, 0, false}, Case{0, 51, false}})
    {
        RecordingDevice device;
        SwitchPresetSession session(c.preset, c.bank);
        const uint32_t program = c.preset + 5u * c.bank;
        EXPECT_EQ(session.run(&device), c.sent) << program;
        if (c.sent)
        {
            EXPECT_EQ(device.sentMessages(),
                      std::vector<Bytes>{(Bytes{0xc0, static_cast<uint8_t>(program)})});
            EXPECT_EQ(session.error, 0);
        }
        else
        {
            EXPECT_TRUE(device.sentMessages().empty()) << program;
            EXPECT_EQ(session.error, kx::code(SessionError::InvalidRequest)) << program;
        }
    }
}

TEST(GetFwStatusSession, ReadsTheStatusOnTheDefaultSlot)
{
    kxtest::ScriptedDevice device;
    device.on("GetFwStatus", {kxtest::retFwStatus(2)});
    GetFwStatusSession session;
    EXPECT_TRUE(session.run(&device));
    EXPECT_EQ(session.status, 2);

    GetFwStatusSession noDevice;
    EXPECT_FALSE(noDevice.run(nullptr));
    EXPECT_EQ(noDevice.error, kx::code(SessionError::NoDevice));

    kxtest::ScriptedDevice closedOutput;
    closedOutput.failSend(1);
    GetFwStatusSession notSent;
    EXPECT_FALSE(notSent.run(&closedOutput));
    EXPECT_EQ(notSent.error, kx::code(SessionError::FwStatusQueryFailed));
}

TEST(SetWavInfoSession, TheTextIsCompactJsonEvenInsideTheName)
{
    EXPECT_EQ(SetWavInfoSession::wavInfoText("a b c.wav", 16, 44100.0f),
              R"({"wavBitDepth":16,"wavFileName":"abc.wav","wavSampleRate":44100.0})");
}
