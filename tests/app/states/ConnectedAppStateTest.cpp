#include "app/states/ConnectedAppState.h"
#include "app/states/ConnectingAppState.h"
#include "app/states/InitialAppStates.h"
#include "app/states/UpdateResultAppState.h"
#include "app/views/UiConstants.h"
#include "device/ble/VendorSeams.h"
#include "device/bootloader/FirmwareImages.h"
#include "device/link/MessageCodec.h"
#include "device/sessions/SessionFailures.h"
#include "sim/BootloaderMessages.h"
#include "sim/FakeProduction.h"
#include "support/CaseName.h"
#include "tests/app/AppFixture.h"
#include "tests/device/ble/BLEDownloadFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace
{
using Bytes = std::vector<uint8_t>;

struct CheckCase : kxtest::NamedCase
{
    std::string deviceName;
    std::string serial;
    std::array<uint8_t, 4> firmware;
    std::string deviceBluetooth;                 // up to 4 characters
    std::optional<std::u16string> fileBluetooth; // none: no vendor object, so no file version
    // The outcome: a result state, or the information screen's rows.
    int resultKind; // -1: the information screen
    int resultCode;
    std::string firmwareLine; // information screen only
    std::string bluetoothLine;
    bool printsIdentity;
    bool readsFirmwareInfo;
    bool firmwareCarried = true; // false: a build without the maker's images (stand-ins off)
    bool fileRefused = false;    // the vendor library refuses the Bluetooth file
};

FirmwareInfo amplifierInfo(const std::array<uint8_t, 4>& version, const std::string& bluetooth)
{
    FirmwareInfo info;
    std::copy(version.begin(), version.end(), info.version);
    info.deviceKind = 22;
    for (size_t i = 0; i < bluetooth.size() && i < 4; ++i)
        info.bluetoothVersion[i] = static_cast<uint8_t>(bluetooth[i]);
    return info;
}

class ConnectedAppStateTest : public kxtest::AppTest
{
protected:
    void TearDown() override
    {
        AppTest::TearDown();
        setProductionFactory({});
        setStandInFirmwareEnabled(false);
    }

    void plug(const CheckCase& c)
    {
        amp = std::make_unique<kxsim::SimulatedAmplifier>(*midi, kxtest::makeKey(0x60));
        amp->setIdentity(c.deviceName, c.serial);
        amp->bootloader().setInfo(amplifierInfo(c.firmware, c.deviceBluetooth));
        if (c.fileBluetooth)
        {
            kxsim::FakeProduction::Script script;
            script.version = *c.fileBluetooth;
            script.setFileResult = c.fileRefused ? -1 : 0;
            bletest::installFakeProduction(script, clock.get());
        }
        setStandInFirmwareEnabled(c.firmwareCarried);
    }

    // Connects the amplifier as a list change would, and waits for the check's outcome.
    void connectAndCheck()
    {
        open();
        main->setState(std::make_unique<ConnectingAppState>(false));
        ASSERT_TRUE(kxtest::pumpUntil(
            [this]
            { return currentStateIs<UpdateResultAppState>() || main->connectedDeviceInfoView->isVisible(); },
            15000));
        kxtest::pumpFor(20);
    }

    std::string row(size_t index) const
    {
        return main->connectedDeviceInfoView->infoRows[index]->valueLabel->getText().toStdString();
    }

    bool received(const std::string& bootloaderMessage) const
    {
        const Bytes expected = kxtest::rawMessage(bootloaderMessage);
        for (const Bytes& message : amp->receivedMessages())
            if (message == expected)
                return true;
        return false;
    }

    std::unique_ptr<kxsim::SimulatedAmplifier> amp;
    bletest::ScopedTempDir temp;
};

class ConnectedDeviceCheck : public ConnectedAppStateTest, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(ConnectedDeviceCheck, decidesByNameSerialAndVersions)
{
    const CheckCase& c = GetParam();
    if (!c.firmwareCarried && embeddedFirmwareIsMakers())
        GTEST_SKIP() << "built with the maker's images";
    plug(c);
    ::testing::internal::CaptureStdout();
    connectAndCheck();
    const std::string output = ::testing::internal::GetCapturedStdout();

    const std::string identity =
        "Connected device name:" + c.deviceName + "\nConnected device sn:" + c.serial + "\n";
    EXPECT_EQ(output.find(identity) != std::string::npos, c.printsIdentity) << output;
    EXPECT_EQ(received("GetFwInfo"), c.readsFirmwareInfo);
    EXPECT_EQ(output.find("This updater carries no firmware for the main controller") != std::string::npos,
              !c.firmwareCarried)
        << output;
    // Nothing that changes the amplifier's mode (the up-to-date screen returns it to normal).
    if (c.resultKind != 1)
    {
        EXPECT_TRUE(amp->bootloader().statusChanges().empty());
    }

    if (c.resultKind < 0)
    {
        ASSERT_TRUE(main->connectedDeviceInfoView->isVisible());
        EXPECT_TRUE(currentStateIs<ConnectedAppState>());
        EXPECT_EQ(row(0), c.serial);
        EXPECT_EQ(row(1), c.firmwareLine);
        EXPECT_EQ(row(2), c.bluetoothLine);
        EXPECT_EQ(main->deviceKind, 22);
        EXPECT_TRUE(manager().isPolling()) << "a list change may start again";
        EXPECT_EQ(main->devicePicture->getNormalImage().getBounds(), juce::Rectangle<int>(238, 278));
    }
    else
    {
        auto* result = dynamic_cast<UpdateResultAppState*>(main->getCurrentState());
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->kind, c.resultKind);
        EXPECT_EQ(result->code, c.resultCode);
        EXPECT_FALSE(manager().isPolling());
    }
}

