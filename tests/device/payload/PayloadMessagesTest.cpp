#include "device/payload/PayloadMessages.h"
#include "device/payload/MsgPackMessageHelpers.h"
#include "device/payload/StdStringPacker.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kxmsgpack;

namespace
{
using Bytes = std::vector<uint8_t>;
using MessageFactory = std::function<std::unique_ptr<CAbstractMessage>(bool filled)>;

void setText(uint32_t& length, char (&text)[textCapacity], const std::string& source)
{
    setStringField(length, text, source.data(), source.size());
}

struct PackedResult
{
    bool ok = false;
    Bytes body;
    std::string printed;
};

PackedResult packed(CAbstractMessage& message, uint32_t capacity = 1024)
{
    Bytes buffer(capacity);
    uint8_t* out = nullptr;
    uint32_t outLength = 0;
    ::testing::internal::CaptureStdout();
    PackedResult result;
    result.ok = message.pack(buffer.data(), capacity, out, outLength);
    result.printed = ::testing::internal::GetCapturedStdout();
    if (result.ok)
    {
        EXPECT_EQ(out, buffer.data());
        result.body.assign(buffer.begin(), buffer.begin() + outLength);
    }
    return result;
}

bool unpacked(CAbstractMessage& message, const Bytes& body, std::string* printed = nullptr)
{
    ::testing::internal::CaptureStdout();
    const bool ok = message.unpack(body.data(), static_cast<uint32_t>(body.size()));
    const std::string output = ::testing::internal::GetCapturedStdout();
    if (printed != nullptr)
        *printed = output;
    return ok;
}

template <typename Message>
MessageFactory make(std::function<void(Message&)> fill)
{
    return [fill](bool filled)
    {
        auto message = std::make_unique<Message>();
        if (filled)
            fill(*message);
        return message;
    };
}

const std::string thirtyOne(31, 'n');
const std::string forty(40, 'f');

Bytes textBody(const std::string& shown)
{
    Bytes body = {static_cast<uint8_t>(shown.size() + 1)};
    if (shown.size() + 1 < 32)
        body.push_back(static_cast<uint8_t>(0xa0 + shown.size() + 1));
    else
        body.insert(body.end(), {0xd9, static_cast<uint8_t>(shown.size() + 1)});
    body.insert(body.end(), shown.begin(), shown.end());
    body.push_back(0);
    return body;
}
} // namespace

struct BodyCase : kxtest::NamedCase
{
    MessageFactory factory;
    Bytes body;
};

class PayloadBody : public ::testing::TestWithParam<BodyCase>
{
};

TEST_P(PayloadBody, PacksFieldsInOrderInTheirSmallestForms)
{
    auto message = GetParam().factory(true);
    const PackedResult result = packed(*message);
    ASSERT_TRUE(result.ok) << result.printed;
    EXPECT_EQ(result.body, GetParam().body);
    EXPECT_EQ(result.printed, "");
}

TEST_P(PayloadBody, UnpackRestoresTheValueThatPacksToTheSameBody)
{
    auto message = GetParam().factory(false);
    ASSERT_TRUE(unpacked(*message, GetParam().body));
    EXPECT_EQ(packed(*message).body, GetParam().body);
}

TEST_P(PayloadBody, ABodyThatEndsWhileAFieldIsStillDueDoesNotUnpack)
{
    const Bytes& body = GetParam().body;
    for (size_t cut = 0; cut < body.size(); ++cut)
    {
        auto message = GetParam().factory(false);
        EXPECT_FALSE(unpacked(*message, Bytes(body.begin(), body.begin() + static_cast<long>(cut))))
            << "cut at " << cut;
    }
}

