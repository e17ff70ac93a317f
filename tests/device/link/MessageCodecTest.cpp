#include "device/link/MessageCodec.h"
#include "device/link/SysExFrame.h"

#include <gtest/gtest.h>

#include <stdexcept>

using kx::ByteVector;

namespace
{
const ByteVector examplePayload{0x81, 0x02};
const ByteVector exampleFrame{0xF0, 0x01, 0x05, 0x02, 0x01, 0x11, 0x01, 0x01, 0x02, 0xF7};
} // namespace

TEST(TrelSeriesStackCodec, EncodesTheBytesOfTheFrameBuilder)
{
    kx::TrelSeriesStackCodec codec(5, 0x01, 0x11);
    EXPECT_EQ(codec.encode(examplePayload), exampleFrame);

    for (uint8_t length : {0, 1, 6, 7, 8, 100})
    {
        ByteVector payload(length);
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<uint8_t>(i * 37 + 0x80);
        ByteVector built(1024);
        built.resize(
            static_cast<size_t>(buildSysExFrame(9, 0x02, 0x23, payload.data(), length, built.data())));
        kx::TrelSeriesStackCodec stack(9, 0x02, 0x23);
        EXPECT_EQ(stack.encode(payload), built) << "length " << int(length);
        EXPECT_EQ(stack.encodedSize(length), built.size());
    }
}

TEST(TrelSeriesStackCodec, DecodesAFrameOfAnyOperation)
{
    kx::TrelSeriesStackCodec otherOperation(0, 0x03, 0x12);
    EXPECT_EQ(otherOperation.decode(exampleFrame), examplePayload);

    ByteVector changedCommand = exampleFrame;
    changedCommand[4] = 0x7E;
    EXPECT_EQ(otherOperation.decode(changedCommand), examplePayload);
}

TEST(TrelSeriesStackCodec, EmptyPayloadIsASevenByteFrameWithChecksumZero)
{
    kx::TrelSeriesStackCodec codec(0, 0x02, 0x12);
    const ByteVector frame = codec.encode({});
    EXPECT_EQ(frame, (ByteVector{0xF0, 0x01, 0x00, 0x00, 0x02, 0x12, 0xF7}));
    EXPECT_TRUE(codec.decode(frame).empty());
}

TEST(TrelSeriesStackCodec, AlteredPayloadByteThrowsChecksumMismatched)
{
    ByteVector altered = exampleFrame;
    altered[8] = 0x03;
    kx::TrelSeriesStackCodec codec(5, 0x01, 0x11);
    try
    {
        codec.decode(altered);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "checksum mismatched");
    }
}

TEST(TrelSeriesStackCodec, InputShorterThanAFrameThrowsInsteadOfReadingOutside)
{
    kx::TrelSeriesStackCodec codec(5, 0x01, 0x11);
    EXPECT_THROW(codec.decode({0xF0, 0x01, 0xF7}), std::runtime_error);
    EXPECT_THROW(codec.decode({}), std::runtime_error);
}

TEST(TrelSeriesStackCodec, ChecksumFailuresCarryTheirType)
{
    ByteVector altered = exampleFrame;
    altered[8] = 0x03;
    kx::TrelSeriesStackCodec codec(5, 0x01, 0x11);
    EXPECT_THROW(codec.decode(altered), kx::ChecksumMismatched);
    EXPECT_THROW(codec.decode({0xF0, 0x01, 0xF7}), kx::ChecksumMismatched);
}

TEST(TrelSeriesStackCodec, UnsupportedStackOperationThrowsLogicError)
{
    kx::TrelSeriesStackCodec codec(0, 0, 0);
    try
    {
        codec.unsupportedStackOperation();
        FAIL() << "no exception";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "TREL series should not call this function");
    }
}

TEST(SevenBitsCodec, SizesFollowTheGroupsOfSeven)
{
    kx::SevenBitsCodec codec;
    const std::pair<uint32_t, uint32_t> encoded[] = {{0, 0}, {7, 8}, {8, 10}, {14, 16}};
    for (auto [in, out] : encoded)
        EXPECT_EQ(codec.encodedSize(in), out) << in;
    const std::pair<uint32_t, uint32_t> decoded[] = {{0, 0}, {8, 7}, {10, 8}, {1, 0}, {9, 7}};
    for (auto [in, out] : decoded)
        EXPECT_EQ(codec.decodedSize(in), out) << in;
    EXPECT_EQ(codec.makeEncodedBuffer(8), ByteVector(10, 0));
    EXPECT_EQ(codec.makeDecodedBuffer(10), ByteVector(8, 0));
}

TEST(SysExCommandCodec, ChecksumIsTheMaskedXorOfThePackedBytes)
{
    EXPECT_EQ(computeSysExChecksum({}), 0);
    EXPECT_EQ(computeSysExChecksum({0x7F, 0x7F}), 0);
    EXPECT_EQ(computeSysExChecksum({0x01, 0x01, 0x02}), 0x02);
    EXPECT_EQ(computeSysExChecksum({0xFF}), 0x7F);
}