const std::array<uint8_t, 4> bundled{1, 11, 2, 75};
const std::array<uint8_t, 4> older{1, 10, 9, 99};

INSTANTIATE_TEST_SUITE_P(
    Amplifiers, ConnectedDeviceCheck,
    ::testing::Values(
        CheckCase{"temoUpToDate", "Vorra TEMO", "VT01", bundled, "0107", u"0107", 1, 0, "", "", false, true},
        CheckCase{"temoOlderFirmware", "Vorra TEMO", "VT01", older, "0107", u"0107", -1, 0,
                  "1.10.9.99 -> 1.11.2.75", "0107", false, true},
        CheckCase{"temoOlderBluetooth", "Vorra TEMO", "VT01", bundled, "0105", u"0107", -1, 0, "1.11.2.75",
                  "0105 -> 0107", false, true},
        CheckCase{"fileVersionCutToFourCharacters", "Vorra TEMO", "VT01", bundled, "0107", u"01075", 1, 0, "",
                  "", false, true},
        CheckCase{"unreadableBluetoothFile", "Vorra TEMO", "VT01", bundled, "0107", u"0107", -1, 0,
                  "1.11.2.75", "0107 -> ", false, true, true, true},
        // Without the vendor library nothing reaches the module: its version shows, never an update.
        CheckCase{"noVendorLibraryAndOlderBluetooth", "Vorra TEMO", "VT01", bundled, "0105", std::nullopt, 1,
                  0, "", "", false, true},
        CheckCase{"noVendorLibraryAndOlderFirmware", "Vorra TEMO", "VT01", older, "0105", std::nullopt, -1, 0,
                  "1.10.9.99 -> 1.11.2.75", "0105", false, true},
        // Without firmware to write, the main controller is neither offered an update nor called up to
        // date: the versions show, and the update button leads to the screen that says why.
        CheckCase{"noFirmwareAndOlderFirmware", "Vorra TEMO", "VT01", older, "0107", std::nullopt, -1, 0,
                  "1.10.9.99", "0107", false, true, false},
        CheckCase{"noFirmwareAndTheSameVersion", "Vorra TEMO", "VT01", bundled, "0107", u"0107", -1, 0,
                  "1.11.2.75", "0107", false, true, false},
        CheckCase{"noFirmwareButOlderBluetooth", "Vorra TEMO", "VT01", older, "0105", u"0107", -1, 0,
                  "1.10.9.99", "0105 -> 0107", false, true, false},
        CheckCase{"noFirmwareForNoForcedUpdate", "", "X1", older, "0107", u"0107", -1, 0, "1.10.9.99", "0107",
                  true, true, false},
        CheckCase{"noBluetoothVersionOnTheAmplifier", "Vorra TEMO", "VT01", bundled, "", u"0107", -1, 0,
                  "1.11.2.75", "N/A -> 0107", false, true},
        // Free text in the amplifier's Bluetooth bytes cannot be compared: treated like an unknown version.
        CheckCase{"bluetoothTextWithoutNumber", "Vorra TEMO", "VT01", bundled, "ab", u"0107", -1, 0,
                  "1.11.2.75", "ab -> 0107", false, true},
        CheckCase{"duroByName", "Vorra Duro", "VT01", bundled, "0107", u"0107", 3, 1, "", "", true, false},
        CheckCase{"fenByName", "Vorra Fen", "VT01", bundled, "0107", u"0107", 3, 2, "", "", true, false},
        CheckCase{"duroBySerial", "Other", "R7310001", bundled, "0107", u"0107", 3, 1, "", "", true, false},
        CheckCase{"fenBySerial", "Other", "R8420001", bundled, "0107", u"0107", 3, 2, "", "", true, false},
        // Unidentified: the main controller is offered whatever its version, never the Bluetooth module.
        CheckCase{"shortSerialForcesTheUpdate", "Other", "R84", bundled, "0105", u"0107", -1, 0,
                  "1.11.2.75 -> 1.11.2.75", "0105", true, true},
        CheckCase{"emptyNameForcesTheUpdate", "", "X1", bundled, "0107", u"0107", -1, 0,
                  "1.11.2.75 -> 1.11.2.75", "0107", true, true}),
    kxtest::CaseName{});