TEST_P(PayloadBody, ABodyThatWouldFillTheBufferExactlyIsRefused)
{
    const auto size = static_cast<uint32_t>(GetParam().body.size());
    auto message = GetParam().factory(true);
    const PackedResult tooSmall = packed(*message, size);
    EXPECT_FALSE(tooSmall.ok);
    EXPECT_EQ(tooSmall.printed, "checkBufferRange ERROR : buffer not enough !\n");
    EXPECT_TRUE(packed(*message, size + 1).ok);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, PayloadBody,
    ::testing::Values(
        BodyCase{"StringAbc",
                 make<CString>([](CString& m) { setText(m.value.length, m.value.text, "abc"); }),
                 {0x04, 0xa4, 'a', 'b', 'c', 0x00}},
        BodyCase{"StringOfThirtyOne",
                 make<CString>([](CString& m) { setText(m.value.length, m.value.text, thirtyOne); }),
                 textBody(thirtyOne)},
        BodyCase{"StringCutFromForty",
                 make<CString>([](CString& m) { setText(m.value.length, m.value.text, forty); }),
                 textBody(forty.substr(0, 31))},
        BodyCase{"EmptyString", make<CString>([](CString&) {}), {0x00, 0xa0}},
        BodyCase{"SwitchPreset",
                 make<CSwitchPreset>(
                     [](CSwitchPreset& m) {
                         m.value = {3, 1};
                     }),
                 {0x03, 0x01}},
        BodyCase{"SetDspOnOff",
                 make<CSetDspOnOff>(
                     [](CSetDspOnOff& m)
                     {
                         setText(m.value.nameLength, m.value.name, "abc");
                         m.value.on = true;
                     }),
                 {0x04, 0xa4, 'a', 'b', 'c', 0x00, 0xc3}},
        BodyCase{"GetDspParam",
                 make<CGetDspParam>(
                     [](CGetDspParam& m)
                     {
                         setText(m.value.nameLength, m.value.name, "abc");
                         m.value.index = 200;
                     }),
                 {0x04, 0xa4, 'a', 'b', 'c', 0x00, 0xcc, 0xc8}},
        BodyCase{"SetDspParam",
                 make<CSetDspParam>(
                     [](CSetDspParam& m)
                     {
                         setText(m.value.nameLength, m.value.name, "abc");
                         m.value.index = 2;
                         m.value.value = 0.5f;
                     }),
                 {0x04, 0xa4, 'a', 'b', 'c', 0x00, 0x02, 0xca, 0x3f, 0x00, 0x00, 0x00}},
        BodyCase{"ReplaceDspModule",
                 make<CReplaceDspModule>(
                     [](CReplaceDspModule& m)
                     {
                         setText(m.value.firstNameLength, m.value.firstName, "ab");
                         setText(m.value.secondNameLength, m.value.secondName, "cde");
                     }),
                 {0x03, 0xa3, 'a', 'b', 0x00, 0x04, 0xa4, 'c', 'd', 'e', 0x00}},
        BodyCase{"Int32Array",
                 make<CInt32Array>(
                     [](CInt32Array& m) {
                         m.value = {1, 300};
                     }),
                 {0x92, 0x01, 0xcd, 0x01, 0x2c}},
        BodyCase{"EmptyInt32Array", make<CInt32Array>([](CInt32Array&) {}), {0x90}},
        BodyCase{"Float", make<CFloat>([](CFloat& m) { m.value = 1.0f; }), {0xca, 0x3f, 0x80, 0x00, 0x00}},
        BodyCase{"BoolFalse", make<CBool>([](CBool& m) { m.value = false; }), {0xc2}},
        BodyCase{"BoolTrue", make<CBool>([](CBool& m) { m.value = true; }), {0xc3}}),
    kxtest::CaseName{});

TEST(PayloadPack, ANullBufferOrZeroCapacityIsAParameterErrorThatLeavesTheOutputsAlone)
{
    CSwitchPreset message;
    for (const auto& [buffer, capacity] :
         std::vector<std::pair<uint8_t*, uint32_t>>{{nullptr, 16}, {reinterpret_cast<uint8_t*>(&message), 0}})
    {
        uint8_t* out = nullptr;
        uint32_t outLength = 77;
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(message.pack(buffer, capacity, out, outLength));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "checkInOutBuffer ERROR : pack param error !\n");
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(outLength, 77u);
    }
}

TEST(PayloadPack, TheBytesThatFittedAreCountedWhenTheBodyDoesNot)
{
    CInt32Array message(std::vector<unsigned int>{1, 300});
    Bytes buffer(3);
    uint8_t* out = nullptr;
    uint32_t outLength = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(message.pack(buffer.data(), 3, out, outLength));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(outLength, 2u);
    EXPECT_EQ(out, nullptr);
}

TEST(PayloadPack, ATextLengthBeyondItsArrayIsRefusedInsteadOfReadPastTheText)
{
    CSetDspParam message;
    setText(message.value.nameLength, message.value.name, "abc");
    message.value.nameLength = 200;
    const PackedResult result = packed(message);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.printed, "checkInOutBuffer ERROR : pack param error !\n");
}

TEST(PayloadPack, TheNullPayloadWritesNothingAndLeavesTheOutputsAsSet)
{
    CNull message;
    uint8_t buffer[4] = {};
    uint8_t* out = nullptr;
    uint32_t outLength = 0;
    EXPECT_TRUE(message.pack(buffer, sizeof buffer, out, outLength));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(outLength, 0u);
    EXPECT_TRUE(message.unpack(nullptr, 0));
}

