#include "device/link/SysExFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes pack(const Bytes& in)
{
    Bytes out(in.size() + in.size() / 7 + 1);
    out.resize(static_cast<size_t>(pack7Bit(out.data(), in.data(), static_cast<int32_t>(in.size()))));
    return out;
}

Bytes unpack(const Bytes& in)
{
    Bytes out(in.size());
    out.resize(static_cast<size_t>(unpack7Bit(in.data(), out.data(), static_cast<uint32_t>(in.size()))));
    return out;
}

Bytes frame(uint8_t slot, uint8_t cmd, uint8_t sub, const Bytes& payload)
{
    Bytes out(1024);
    out.resize(static_cast<size_t>(buildSysExFrame(slot, cmd, sub, payload.empty() ? nullptr : payload.data(),
                                                   static_cast<int32_t>(payload.size()), out.data())));
    return out;
}

bool valid(const Bytes& f)
{
    return isValidSysExFrame(f.data(), static_cast<uint32_t>(f.size()));
}
} // namespace

struct SizeCase
{
    int input;
    int packed;
};

class PackedSize : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(PackedSize, PackingAddsOneFlagsByteForEachGroupOfSeven)
{
    const Bytes in(static_cast<size_t>(GetParam().input), 0x55);
    EXPECT_EQ(pack(in).size(), static_cast<size_t>(GetParam().packed));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PackedSize,
                         ::testing::Values(SizeCase{0, 0}, SizeCase{1, 2}, SizeCase{7, 8}, SizeCase{8, 10},
                                           SizeCase{14, 16}, SizeCase{15, 18}, SizeCase{889, 1016}),
                         [](const auto& info) { return "input" + std::to_string(info.param.input); });

TEST(SevenBitPacking, HighBitsTravelInTheFlagsByte)
{
    EXPECT_EQ(pack({0x81, 0x02}), (Bytes{0x01, 0x01, 0x02}));
    EXPECT_EQ(pack({0x80, 0x00, 0xFF, 0, 0, 0, 0x80, 0x81}),
              (Bytes{0x45, 0, 0, 0x7F, 0, 0, 0, 0, 0x01, 0x01}));
}

TEST(SevenBitPacking, EveryByteValueRoundTrips)
{
    Bytes all(256);
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<uint8_t>(i);
    for (size_t len = 0; len <= all.size(); ++len)
    {
        const Bytes in(all.begin(), all.begin() + static_cast<long>(len));
        ASSERT_EQ(unpack(pack(in)), in) << "length " << len;
    }
}

TEST(SevenBitUnpacking, ALoneFlagsByteYieldsNothingAndNineBytesYieldSeven)
{
    EXPECT_TRUE(unpack({0x7F}).empty());
    EXPECT_EQ(unpack(Bytes(9, 0)).size(), 7u);
    EXPECT_EQ(unpack(Bytes(17, 0)).size(), 14u);
}

TEST(SevenBitUnpacking, APackedByteWithBitSevenKeepsIt)
{
    EXPECT_EQ(unpack({0x00, 0x85}), (Bytes{0x85}));

    // The same inside a long stream, where whole groups are unpacked a word at a time.
    Bytes packed(24, 0x01);
    packed[0] = 0xFF; // flags bit 7 means nothing
    packed[9] = 0x90;
    const Bytes out = unpack(packed);
    ASSERT_EQ(out.size(), 21u);
    EXPECT_EQ(out[0], 0x81);
    EXPECT_EQ(out[6], 0x81);
    EXPECT_EQ(out[7], 0x90);
    EXPECT_EQ(out[8], 0x01);
}

TEST(SysExFrame, ExampleFrameMatchesTheWireBytes)
{
    EXPECT_EQ(frame(5, 0x01, 0x11, {0x81, 0x02}),
              (Bytes{0xF0, 0x01, 0x05, 0x02, 0x01, 0x11, 0x01, 0x01, 0x02, 0xF7}));
    EXPECT_EQ(frame(0, 0x02, 0x12, {}), (Bytes{0xF0, 0x01, 0x00, 0x00, 0x02, 0x12, 0xF7}));
}

TEST(SysExFrame, EmptyPayloadGivesSevenBytesWithChecksumZero)
{
    const uint8_t payload = 0x42;
    Bytes out(16);
    EXPECT_EQ(buildSysExFrame(3, 1, 2, &payload, 0, out.data()), 7);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(buildSysExFrame(3, 1, 2, nullptr, 5, out.data()), 7);
    EXPECT_TRUE(isValidSysExFrame(out.data(), 7));
    EXPECT_FALSE(isValidSysExFrame(out.data(), 6));
}

TEST(SysExFrame, NullOutputWritesNothing)
{
    const uint8_t payload[2] = {1, 2};
    EXPECT_EQ(buildSysExFrame(0, 1, 1, payload, 2, nullptr), 0);
}

TEST(SysExFrame, LargestPayloadFillsTheFrameBuffer)
{
    const Bytes payload(889, 0xAB);
    const Bytes f = frame(1, 1, 1, payload);
    EXPECT_EQ(f.size(), 1023u);
    EXPECT_LE(f.size(), static_cast<size_t>(sysExFrameBufferSize()));
    EXPECT_TRUE(valid(f));
    Bytes out(1024);
    EXPECT_EQ(unpackSysExPayload(f.data(), static_cast<int32_t>(f.size()), out.data()), 889);
    out.resize(889);
    EXPECT_EQ(out, payload);
}

TEST(SysExFrameValidity, ChangedPackedByteOrMissingEndInvalidatesTheFrame)
{
    const Bytes good = frame(5, 0x01, 0x11, {0x81, 0x02, 0x33});
    ASSERT_TRUE(valid(good));

    Bytes changedPayload = good;
    changedPayload[7] ^= 0x01;
    EXPECT_FALSE(valid(changedPayload));

    Bytes noEnd = good;
    noEnd.back() = 0x00;
    EXPECT_FALSE(valid(noEnd));

    Bytes noStart = good;
    noStart[0] = 0x00;
    EXPECT_FALSE(valid(noStart));
}

TEST(SysExFrameValidity, HeaderBytesOtherThanTheChecksumAreNotChecked)
{
    const Bytes good = frame(5, 0x01, 0x11, {0x81, 0x02, 0x33});
    for (size_t index : {1u, 2u, 4u, 5u})
    {
        Bytes changed = good;
        changed[index] ^= 0x15;
        EXPECT_TRUE(valid(changed)) << "byte " << index;
    }
    EXPECT_EQ(getSysExSlot(good.data()), 5);
    EXPECT_EQ(getSysExCommand(good.data()), 0x01);
    EXPECT_EQ(getSysExSubCommand(good.data()), 0x11);
    EXPECT_EQ(sysExHeaderSize(), 6);
}