TEST_F(ConnectedAppStateTest, aNameReadWithoutAnswerEndsOnTheFailureScreenInsteadOfEscaping)
{
    amp = std::make_unique<kxsim::SimulatedAmplifier>(*midi, kxtest::makeKey(0x61));
    kxtest::setRegistry({entryFor(*amp)});
    open();
    ASSERT_NE(manager().connect(amp->getKey()), nullptr);
    kxsim::SimulatedAmplifier::Faults silent;
    silent.silent = true;
    amp->setFaults(silent);
    // The name read, the first message, waits its whole 3000 ms.
    std::thread passer = kxsim::passUnansweredWait(*clock, *amp, 1);
    main->setState(std::make_unique<ConnectedAppState>());
    ASSERT_TRUE(pumpUntilState<UpdateResultAppState>(15000));
    passer.join();
    auto* result = dynamic_cast<UpdateResultAppState*>(main->getCurrentState());
    EXPECT_EQ(result->kind, 2);
    EXPECT_EQ(result->code, 1) << "no reply in time";
}

TEST_F(ConnectedAppStateTest, withoutACurrentDeviceTheCheckShowsTheNoDeviceFailure)
{
    open();
    main->setState(std::make_unique<ConnectedAppState>());
    ASSERT_TRUE(pumpUntilState<UpdateResultAppState>());
    auto* result = dynamic_cast<UpdateResultAppState*>(main->getCurrentState());
    EXPECT_EQ(result->kind, 2);
    EXPECT_EQ(result->code, 8);
}

TEST_F(ConnectedAppStateTest, aFirmwareInformationReadWithoutAnswerIsAFailureNotAnUpdateOffer)
{
    amp = std::make_unique<kxsim::SimulatedAmplifier>(*midi, kxtest::makeKey(0x62));
    amp->setIdentity("Vorra TEMO", "VT01");
    kxsim::SimulatedBootloader::Faults faults;
    faults.noAnswerTo = "GetFwInfo";
    amp->bootloader().setFaults(faults);
    // After the probe, the name and the serial number reads.
    std::thread passer = kxsim::passUnansweredWait(*clock, *amp, 4);
    connectAndCheck();
    passer.join();
    auto* result = dynamic_cast<UpdateResultAppState*>(main->getCurrentState());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->kind, 2);
    EXPECT_EQ(result->code, 14);
}

