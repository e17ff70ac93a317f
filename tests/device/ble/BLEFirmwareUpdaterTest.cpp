#include "BLEDownloadFixture.h"
#include "support/CaseName.h"

#include <functional>
#include <string>

using bletest::BLEDownloadTest;
using kxsim::FakeProduction;

struct VersionCase : kxtest::NamedCase
{
    int setFileResult;
    std::u16string version;
    std::string expected;
};

class FirmwareVersion : public BLEDownloadTest, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(FirmwareVersion, isTheNarrowedTextAtByte448OrTheRefusalCode)
{
    FakeProduction::Script script;
    script.setFileResult = GetParam().setFileResult;
    script.version = GetParam().version;
    start(script);
    EXPECT_EQ(updater->getBLEFirmwareVersion("/fw/ble_firmware.fw"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    BLE, FirmwareVersion,
    ::testing::Values(VersionCase{"plain", 0, u"2.0.13", "2.0.13"},
                      VersionCase{"positiveResult", 3, u"2.0.13", "2.0.13"}, VersionCase{"empty", 0, u"", ""},
                      VersionCase{"lowByteKept", 0, u"v\u0131", "v1"},
                      // 66 units reach the block's end; nothing past it is read.
                      VersionCase{"cutAtBlockEnd", 0, std::u16string(100, u'7'), std::string(66, '7')},
                      VersionCase{"refused", -1, u"2.0.13", "-65535"},
                      VersionCase{"refusedOtherCode", -2000, u"", "-65535"}),
    kxtest::CaseName{});

TEST_F(BLEDownloadTest, theFirmwarePathReachesTheLibraryAsUtf16)
{
    start({});
    updater->getBLEFirmwareVersion("/fw/gr\xC3\xBC\xC3\x9F \xE2\x82\xAC.fw");
    EXPECT_EQ(fake->lastFirmwarePath(), u"/fw/gr\u00FC\u00DF \u20AC.fw");
}

TEST(BLEFirmwarePath, isBleFirmwareFwInTheWorkingDirectory)
{
    const auto expected = juce::File::getCurrentWorkingDirectory().getChildFile("ble_firmware.fw");
    EXPECT_EQ(getBLEFirmwarePath(), expected.getFullPathName().toStdString());
}

TEST_F(BLEDownloadTest, theVendorObjectIsInitialisedBeforeTheTemporaryFolderIsCleaned)
{
    const auto inner = temp.dir.getChildFile("lib").getChildFile("lib");
    ASSERT_TRUE(inner.createDirectory());

    bool innerPresentAtInitialize = false;
    setProductionFactory(
        [&]
        {
            auto production = std::make_unique<FakeProduction>(FakeProduction::Script{}, clock.get());
            production->onCall = [&](const std::string& call)
            {
                if (call == "Initialize 1")
                    innerPresentAtInitialize = inner.exists();
            };
            return std::unique_ptr<CProduction>(std::move(production));
        });
    BLEFirmwareUpdater updaterWithHook(createBLEFirmwareUpdaterImpl());

    EXPECT_TRUE(innerPresentAtInitialize);
    EXPECT_FALSE(inner.exists());
}

// The product build on this platform: no factory installed, so no vendor object.
class WithoutVendorObject : public ::testing::Test
{
protected:
    bletest::ScopedTempDir temp;
};

TEST_F(WithoutVendorObject, theQueryGivesEmptyAndTheDownloadMinusOne)
{
    auto implOwned = createBLEFirmwareUpdaterImpl();
    auto* impl = implOwned.get();
    ASSERT_EQ(impl->production, nullptr);
    BLEFirmwareUpdater updater(std::move(implOwned));

    EXPECT_EQ(updater.getBLEFirmwareVersion(getBLEFirmwarePath()), "");
    EXPECT_EQ(updater.downloadBLEFirmware(), bleResultNoProduction);
    EXPECT_EQ(impl->downloadBLEFirmware(), bleResultNoProduction);
}

TEST_F(WithoutVendorObject, everySingleStepGivesMinusOne)
{
    BLEFirmwareUpdater::Impl impl;
    std::u16string version = u"untouched";
    const std::vector<std::pair<const char*, std::function<int()>>> steps{
        {"initialize", [&] { return impl.initialize(); }},
        {"download", [&] { return impl.download(); }},
        {"setConfiguration", [&] { return impl.setConfiguration(u"RESTART", u"1"); }},
        {"refreshDevice", [&] { return impl.refreshDevice(); }},
        {"setFirmwareFile", [&] { return impl.setFirmwareFile(u"x.fw", version); }},
    };
    for (const auto& [name, step] : steps)
        EXPECT_EQ(step(), -1) << name;
    EXPECT_EQ(version, u"untouched");
}

TEST_F(WithoutVendorObject, anUpdaterWithoutImplRefusesQueryAndDownload)
{
    BLEFirmwareUpdater updater(nullptr);
    EXPECT_EQ(updater.getBLEFirmwareVersion("x"), "");
    EXPECT_EQ(updater.downloadBLEFirmware(), bleResultNoProduction);
}

TEST_F(BLEDownloadTest, releasingTheVendorObjectLeavesAnImplWithoutOne)
{
    start({});
    impl->releaseProduction();
    EXPECT_EQ(impl->production, nullptr);
    EXPECT_EQ(updater->getBLEFirmwareVersion("x"), "");
}