class PayloadUnpackRefusal : public ::testing::TestWithParam<BodyCase>
{
};

TEST_P(PayloadUnpackRefusal, IsReportedAsFalse)
{
    auto message = GetParam().factory(false);
    EXPECT_FALSE(unpacked(*message, GetParam().body));
}

Bytes thirtyThreeByteText()
{
    Bytes body = {0x20, 0xd9, 33};
    body.insert(body.end(), 33, 'x');
    return body;
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, PayloadUnpackRefusal,
    ::testing::Values(
        BodyCase{"LengthFieldAboveTheArray", make<CString>([](CString&) {}), {0x21, 0xa2, 'a', 0x00}},
        BodyCase{"StrItemLongerThanTheArray", make<CString>([](CString&) {}), thirtyThreeByteText()},
        BodyCase{"SecondTextTooLong",
                 make<CReplaceDspModule>([](CReplaceDspModule&) {}),
                 {0x02, 0xa2, 'a', 0x00, 0xcc, 0xff, 0xa2, 'b', 0x00}},
        BodyCase{"ArrayCountLargerThanTheBody",
                 make<CInt32Array>([](CInt32Array&) {}),
                 {0xdd, 0xff, 0xff, 0xff, 0xff, 0x01, 0x02}},
        BodyCase{
            "ArrayCountOneMoreThanTheElements", make<CInt32Array>([](CInt32Array&) {}), {0x93, 0x01, 0x02}},
        BodyCase{"MalformedElement", make<CInt32Array>([](CInt32Array&) {}), {0x92, 0x01, 0xc1}},
        BodyCase{"EmptyBool", make<CBool>([](CBool&) {}), {}},
        BodyCase{"EmptyFloat", make<CFloat>([](CFloat&) {}), {}}),
    kxtest::CaseName{});

TEST(PayloadUnpack, AMalformedFirstBytePrintsItsCodeName)
{
    CBool message;
    std::string printed;
    EXPECT_FALSE(unpacked(message, {0xc1}, &printed));
    EXPECT_EQ(printed, "ERROR : CWP_RC_MALFORMED_INPUT !\n");
    EXPECT_FALSE(unpacked(message, {0xcd, 0x01}, &printed));
    EXPECT_EQ(printed, "ERROR : CWP_RC_BUFFER_UNDERFLOW !\n");
}

TEST(PayloadUnpack, TheItemTypeIsNotCheckedAgainstTheField)
{
    CSwitchPreset preset;
    EXPECT_TRUE(unpacked(preset, {0xc3, 0xd0, 0xff}));
    EXPECT_EQ(preset.value.preset, 1u);
    EXPECT_EQ(preset.value.bank, 0xffffffffu);

    CString text;
    EXPECT_TRUE(unpacked(text, {0x04, 0x05}));
    EXPECT_EQ(text.value.length, 4u);
    EXPECT_EQ(std::string(text.value.text), "");
}

TEST(PayloadUnpack, ATextStopsAtItsFirstZeroByteAndOldCharactersAreCleared)
{
    CString message;
    setText(message.value.length, message.value.text, "abcdefgh");
    EXPECT_TRUE(unpacked(message, {0x05, 0xa5, 'x', 'y', 0x00, 'z', 0x00}));
    EXPECT_EQ(message.value.length, 5u);
    EXPECT_EQ(Bytes(message.value.text, message.value.text + textCapacity),
              []
              {
                  Bytes expected(textCapacity, 0);
                  expected[0] = 'x';
                  expected[1] = 'y';
                  return expected;
              }());
}

TEST(PayloadUnpack, AnArrayBodyBecomesTheVectorAndAnEmptyArrayEmptiesIt)
{
    CInt32Array message(std::vector<unsigned int>{9, 9, 9});
    EXPECT_TRUE(unpacked(message, {0x92, 0x01, 0xcd, 0x01, 0x2c}));
    EXPECT_EQ(message.value, (std::vector<unsigned int>{1, 300}));
    EXPECT_TRUE(unpacked(message, {0x90}));
    EXPECT_TRUE(message.value.empty());
}

struct SetStringCase
{
    std::string source;
    uint32_t length;
    std::string text;
};

class SetStringField : public ::testing::TestWithParam<SetStringCase>
{
};