TEST_F(ConnectedAppStateTest, aListChangeUnderTheInformationScreenChecksTheAmplifierAgain)
{
    CheckCase c{"", "Vorra TEMO", "VT01", older, "0107", u"0107", -1, 0, "", "", false, true};
    plug(c);
    connectAndCheck();
    ASSERT_TRUE(main->connectedDeviceInfoView->isVisible());
    kxsim::SimulatedAmplifier second(*midi, kxtest::makeKey(0x70), "Vorra Temo 2");
    manager().pollNow();
    ASSERT_TRUE(currentStateIs<ConnectingAppState>());
    kxtest::pumpFor(20);
    EXPECT_TRUE(main->connectedDeviceInfoView->isVisible()) << "the view stays up during the rescan";
    ASSERT_TRUE(kxtest::pumpUntil([this] { return !currentStateIs<ConnectingAppState>(); }, 15000));
    EXPECT_NE(manager().getCurrentDevice(), nullptr);
}

TEST_F(ConnectedAppStateTest, cancelTellsTheAmplifierToReturnToNormalThenTheInitialScreenReleasesIt)
{
    CheckCase c{"", "Vorra TEMO", "VT01", older, "0107", u"0107", -1, 0, "", "", false, true};
    plug(c);
    connectAndCheck();
    ASSERT_TRUE(main->connectedDeviceInfoView->isVisible());
    const size_t before = amp->receivedMessages().size();
    click(*main->connectedDeviceInfoView->cancelButton);
    ASSERT_TRUE(amp->waitForHandled(before + 1));
    EXPECT_EQ(amp->receivedMessages().back(), kxtest::rawMessage("SetFwStatus", {1}));
    EXPECT_TRUE(currentStateIs<InitialAppState>());
    EXPECT_EQ(manager().getCurrentDevice(), nullptr);
    EXPECT_TRUE(manager().isPolling());
    EXPECT_EQ(visibleViews(), std::vector<std::string>{"initial"});
}

struct CompareCase
{
    const char* first;
    const char* second;
    int expected;
};

TEST(CompareVersions, comparesPartByPartWithTheLastPartOfTheShorterTextRepeated)
{
    const CompareCase cases[] = {
        {"1.11.2.75", "1.11.2.75", 0},
        {"1.10.9.99", "1.11.2.75", -1},
        {"1.2.3", "1.2", 1},
        {"2", "1.5", 1},
        {"1.20", "1.11", 9},
        {"", "1.0", -1},
        {"1.0", "", -1},
        {"1.011", "1.11", 0},
        {"0107", "0105", 2},
    };
    for (const CompareCase& c : cases)
        EXPECT_EQ(compareVersions(c.first, c.second), c.expected) << c.first << " vs " << c.second;
}

TEST(CompareVersions, partsWithoutANumberOrBeyondIntThrowAndExtremePartsDoNotOverflow)
{
    EXPECT_THROW(compareVersions("1.a", "1.2"), std::invalid_argument);
    EXPECT_THROW(compareVersions("1.0.", "1.0."), std::invalid_argument);
    EXPECT_THROW(compareVersions("99999999999", "1"), std::out_of_range);
    EXPECT_LT(compareVersions("-2147483648", "2147483647"), 0);
    EXPECT_GT(compareVersions("2147483647", "-2147483648"), 0);
}

// The code a failed read shows comes from the failure's type: rewording a text must not change it, and
// a bare error that merely reads like a timeout is not one.
TEST(ReadErrorCode, followsTheFailuresTypeNeverItsText)
{
    EXPECT_EQ(readErrorCode(kx::DeviceReadingTimeout()), 1);
    EXPECT_EQ(readErrorCode(std::runtime_error("Device reading timeout")), 18);
    EXPECT_EQ(readErrorCode(kx::ChecksumMismatched()), 18);
    EXPECT_EQ(readErrorCode(kx::MessageUnpackFailed()), 18);
    EXPECT_EQ(readErrorCode(kx::MessagePackFailed()), 18);
}

TEST(FormatDottedVersion, writesEachByteAsAnUnsignedDecimal)
{
    const std::pair<std::array<uint8_t, 4>, const char*> cases[] = {
        {{0, 0, 0, 0}, "0.0.0.0"}, {{0x0a, 0xff, 0x00, 0x01}, "10.255.0.1"}, {{1, 11, 2, 75}, "1.11.2.75"}};
    for (const auto& [bytes, text] : cases)
    {
        std::ostringstream out;
        formatDottedVersion(out, bytes.data());
        EXPECT_EQ(out.str(), text);
    }
}
} // namespace
