#include "BinaryData.h"

#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
struct PictureCase
{
    const char* name;
    const char* fileName;
    const char* data;
    int size;
    int width;
    int height;
    bool interlaced;
};

const PictureCase pictures[] = {
    {"pexilStep1_png", "pexilStep1.png", BinaryData::pexilStep1_png, BinaryData::pexilStep1_pngSize, 342, 552,
     false},
    {"pexilStep2_png", "pexilStep2.png", BinaryData::pexilStep2_png, BinaryData::pexilStep2_pngSize, 290, 552,
     false},
    {"pexilSpeaker_png", "pexilSpeaker.png", BinaryData::pexilSpeaker_png, BinaryData::pexilSpeaker_pngSize,
     238, 278, false},
    {"badgeUpd_png", "badgeUpd.png", BinaryData::badgeUpd_png, BinaryData::badgeUpd_pngSize, 48, 48, false},
    {"badgeOk_png", "badgeOk.png", BinaryData::badgeOk_png, BinaryData::badgeOk_pngSize, 48, 48, false},
    {"badgeErr_png", "badgeErr.png", BinaryData::badgeErr_png, BinaryData::badgeErr_pngSize, 48, 48, false},
    {"pythonInstall_png", "pythonInstall.png", BinaryData::pythonInstall_png,
     BinaryData::pythonInstall_pngSize, 238, 278, false},
    {"appIconSmall_png", "appIconSmall.png", BinaryData::appIconSmall_png, BinaryData::appIconSmall_pngSize,
     431, 430, true},
    {"appIconLarge_png", "appIconLarge.png", BinaryData::appIconLarge_png, BinaryData::appIconLarge_pngSize,
     1024, 1024, false},
};

juce::Image decode(const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom(data, static_cast<size_t>(size));
}

TEST(EmbeddedPictures, everyPictureDecodesToItsPixelSize)
{
    for (const auto& picture : pictures)
    {
        const auto image = decode(picture.data, picture.size);
        ASSERT_TRUE(image.isValid()) << picture.name;
        EXPECT_EQ(image.getWidth(), picture.width) << picture.name;
        EXPECT_EQ(image.getHeight(), picture.height) << picture.name;
    }
}

// IHDR follows the 8-byte signature and the chunk's length and type: bit depth at 24, colour type at 25,
// interlace method at 28.
TEST(EmbeddedPictures, everyPictureIsEightBitRgbaAndOnlyTheSmallIconIsInterlaced)
{
    for (const auto& picture : pictures)
    {
        ASSERT_GT(picture.size, 29) << picture.name;
        const auto* bytes = reinterpret_cast<const unsigned char*>(picture.data);
        EXPECT_EQ(std::memcmp(bytes + 12, "IHDR", 4), 0) << picture.name;
        EXPECT_EQ(bytes[24], 8) << picture.name;
        EXPECT_EQ(bytes[25], 6) << picture.name;
        EXPECT_EQ(bytes[28], picture.interlaced ? 1 : 0) << picture.name;
    }
}

TEST(EmbeddedPictures, badgesShowTheirColourOnAWhiteDiscWithTransparentCorners)
{
    const struct
    {
        const char* data;
        int size;
        juce::uint32 symbol;
    } badges[] = {
        {BinaryData::badgeUpd_png, BinaryData::badgeUpd_pngSize, 0xff101010},
        {BinaryData::badgeOk_png, BinaryData::badgeOk_pngSize, 0xff00b259},
        {BinaryData::badgeErr_png, BinaryData::badgeErr_pngSize, 0xffe02020},
    };
    for (const auto& badge : badges)
    {
        const auto image = decode(badge.data, badge.size);
        int symbolPixels = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                symbolPixels += image.getPixelAt(x, y).getARGB() == badge.symbol ? 1 : 0;
        EXPECT_GT(symbolPixels, 60) << std::hex << badge.symbol;
        EXPECT_EQ(image.getPixelAt(6, 24).getARGB(), 0xffffffffu) << "disc, left of the symbol";
        EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0) << "outside the disc";
        EXPECT_EQ(image.getPixelAt(47, 47).getAlpha(), 0) << "outside the disc";
    }
}

TEST(EmbeddedPictures, theAmplifierFrontIsOpaqueInsideAndTransparentInItsCorners)
{
    const auto image = decode(BinaryData::pexilSpeaker_png, BinaryData::pexilSpeaker_pngSize);
    EXPECT_EQ(image.getPixelAt(119, 139).getAlpha(), 255);
    EXPECT_EQ(image.getPixelAt(2, 139).getAlpha(), 255);
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(237, 277).getAlpha(), 0);
}

TEST(EmbeddedFaces, eachFaceLoadsAsRobotoInItsStyle)
{
    const struct
    {
        const char* data;
        int size;
        const char* style;
    } faces[] = {
        {BinaryData::RobotoRegular_ttf, BinaryData::RobotoRegular_ttfSize, "Regular"},
        {BinaryData::RobotoMedium_ttf, BinaryData::RobotoMedium_ttfSize, "Medium"},
        {BinaryData::RobotoBold_ttf, BinaryData::RobotoBold_ttfSize, "Bold"},
    };
    for (const auto& face : faces)
    {
        auto typeface = juce::Typeface::createSystemTypefaceFor(face.data, static_cast<size_t>(face.size));
        ASSERT_NE(typeface, nullptr);
        EXPECT_EQ(typeface->getName(), "Roboto");
        EXPECT_EQ(typeface->getStyle(), face.style);
    }
}

TEST(EmbeddedResources, theNameListsHoldEveryResourceUnderItsNames)
{
    const std::pair<std::string, std::string> others[] = {
        {"RobotoRegular_ttf", "Roboto-Regular.ttf"},
        {"RobotoMedium_ttf", "Roboto-Medium.ttf"},
        {"RobotoBold_ttf", "Roboto-Bold.ttf"},
        {"Checksumed_vorra_10_speaker_bin", "Checksumed_vorra_10_speaker.bin"},
        {"Checksumed_vorra_10_speaker_GD32_bin", "Checksumed_vorra_10_speaker_GD32.bin"},
    };
    EXPECT_EQ(BinaryData::namedResourceListSize, 14) << "nine pictures, three faces, two images";
    auto expectListed = [](const std::string& name, const std::string& fileName)
    {
        bool found = false;
        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
            if (name == BinaryData::namedResourceList[i])
            {
                found = true;
                EXPECT_EQ(fileName, BinaryData::originalFilenames[i]) << name;
            }
        EXPECT_TRUE(found) << name;
    };
    for (const auto& picture : pictures)
        expectListed(picture.name, picture.fileName);
    for (const auto& [name, fileName] : others)
        expectListed(name, fileName);
}
} // namespace
