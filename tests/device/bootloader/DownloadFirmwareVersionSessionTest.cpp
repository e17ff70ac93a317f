#include "device/bootloader/DownloadFirmwareVersionSession.h"

#include "sim/BootloaderMessages.h"
#include "sim/ScriptedDevice.h"

#include <gtest/gtest.h>

using kxtest::Bytes;

namespace
{
Bytes recordBytes(const FirmwareInfo& info)
{
    Bytes bytes(FirmwareInfo::size);
    info.toBytes(bytes.data());
    return bytes;
}
} // namespace

TEST(DownloadFirmwareVersionSession, ReadsTheAmplifiersRecordOnTheDefaultSlot)
{
    FirmwareInfo amplifier;
    amplifier.version[1] = 12;
    amplifier.deviceKind = 22;
    kxtest::ScriptedDevice device;
    device.on("GetFwInfo", {kxtest::retFwInfo(amplifier)});

    bootloader::DownloadFirmwareVersionSession session;
    ASSERT_TRUE(session.run(&device));
    EXPECT_EQ(recordBytes(session.info), recordBytes(amplifier));
    EXPECT_EQ(device.sentMessages(), std::vector<Bytes>{kxtest::rawMessage("GetFwInfo")});
}

TEST(DownloadFirmwareVersionSession, AFailedReadLeavesAZeroRecordAndNoErrorCode)
{
    kxtest::ScriptedDevice device;
    device.failSend(1);
    bootloader::DownloadFirmwareVersionSession session;
    EXPECT_FALSE(session.run(&device));
    EXPECT_EQ(session.error, 0);
    EXPECT_EQ(recordBytes(session.info), Bytes(FirmwareInfo::size, 0));
}

TEST(DownloadFirmwareVersionSession, WithoutADeviceGivesCode8)
{
    bootloader::DownloadFirmwareVersionSession session;
    EXPECT_FALSE(session.run(nullptr));
    EXPECT_EQ(session.error, 8);
}
