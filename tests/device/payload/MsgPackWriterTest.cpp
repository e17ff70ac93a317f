#include "device/payload/MsgPack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes written(const std::function<void(MsgPackWriter*)>& write, size_t capacity = 80000)
{
    Bytes buffer(capacity);
    MsgPackWriter writer;
    initWriter(&writer, buffer.data(), static_cast<uint32_t>(buffer.size()));
    write(&writer);
    EXPECT_EQ(writer.returnCode, MsgPackReturnCode::Ok);
    buffer.resize(static_cast<size_t>(writer.current - writer.start));
    return buffer;
}
} // namespace

struct UnsignedCase
{
    uint64_t value;
    Bytes expected;
};

class PackUnsigned : public ::testing::TestWithParam<UnsignedCase>
{
};

TEST_P(PackUnsigned, TakesTheSmallestBigEndianForm)
{
    EXPECT_EQ(written([](MsgPackWriter* w) { packUnsigned(w, GetParam().value); }), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, PackUnsigned,
    ::testing::Values(UnsignedCase{0, {0x00}}, UnsignedCase{127, {0x7f}}, UnsignedCase{128, {0xcc, 0x80}},
                      UnsignedCase{255, {0xcc, 0xff}}, UnsignedCase{256, {0xcd, 0x01, 0x00}},
                      UnsignedCase{65535, {0xcd, 0xff, 0xff}},
                      UnsignedCase{65536, {0xce, 0x00, 0x01, 0x00, 0x00}},
                      UnsignedCase{4294967295u, {0xce, 0xff, 0xff, 0xff, 0xff}},
                      UnsignedCase{4294967296u, {0xcf, 0, 0, 0, 0x01, 0, 0, 0, 0}},
                      UnsignedCase{UINT64_MAX, {0xcf, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}}));

struct StringCase
{
    uint32_t length;
    bool compatibilityMode;
    Bytes header;
};

class PackString : public ::testing::TestWithParam<StringCase>
{
};

TEST_P(PackString, WritesTheSmallestHeaderThenTheBytesAsTheyStand)
{
    const StringCase& c = GetParam();
    std::string text(c.length, 'x');
    if (!text.empty())
        text.back() = '\0'; // a zero byte is data like any other
    const Bytes out = written(
        [&](MsgPackWriter* w)
        {
            w->compatibilityMode = c.compatibilityMode;
            packString(w, reinterpret_cast<const uint8_t*>(text.data()), c.length);
        });
    Bytes expected = c.header;
    expected.insert(expected.end(), text.begin(), text.end());
    EXPECT_EQ(out, expected);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, PackString,
                         ::testing::Values(StringCase{0, false, {0xa0}}, StringCase{31, false, {0xbf}},
                                           StringCase{31, true, {0xbf}}, StringCase{32, false, {0xd9, 0x20}},
                                           StringCase{32, true, {0xda, 0x00, 0x20}},
                                           StringCase{255, false, {0xd9, 0xff}},
                                           StringCase{255, true, {0xda, 0x00, 0xff}},
                                           StringCase{256, false, {0xda, 0x01, 0x00}},
                                           StringCase{65535, false, {0xda, 0xff, 0xff}},
                                           StringCase{65536, false, {0xdb, 0x00, 0x01, 0x00, 0x00}}));

struct ArrayCase
{
    uint32_t count;
    Bytes expected;
};

class PackArraySize : public ::testing::TestWithParam<ArrayCase>
{
};

TEST_P(PackArraySize, WritesOnlyTheHeader)
{
    EXPECT_EQ(written([](MsgPackWriter* w) { packArraySize(w, GetParam().count); }), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, PackArraySize,
                         ::testing::Values(ArrayCase{0, {0x90}}, ArrayCase{15, {0x9f}},
                                           ArrayCase{16, {0xdc, 0x00, 0x10}},
                                           ArrayCase{65535, {0xdc, 0xff, 0xff}},
                                           ArrayCase{65536, {0xdd, 0x00, 0x01, 0x00, 0x00}},
                                           ArrayCase{0xffffffffu, {0xdd, 0xff, 0xff, 0xff, 0xff}}));

TEST(MsgPackWriter, FloatsAreBigEndianSinglesAndBooleansOneByte)
{
    EXPECT_EQ(written([](MsgPackWriter* w) { packFloat(w, 1.0f); }), (Bytes{0xca, 0x3f, 0x80, 0x00, 0x00}));
    EXPECT_EQ(written([](MsgPackWriter* w) { packFloat(w, -0.5f); }), (Bytes{0xca, 0xbf, 0x00, 0x00, 0x00}));
    EXPECT_EQ(written(
                  [](MsgPackWriter* w)
                  {
                      packBoolean(w, true);
                      packBoolean(w, false);
                  }),
              (Bytes{0xc3, 0xc2}));
}

TEST(MsgPackWriter, AnItemEndingExactlyAtTheEndFitsAndTheNextOverflowsStickily)
{
    Bytes buffer(4, 0xee);
    MsgPackWriter writer;
    initWriter(&writer, buffer.data(), 3);
    packUnsigned(&writer, 300);
    EXPECT_EQ(writer.returnCode, MsgPackReturnCode::Ok);
    packBoolean(&writer, true);
    EXPECT_EQ(writer.returnCode, MsgPackReturnCode::BufferOverflow);

    // The return code stays, and nothing more is written even where it would fit.
    writer.end = buffer.data() + buffer.size();
    packUnsigned(&writer, 1);
    EXPECT_EQ(writer.returnCode, MsgPackReturnCode::BufferOverflow);
    EXPECT_EQ(writer.current - writer.start, 3);
    EXPECT_EQ(buffer, (Bytes{0xcd, 0x01, 0x2c, 0xee}));
}

TEST(MsgPackWriter, AnItemThatDoesNotFitWritesNoPartOfItself)
{
    const std::string text = "abcdef";
    Bytes buffer(6, 0xee);
    MsgPackWriter writer;
    initWriter(&writer, buffer.data(), static_cast<uint32_t>(buffer.size()));
    packString(&writer, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
    EXPECT_EQ(writer.returnCode, MsgPackReturnCode::BufferOverflow);
    EXPECT_EQ(writer.current, writer.start);
    EXPECT_EQ(buffer, Bytes(6, 0xee));
}

TEST(MsgPackWriter, AHugeStringLengthOverflowsWithoutTouchingTheSource)
{
    Bytes buffer(16);
    MsgPackWriter writer;
    initWriter(&writer, buffer.data(), static_cast<uint32_t>(buffer.size()));
    packString(&writer, nullptr, 0xffffffffu);
    EXPECT_EQ(writer.returnCode, MsgPackReturnCode::BufferOverflow);
    EXPECT_EQ(writer.current, writer.start);
}

TEST(MsgPackWriter, ANullBufferHasNoRoom)
{
    MsgPackWriter writer;
    initWriter(&writer, nullptr, 100);
    packBoolean(&writer, true);
    EXPECT_EQ(writer.returnCode, MsgPackReturnCode::BufferOverflow);
}

namespace
{
Bytes spareBuffer(8, 0);

int32_t moveToSpareBuffer(MsgPackWriter* writer, uint32_t)
{
    writer->start = writer->current = spareBuffer.data();
    writer->end = spareBuffer.data() + spareBuffer.size();
    return 0;
}

int32_t claimRoomWithoutMakingIt(MsgPackWriter*, uint32_t)
{
    return 0;
}

int32_t refuse(MsgPackWriter*, uint32_t)
{
    return -6;
}
} // namespace

TEST(MsgPackWriter, TheOverflowHandlerDecidesButTheRoomIsCheckedAgain)
{
    Bytes small(1);
    MsgPackWriter writer;

    initWriter(&writer, small.data(), 1);
    writer.overflowHandler = moveToSpareBuffer;
    packUnsigned(&writer, 300);
    EXPECT_EQ(writer.returnCode, MsgPackReturnCode::Ok);
    EXPECT_EQ(Bytes(spareBuffer.begin(), spareBuffer.begin() + 3), (Bytes{0xcd, 0x01, 0x2c}));

    initWriter(&writer, small.data(), 1);
    writer.overflowHandler = claimRoomWithoutMakingIt;
    packUnsigned(&writer, 300);
    EXPECT_EQ(writer.returnCode, MsgPackReturnCode::BufferOverflow);
    EXPECT_EQ(writer.current, writer.start);

    initWriter(&writer, small.data(), 1);
    writer.overflowHandler = refuse;
    packUnsigned(&writer, 300);
    EXPECT_EQ(writer.returnCode, -6);
}
