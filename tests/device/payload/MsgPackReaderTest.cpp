#include "device/payload/MsgPack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

struct ReadCase
{
    Bytes input;
    int32_t type;
    uint64_t word;   // for scalar items
    Bytes body = {}; // for str, bin and ext items
};

bool hasBody(int32_t type)
{
    return type == MsgPackItemType::Str || type == MsgPackItemType::Bin || (type >= -128 && type <= 127);
}

MsgPackReader readOne(const Bytes& input)
{
    MsgPackReader reader;
    initReader(&reader, input.data(), static_cast<uint32_t>(input.size()));
    unpackNext(&reader);
    return reader;
}

const uint64_t minusOne = ~uint64_t{0};
} // namespace

class UnpackNext : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(UnpackNext, ReadsEveryFormAndMovesPastIt)
{
    const ReadCase& c = GetParam();
    const MsgPackReader reader = readOne(c.input);
    ASSERT_EQ(reader.returnCode, MsgPackReturnCode::Ok);
    EXPECT_EQ(reader.item.type, c.type);
    EXPECT_EQ(reader.current, reader.end);
    if (hasBody(c.type))
    {
        EXPECT_EQ(Bytes(reader.item.data, reader.item.data + reader.item.length), c.body);
        EXPECT_EQ(reader.item.data + reader.item.length, reader.end) << "the body is read in place";
    }
    else
    {
        EXPECT_EQ(reader.item.word, c.word);
    }
}

