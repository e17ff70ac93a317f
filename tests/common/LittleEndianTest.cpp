#include "common/LittleEndian.h"

#include <gtest/gtest.h>

#include <vector>

TEST(LittleEndian, TheLowestByteComesFirstWhateverTheHost)
{
    uint8_t bytes[4] = {};
    kx::putLittleEndian32(bytes, 0x12345678u);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(kx::getLittleEndian32(bytes), 0x12345678u);

    kx::putLittleEndian16(bytes, 0xBEEF);
    EXPECT_EQ(bytes[0], 0xEF);
    EXPECT_EQ(bytes[1], 0xBE);
    EXPECT_EQ(kx::getLittleEndian16(bytes), 0xBEEF);

    const uint8_t high[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(kx::getLittleEndian32(high), 0xFFFFFFFFu); // no sign spreads from the top byte

    const uint8_t eight[8] = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x81};
    EXPECT_EQ(kx::getLittleEndian64(eight), 0x8102030405060708ull);
}

TEST(LittleEndian, AFloatTravelsAsItsBitPattern)
{
    std::vector<uint8_t> out{0xAA};
    kx::appendLittleEndianFloat(out, 1.0f);
    kx::appendLittleEndian32(out, 0x01020304u);
    EXPECT_EQ(out, (std::vector<uint8_t>{0xAA, 0x00, 0x00, 0x80, 0x3F, 0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(kx::getLittleEndianFloat(out.data() + 1), 1.0f);
    EXPECT_EQ(kx::floatFromBits(0xC0490FDBu), -3.14159274f);
}
