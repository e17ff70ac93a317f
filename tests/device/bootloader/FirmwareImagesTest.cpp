#include "device/bootloader/FirmwareImages.h"
#include "common/LittleEndian.h"
#include "device/bootloader/FirmwareImageCheck.h"
#include "device/bootloader/FirmwareInfo.h"
#include "device/bootloader/FirmwareUpdateSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
struct ImageCase
{
    const char* name;
    FirmwareImage (*image)();
    int32_t size;
    uint32_t imageWords;
    uint32_t deviceKind;
    int32_t uncountedBytes;
};

const ImageCase imageCases[] = {
    {"image A", firmwareImageA, 743249, 185812, 20, 1},
    {"image B", firmwareImageB, 743266, 185816, 22, 2},
};

const uint32_t regionWords[] = {4096, 4096, 16384, 32768, 32768, 32768, 32768, 32768};
} // namespace

TEST(EmbeddedFirmwareImages, CarryTheirRecordAtByte0x400)
{
    for (const auto& c : imageCases)
    {
        SCOPED_TRACE(c.name);
        const FirmwareImage image = c.image();
        ASSERT_EQ(image.size, c.size);
        const FirmwareInfo info = FirmwareInfo::fromBytes(image.data + 0x400);
        EXPECT_EQ(std::memcmp(info.tag, "TEMO\0\0\0\0", 8), 0);
        EXPECT_EQ(std::vector<uint8_t>(info.version, info.version + 4), (std::vector<uint8_t>{1, 11, 2, 75}));
        EXPECT_EQ(info.imageWords, c.imageWords);
        EXPECT_EQ(info.deviceKind, c.deviceKind);
        EXPECT_EQ(std::vector<uint8_t>(info.bluetoothVersion, info.bluetoothVersion + 4),
                  std::vector<uint8_t>(4, 0));
        for (size_t k = 0; k < FirmwareInfo::regionCount; ++k)
            EXPECT_EQ(info.regions[k].regionWords, regionWords[k]) << "region " << k;
    }
}

TEST(EmbeddedFirmwareImages, TotalSumCoversTheCountedWordsWithoutTheRecord)
{
    for (const auto& c : imageCases)
    {
        SCOPED_TRACE(c.name);
        const FirmwareImage image = c.image();
        uint32_t sum = 0;
        for (uint32_t w = 0; w < c.imageWords; ++w)
        {
            if (w * 4 >= 1024 && w * 4 < 1116)
                continue;
            uint32_t word = 0;
            std::memcpy(&word, image.data + 4 * w, 4); // the build host is little-endian
            sum += word;
        }
        EXPECT_EQ(FirmwareInfo::fromBytes(image.data + 0x400).totalSum, sum);
    }
}

TEST(EmbeddedFirmwareImages, EndWithUncountedNonZeroBytes)
{
    for (const auto& c : imageCases)
    {
        SCOPED_TRACE(c.name);
        const FirmwareImage image = c.image();
        EXPECT_EQ(image.size - static_cast<int32_t>(c.imageWords * 4), c.uncountedBytes);
        for (int32_t i = static_cast<int32_t>(c.imageWords * 4); i < image.size; ++i)
            EXPECT_NE(image.data[i], 0) << "byte " << i;
    }
}

TEST(EmbeddedFirmwareImages, TheOfferedVersionIsImageAs)
{
    uint8_t version[4] = {};
    ASSERT_TRUE(getBundledFirmwareVersion(version));
    EXPECT_EQ(std::vector<uint8_t>(version, version + 4), (std::vector<uint8_t>{0x01, 0x0B, 0x02, 0x4B}));
    EXPECT_EQ(std::memcmp(version, firmwareImageA().data + 0x408, 4), 0);
}

TEST(EmbeddedFirmwareImages, RegionSumsMatchTheirOwnRecord)
{
    for (const auto& c : imageCases)
    {
        SCOPED_TRACE(c.name);
        const FirmwareImage image = c.image();
        FirmwareUpdateSession session;
        session.checkImageRegions(image.data, image.size, FirmwareInfo::fromBytes(image.data + 0x400));
        // Region 0's flag compares the sum of every word, the uncounted tail included, with totalSum.
        for (size_t k = 1; k < FirmwareInfo::regionCount; ++k)
            EXPECT_EQ(session.regionChecks[k].mismatch, 0u) << "region " << k;
        EXPECT_EQ(session.regionChecks[7].lastByte, 753663u);
    }
}

// The build embeds an image only when this check passes: the stand-ins pass it, for their own kind only.
TEST(FirmwareImageCheck, AcceptsEachEmbeddedImageForItsOwnKindOnly)
{
    for (const auto& c : imageCases)
    {
        SCOPED_TRACE(c.name);
        const FirmwareImage image = c.image();
        const auto size = static_cast<size_t>(image.size);
        EXPECT_EQ(firmwareImageProblem(image.data, size, c.deviceKind), "");
        EXPECT_THAT(firmwareImageProblem(image.data, size, c.deviceKind == 20 ? 22 : 20),
                    ::testing::HasSubstr("hardware kind " + std::to_string(c.deviceKind)));
    }
}

TEST(FirmwareImageCheck, SaysWhatIsWrongWithAnImage)
{
    using Image = std::vector<uint8_t>;
    const auto recordAt = [](Image& image, size_t field) { return image.data() + 0x400 + field; };
    const struct
    {
        const char* fault;
        std::function<void(Image&)> damage;
        const char* problem;
    } cases[] = {
        {"too short for the record", [](Image& image) { image.resize(0x45B); }, "too few"},
        {"longer than the flash", [](Image& image) { image.resize(753665, 1); }, "do not fit"},
        {"another tag", [&](Image& image) { *recordAt(image, 0) = 'X'; }, "tag"},
        {"more counted words than bytes",
         [&](Image& image) { kx::putLittleEndian32(recordAt(image, 12), 185813); }, "counts 185813 words"},
        {"another region size", [&](Image& image) { kx::putLittleEndian32(recordAt(image, 20 + 8 * 3), 1); },
         "region 3 has 1 words instead of 32768 words"},
        {"a changed byte in region 2", [](Image& image) { image[70000] ^= 0x10; }, "region 2's sum"},
        {"a changed uncounted last byte", [](Image& image) { image.back() ^= 0x10; }, "region 7's sum"},
        {"another total", [&](Image& image) { *recordAt(image, 16) ^= 1; }, "total sum"},
    };
    const FirmwareImage original = firmwareImageA();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fault);
        Image image(original.data, original.data + original.size);
        c.damage(image);
        EXPECT_THAT(firmwareImageProblem(image.data(), image.size(), 20), ::testing::HasSubstr(c.problem));
    }
    EXPECT_NE(firmwareImageProblem(nullptr, 0, 20), "");
}