TEST_P(UnpackNext, AnInputCutInsideTheItemUnderflows)
{
    const Bytes& input = GetParam().input;
    for (size_t cut = 1; cut < input.size(); ++cut)
    {
        const MsgPackReader reader = readOne(Bytes(input.begin(), input.begin() + static_cast<long>(cut)));
        EXPECT_EQ(reader.returnCode, MsgPackReturnCode::BufferUnderflow) << "cut at " << cut;
        EXPECT_EQ(reader.item.type, MsgPackItemType::NotAnItem);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryFirstByteForm, UnpackNext,
    ::testing::Values(
        ReadCase{{0x00}, MsgPackItemType::PositiveInteger, 0},
        ReadCase{{0x7f}, MsgPackItemType::PositiveInteger, 127}, ReadCase{{0x80}, MsgPackItemType::Map, 0},
        ReadCase{{0x8f}, MsgPackItemType::Map, 15}, ReadCase{{0x90}, MsgPackItemType::Array, 0},
        ReadCase{{0x9f}, MsgPackItemType::Array, 15}, ReadCase{{0xa0}, MsgPackItemType::Str, 0, {}},
        ReadCase{{0xa3, 'a', 'b', 'c'}, MsgPackItemType::Str, 0, {'a', 'b', 'c'}},
        ReadCase{{0xc0}, MsgPackItemType::Nil, 0}, ReadCase{{0xc2}, MsgPackItemType::Boolean, 0},
        ReadCase{{0xc3}, MsgPackItemType::Boolean, 1},
        ReadCase{{0xc4, 0x02, 0xaa, 0xbb}, MsgPackItemType::Bin, 0, {0xaa, 0xbb}},
        ReadCase{{0xc5, 0x00, 0x01, 0xaa}, MsgPackItemType::Bin, 0, {0xaa}},
        ReadCase{{0xc6, 0x00, 0x00, 0x00, 0x01, 0xaa}, MsgPackItemType::Bin, 0, {0xaa}},
        ReadCase{{0xc7, 0x01, 0x05, 0xaa}, 5, 0, {0xaa}},
        ReadCase{{0xc8, 0x00, 0x02, 0xfe, 0xaa, 0xbb}, -2, 0, {0xaa, 0xbb}},
        ReadCase{{0xc9, 0x00, 0x00, 0x00, 0x00, 0x07}, 7, 0, {}},
        ReadCase{{0xca, 0x3f, 0x80, 0x00, 0x00}, MsgPackItemType::Float, 0x3f800000},
        ReadCase{{0xcb, 0x3f, 0xf0, 0, 0, 0, 0, 0, 0}, MsgPackItemType::Double, 0x3ff0000000000000},
        ReadCase{{0xcc, 0xff}, MsgPackItemType::PositiveInteger, 255},
        ReadCase{{0xcd, 0x01, 0x2c}, MsgPackItemType::PositiveInteger, 300},
        ReadCase{{0xce, 0x00, 0x01, 0x00, 0x00}, MsgPackItemType::PositiveInteger, 65536},
        ReadCase{{0xcf, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
                 MsgPackItemType::PositiveInteger,
                 UINT64_MAX},
        ReadCase{{0xd0, 0xff}, MsgPackItemType::NegativeInteger, minusOne},
        ReadCase{{0xd0, 0x05}, MsgPackItemType::PositiveInteger, 5},
        ReadCase{{0xd1, 0xff, 0x80}, MsgPackItemType::NegativeInteger, static_cast<uint64_t>(int64_t{-128})},
        ReadCase{{0xd2, 0x80, 0x00, 0x00, 0x00},
                 MsgPackItemType::NegativeInteger,
                 static_cast<uint64_t>(int64_t{INT32_MIN})},
        ReadCase{{0xd3, 0x80, 0, 0, 0, 0, 0, 0, 0},
                 MsgPackItemType::NegativeInteger,
                 static_cast<uint64_t>(INT64_MIN)},
        ReadCase{{0xd3, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
                 MsgPackItemType::PositiveInteger,
                 static_cast<uint64_t>(INT64_MAX)},
        ReadCase{{0xd4, 0x07, 0xaa}, 7, 0, {0xaa}}, ReadCase{{0xd5, 0x80, 0x01, 0x02}, -128, 0, {0x01, 0x02}},
        ReadCase{{0xd6, 0x7f, 1, 2, 3, 4}, 127, 0, {1, 2, 3, 4}},
        ReadCase{{0xd7, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
        ReadCase{{0xd8, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
                 1,
                 0,
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        ReadCase{{0xd9, 0x03, 'a', 'b', 'c'}, MsgPackItemType::Str, 0, {'a', 'b', 'c'}},
        ReadCase{{0xda, 0x00, 0x01, 'a'}, MsgPackItemType::Str, 0, {'a'}},
        ReadCase{{0xdb, 0x00, 0x00, 0x00, 0x01, 'a'}, MsgPackItemType::Str, 0, {'a'}},
        ReadCase{{0xdc, 0x00, 0x10}, MsgPackItemType::Array, 16},
        ReadCase{{0xdd, 0x00, 0x01, 0x00, 0x00}, MsgPackItemType::Array, 65536},
        ReadCase{{0xde, 0x00, 0x02}, MsgPackItemType::Map, 2},
        ReadCase{{0xdf, 0xff, 0xff, 0xff, 0xff}, MsgPackItemType::Map, 0xffffffffu},
        ReadCase{{0xe0}, MsgPackItemType::NegativeInteger, static_cast<uint64_t>(int64_t{-32})},
        ReadCase{{0xff}, MsgPackItemType::NegativeInteger, minusOne}));

TEST(MsgPackItem, AccessorsGiveTheReadingsOfTheValueBytes)
{
    EXPECT_FLOAT_EQ(readOne({0xca, 0x3f, 0x80, 0x00, 0x00}).item.asFloat(), 1.0f);
    EXPECT_DOUBLE_EQ(readOne({0xcb, 0x3f, 0xf0, 0, 0, 0, 0, 0, 0}).item.asDouble(), 1.0);
    EXPECT_EQ(readOne({0xd0, 0xff}).item.asSigned(), -1);
    EXPECT_EQ(readOne({0xe0}).item.asSigned(), -32);
    EXPECT_EQ(readOne({0xcf, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x2c}).item.low32(), 300u);
    EXPECT_EQ(readOne({0xcd, 0x01, 0x2c}).item.firstByte(), 0x2c);
    EXPECT_TRUE(readOne({0xc3}).item.asBoolean());
    EXPECT_EQ(readOne({0xdc, 0x01, 0x00}).item.count(), 256u);
}

struct FailureCase
{
    Bytes input;
    int32_t code;
};

class UnpackNextFailure : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(UnpackNextFailure, SetsTheCodeAndNoItemAndStaysThere)
{
    Bytes padded = GetParam().input;
    padded.resize(padded.size() + 64, 0x01);
    MsgPackReader reader;
    initReader(&reader, padded.data(), static_cast<uint32_t>(GetParam().input.size()));
    unpackNext(&reader);
    EXPECT_EQ(reader.returnCode, GetParam().code);
    EXPECT_EQ(reader.item.type, MsgPackItemType::NotAnItem);

    const uint8_t* const position = reader.current;
    reader.end += 64; // even with more input in view, a failed reader reads nothing more
    unpackNext(&reader);
    EXPECT_EQ(reader.returnCode, GetParam().code);
    EXPECT_EQ(reader.item.type, MsgPackItemType::NotAnItem);
    EXPECT_EQ(reader.current, position);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, UnpackNextFailure,
    ::testing::Values(FailureCase{{}, MsgPackReturnCode::EndOfInput},
                      FailureCase{{0xc1}, MsgPackReturnCode::MalformedInput},
                      FailureCase{{0xd9, 0x05, 'a', 'b'}, MsgPackReturnCode::BufferUnderflow},
                      // Declared lengths near 2^32 must not wrap the bounds test.
                      FailureCase{{0xdb, 0xff, 0xff, 0xff, 0xff, 'a'}, MsgPackReturnCode::BufferUnderflow},
                      FailureCase{{0xc6, 0xff, 0xff, 0xff, 0xff}, MsgPackReturnCode::BufferUnderflow},
                      FailureCase{{0xc9, 0xff, 0xff, 0xff, 0xff, 0x01, 0xaa},
                                  MsgPackReturnCode::BufferUnderflow},
                      FailureCase{{0xc7, 0x01}, MsgPackReturnCode::BufferUnderflow}));

TEST(UnpackNextSequence, ItemsFollowOneAnotherAndArrayElementsAreTheNextItems)
{
    const Bytes input = {0x92, 0x01, 0xcd, 0x01, 0x2c, 0xa1, 'z'};
    MsgPackReader reader;
    initReader(&reader, input.data(), static_cast<uint32_t>(input.size()));
    const std::vector<std::pair<int32_t, uint64_t>> expected = {{MsgPackItemType::Array, 2},
                                                                {MsgPackItemType::PositiveInteger, 1},
                                                                {MsgPackItemType::PositiveInteger, 300}};
    for (const auto& [type, word] : expected)
    {
        unpackNext(&reader);
        EXPECT_EQ(reader.item.type, type);
        EXPECT_EQ(reader.item.word, word);
    }
    unpackNext(&reader);
    EXPECT_EQ(reader.item.type, MsgPackItemType::Str);
    unpackNext(&reader);
    EXPECT_EQ(reader.returnCode, MsgPackReturnCode::EndOfInput);
}

namespace
{
const Bytes wholeInput = {0xcd, 0x01, 0x2c};

int32_t revealWholeInput(MsgPackReader* reader, uint32_t)
{
    reader->end = wholeInput.data() + wholeInput.size();
    return 0;
}

int32_t claimInputWithoutGivingIt(MsgPackReader*, uint32_t)
{
    return 0;
}

int32_t reportEnd(MsgPackReader*, uint32_t)
{
    return -1;
}

int32_t reportStopped(MsgPackReader*, uint32_t)
{
    return -9;
}

MsgPackReader readWithHandler(size_t visible, MsgPackUnderflowHandler handler)
{
    MsgPackReader reader;
    initReader(&reader, wholeInput.data(), static_cast<uint32_t>(visible));
    reader.underflowHandler = handler;
    unpackNext(&reader);
    return reader;
}
} // namespace

TEST(UnpackNextHandler, TheUnderflowHandlerMayFetchInputAndItsCodesAreMapped)
{
    MsgPackReader reader = readWithHandler(1, revealWholeInput);
    EXPECT_EQ(reader.returnCode, MsgPackReturnCode::Ok);
    EXPECT_EQ(reader.item.word, 300u);

    // Zero without new input must not lead to reading past the end.
    EXPECT_EQ(readWithHandler(1, claimInputWithoutGivingIt).returnCode, MsgPackReturnCode::BufferUnderflow);
    EXPECT_EQ(readWithHandler(0, claimInputWithoutGivingIt).returnCode, MsgPackReturnCode::EndOfInput);

    EXPECT_EQ(readWithHandler(0, reportEnd).returnCode, MsgPackReturnCode::EndOfInput);
    EXPECT_EQ(readWithHandler(1, reportEnd).returnCode, MsgPackReturnCode::BufferUnderflow);
    reader = readWithHandler(1, reportStopped);
    EXPECT_EQ(reader.returnCode, -9);
    EXPECT_EQ(reader.item.type, MsgPackItemType::NotAnItem);
}