TEST_P(SetStringField, CutsToThirtyOneCharactersAndCountsTheTerminator)
{
    GenericString field;
    setStringField(field.length, field.text, GetParam().source.data(), GetParam().source.size());
    EXPECT_EQ(field.length, GetParam().length);
    EXPECT_EQ(std::string(field.text, strnlen(field.text, textCapacity)), GetParam().text);
    EXPECT_EQ(field.text[textCapacity - 1], '\0');
}

INSTANTIATE_TEST_SUITE_P(Lengths, SetStringField,
                         ::testing::Values(SetStringCase{"abc", 4, "abc"},
                                           SetStringCase{thirtyOne, 32, thirtyOne},
                                           SetStringCase{std::string(32, 'm'), 32, std::string(31, 'm')},
                                           SetStringCase{forty, 32, forty.substr(0, 31)}));

TEST(SetStringFieldNoSource, ANullEmptyOrZeroLedSourceLeavesThePairUnchanged)
{
    GenericString field;
    setStringField(field.length, field.text, "old", 3);
    const std::string zeroLed("\0x", 2);
    setStringField(field.length, field.text, nullptr, 5);
    setStringField(field.length, field.text, "new", 0);
    setStringField(field.length, field.text, zeroLed.data(), zeroLed.size());
    EXPECT_EQ(field.length, 4u);
    EXPECT_STREQ(field.text, "old");
}

struct CheckResultCase
{
    int32_t code;
    bool result;
    std::string printed;
};

class CheckResult : public ::testing::TestWithParam<CheckResultCase>
{
};

TEST_P(CheckResult, PassesSuccessAndEndOfInputAndNamesEveryOtherCode)
{
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(checkResult(GetParam().code), GetParam().result);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(Codes, CheckResult,
                         ::testing::Values(CheckResultCase{0, true, ""}, CheckResultCase{-1, true, ""},
                                           CheckResultCase{-3, false, "ERROR : CWP_RC_BUFFER_UNDERFLOW !\n"},
                                           CheckResultCase{-4, false, "ERROR : CWP_RC_MALFORMED_INPUT !\n"},
                                           CheckResultCase{-5, false, "ERROR : CWP_RC_WRONG_BYTE_ORDER !\n"},
                                           CheckResultCase{-6, false, "ERROR : CWP_RC_ERROR_IN_HANDLER !\n"},
                                           CheckResultCase{-7, false, "ERROR : CWP_RC_ILLEGAL_CALL !\n"},
                                           CheckResultCase{-8, false, "ERROR : CWP_RC_MALLOC_ERROR !\n"},
                                           CheckResultCase{-9, false, "ERROR : CWP_RC_STOPPED !\n"},
                                           CheckResultCase{-10, false, "ERROR : UWP_UNKNOWN !\n"},
                                           CheckResultCase{5, false, "ERROR : UWP_UNKNOWN !\n"}));

TEST(UnsignedBody, IsOneUnsignedItem)
{
    uint8_t buffer[8];
    uint8_t* out = nullptr;
    uint32_t outLength = 0;
    ASSERT_TRUE(packUnsignedBody(300, buffer, sizeof buffer, out, outLength));
    EXPECT_EQ(Bytes(out, out + outLength), (Bytes{0xcd, 0x01, 0x2c}));
    uint32_t value = 0;
    EXPECT_TRUE(unpackUnsignedBody(value, buffer, outLength));
    EXPECT_EQ(value, 300u);
    EXPECT_FALSE(unpackUnsignedBody(value, buffer, 0));
}

TEST(StdStringPacker, UnpackTakesThePayloadByteForByte)
{
    bootloader::StdStringPacker message;
    const Bytes payload = {'S', 'N', 0x00, '4', 0xff};
    EXPECT_TRUE(message.unpack(payload.data(), static_cast<uint32_t>(payload.size())));
    EXPECT_EQ(message.value, std::string("SN\0"
                                         "4\xff",
                                         5));
    EXPECT_TRUE(message.unpack(nullptr, 0));
    EXPECT_EQ(message.value, "");
}

TEST(StdStringPacker, PackCopiesTheTextRawAndRefusesATextLargerThanTheBuffer)
{
    bootloader::StdStringPacker message;
    message.value = "hello";
    EXPECT_EQ(packed(message, 5).body, (Bytes{'h', 'e', 'l', 'l', 'o'}));
    const PackedResult tooSmall = packed(message, 4);
    EXPECT_FALSE(tooSmall.ok);
    EXPECT_EQ(tooSmall.printed, "checkBufferRange ERROR : buffer not enough !\n");
}
