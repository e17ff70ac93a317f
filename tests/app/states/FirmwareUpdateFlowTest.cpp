#include "app/states/FirmwareUpdateFlow.h"
#include "app/shell/MainComponent.h"
#include "app/states/InitialAppStates.h"
#include "app/states/UpdateResultAppState.h"
#include "device/bootloader/FirmwareImages.h"
#include "device/midi/DeviceManager.h"
#include "device/midi/MessageThread.h"
#include "support/CaseName.h"
#include "support/MessageLoop.h"
#include "support/StandInFirmware.h"
#include "tests/app/FlowTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

using kxsim::FakeProduction;
using kxsim::MidiBytes;

namespace
{
kx::DeviceManager& manager()
{
    return *kx::DeviceManager::getInstance();
}

MidiBytes flashedForm(const FirmwareImage& image)
{
    MidiBytes bytes(image.data, image.data + image.size);
    bytes.resize((bytes.size() + 255) / 256 * 256, 0);
    return bytes;
}

int countLinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

// A module that is ready, reports progress and completes with this result.
FakeProduction::Script moduleScript(int completion, std::vector<FakeProduction::Event> progress = {})
{
    FakeProduction::Script script{0, u"2.0", {FakeProduction::status(1)}};
    for (auto& event : progress)
        script.events.push_back(event);
    script.events.push_back(FakeProduction::completion(completion, 1000));
    return script;
}

// The update flow on the simulated amplifier and the fake vendor library. The amplifier leaves USB
// when it enters its Bluetooth-update mode; when it comes back it is in normal operation.
class FirmwareUpdateFlowTest : public flowtest::MainComponentFlowTest
{
protected:
    void SetUp() override
    {
        MainComponentFlowTest::SetUp();
        returnAtCheck = 1;
        clock->setOnSleep([this](int ms) { onFlowSleep(ms); });
    }

    // The connected-device screen as the check leaves it.
    void showConnectedDevice(const std::string& serial, const std::string& firmwareRow,
                             const std::string& bluetoothRow, int32_t deviceKind)
    {
        const auto& rows = mainComponent->connectedDeviceInfoView->infoRows;
        rows[0]->valueLabel->setText(serial, juce::dontSendNotification);
        rows[1]->valueLabel->setText(firmwareRow, juce::dontSendNotification);
        rows[2]->valueLabel->setText(bluetoothRow, juce::dontSendNotification);
        mainComponent->deviceKind = deviceKind;
    }

    UpdateResultAppState* runUpdate()
    {
        return runUntilResult(std::make_unique<VorraTemoFwUpdatingAppState>());
    }

    void onFlowSleep(int ms)
    {
        if (ms == 3000)
            unplugAmplifier();
        if (ms != 4000)
            return;
        recordProgress();
        if (onCheck)
            onCheck(checks + 1);
        if (checks + 1 == returnAtCheck)
            amp->bootloader().setStatus(1);
        countCheck();
    }

    int sleepsOf(int ms) const { return clock->sleepsOf(ms); }

    std::function<void(int)> onCheck; // on the worker, in each 4000-ms check
    kxtest::ScopedStandInFirmware standIns;
};
} // namespace

namespace
{
// Bluetooth rows under which only the main controller is updated: one without an arrow, and one with an
// arrow in a process without the vendor library, where the Bluetooth part could only fail after sending
// the amplifier into its Bluetooth-update mode, and would keep the controller from its update.
class MainControllerOnlyTest : public FirmwareUpdateFlowTest,
                               public ::testing::WithParamInterface<const char*>
{
};
} // namespace

TEST_P(MainControllerOnlyTest, FlashesWithoutTheBluetoothPart)
{
    showConnectedDevice("VT2026120001", "1.10.9.99 -> 1.11.2.75", GetParam(), 22);
    UpdateResultAppState* result = runUpdate();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->kind, 0);
    EXPECT_EQ(result->code, 0);
    EXPECT_EQ(mainComponent->messageToast->label->getText(), "Your firmware is up-to-date.");
    EXPECT_EQ(mainComponent->messageToast->getTimerInterval(), 4000);
    EXPECT_DOUBLE_EQ(mainComponent->progressView->progress, 1.0);
    EXPECT_TRUE(amp->bootloader().flash() == flashedForm(firmwareImageB()));
    EXPECT_EQ(amp->bootloader().statusChanges(), (std::vector<uint8_t>{0, 1}));
    // Both status changes restart the amplifier: closed, 5 s, opened again.
    EXPECT_EQ(clock->waits(flowtest::sleepWait), (std::vector<int>{5000, 5000}));
    EXPECT_EQ(countLinesStartingWith(lines, "Updating: "), 2904);
    EXPECT_EQ(lines.back(), "Updating: 100%");
    EXPECT_FALSE(manager().isPolling());
}

INSTANTIATE_TEST_SUITE_P(BluetoothRows, MainControllerOnlyTest, ::testing::Values("2.0", "0107 -> "),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.index == 0 ? "noArrow" : "arrowWithoutVendorLibrary"); });

TEST_F(FirmwareUpdateFlowTest, AnAmplifierUnpluggedWhileFlashingEndsOnTheFailureScreenWithCode16)
{
    showConnectedDevice("VT2026120001", "1.10.9.99 -> 1.11.2.75", "2.0", 22);
    kxsim::SimulatedBootloader::Faults faults;
    faults.unplugAtRecord = 6;
    amp->bootloader().setFaults(faults);
    // The seventh record (after the status query, the update mode and the information read) is
    // never answered: its wait lasts its whole 3000 ms.
    passUnansweredWait(10);
    UpdateResultAppState* result = runUpdate();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->kind, 2);
    EXPECT_EQ(result->code, 16);
    EXPECT_EQ(mainComponent->messageToast->label->getText(), "Firmware updating failed!");
    EXPECT_EQ(amp->bootloader().acceptedRecords(), 6);
    EXPECT_EQ(countLinesStartingWith(lines, "Updating: "), 6);
    EXPECT_EQ(clock->waits(flowtest::sleepWait), std::vector<int>{5000});
    EXPECT_FALSE(manager().isPolling());
}

TEST_F(FirmwareUpdateFlowTest, BluetoothOnlyDownloadsAndLeavesTheControllerAlone)
{
    showConnectedDevice("VT2026120001", "1.11.2.75", "1.0 -> 2.0", 20);
    scriptVendorLibrary(moduleScript(0, {FakeProduction::progress(55, 100)}));
    UpdateResultAppState* result = runUpdate();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->kind, 0);
    EXPECT_EQ(result->code, 0);
    EXPECT_DOUBLE_EQ(mainComponent->progressView->progress, 0.55);
    EXPECT_EQ(amp->bootloader().statusChanges(), std::vector<uint8_t>{2});
    EXPECT_EQ(amp->bootloader().acceptedRecords(), 0);
    // The pause for the mode switch, the module's 3 s to get ready, two polls of the download
    // (complete after 1000 ms).
    EXPECT_EQ(clock->waits(flowtest::sleepWait), (std::vector<int>{3000, 3000, 500, 500}));
    EXPECT_EQ(manager().getCurrentDevice(), nullptr);
    EXPECT_FALSE(manager().isPolling());
}

TEST_F(FirmwareUpdateFlowTest, BothPartsReconnectTheReturningAmplifierAndFlashIt)
{
    showConnectedDevice("VT2026120001", "1.10.9.99 -> 1.11.2.75", "1.0 -> 2.0", 20);
    returnAtCheck = 2;
    scriptVendorLibrary(moduleScript(0, {FakeProduction::progress(100, 100)}));
    UpdateResultAppState* result = runUpdate();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->kind, 0);
    EXPECT_EQ(result->code, 0);
    EXPECT_TRUE(amp->bootloader().flash() == flashedForm(firmwareImageA()));
    EXPECT_EQ(amp->bootloader().statusChanges(), (std::vector<uint8_t>{2, 0, 1}));
    // The Bluetooth part; two checks for the returning amplifier, the second with the probes of the
    // polling step that sees it and of its callback's rescan; the two restarts.
    EXPECT_EQ(clock->waits(flowtest::sleepWait),
              (std::vector<int>{3000, 3000, 500, 500, 4000, 4000, 1000, 1000, 5000, 5000}));
    // Module progress 100 shows 0.40; each check adds 0.01.
    ASSERT_EQ(progressAtSleeps.size(), 2u);
    EXPECT_DOUBLE_EQ(progressAtSleeps[0], 0.40);
    EXPECT_DOUBLE_EQ(progressAtSleeps[1], 0.41);
    EXPECT_DOUBLE_EQ(mainComponent->progressView->progress, 1.0);
    EXPECT_EQ(countLinesStartingWith(lines, "Found device and connected!"), 1);
    EXPECT_EQ(countLinesStartingWith(lines, "Updating: "), 2904);
    EXPECT_FALSE(manager().isPolling());
}

// The first update's wait saw the amplifier on its ports; the second one's must not take the
// amplifier back on the same ports for the state it saw before the amplifier left.
TEST_F(FirmwareUpdateFlowTest, ASecondUpdateInOneSessionAlsoFindsTheReturningAmplifier)
{
    for (int update = 1; update <= 2; ++update)
    {
        SCOPED_TRACE("update " + std::to_string(update));
        showConnectedDevice("VT2026120001", "1.10.9.99 -> 1.11.2.75", "1.0 -> 2.0", 20);
        checks = 0;
        returnAtCheck = 2;
        scriptVendorLibrary(moduleScript(0));
        UpdateResultAppState* result = runUpdate();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->code, 0);
        EXPECT_EQ(sleepsOf(4000), 2 * update);
        EXPECT_EQ(countLinesStartingWith(lines, "Found device and connected!"), 1);
        EXPECT_TRUE(amp->bootloader().flash() == flashedForm(firmwareImageA()));
    }
}

TEST_F(FirmwareUpdateFlowTest, AnAmplifierThatDoesNotReturnEndsWithNoDeviceAfterSeventeenChecks)
{
    showConnectedDevice("VT2026120001", "1.10.9.99 -> 1.11.2.75", "1.0 -> 2.0", 20);
    returnAtCheck = -1;
    scriptVendorLibrary(moduleScript(0, {FakeProduction::progress(100, 100)}));
    UpdateResultAppState* result = runUpdate();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->kind, 2);
    EXPECT_EQ(result->code, 8);
    EXPECT_EQ(mainComponent->messageToast->label->getText(), "Firmware updating failed!");
    EXPECT_EQ(sleepsOf(4000), 17);
    // The ticks stop at 0.5.
    ASSERT_FALSE(progressAtSleeps.empty());
    EXPECT_DOUBLE_EQ(*std::max_element(progressAtSleeps.begin(), progressAtSleeps.end()), 0.5);
    EXPECT_DOUBLE_EQ(mainComponent->progressView->progress, 0.5);
    EXPECT_FALSE(manager().isPolling());
}

namespace
{
struct BluetoothOutcome : kxtest::NamedCase
{
    bool vendorLibrary;
    FakeProduction::Script script;
    bool controllerFails;
    int32_t code;
    bool flashed;
};

class BluetoothOutcomeTest : public FirmwareUpdateFlowTest,
                             public ::testing::WithParamInterface<BluetoothOutcome>
{
};
} // namespace

TEST_P(BluetoothOutcomeTest, DecidesTheCodeAndWhetherTheControllerIsFlashed)
{
    const BluetoothOutcome& outcome = GetParam();
    showConnectedDevice("VT2026120001", "1.10.9.99 -> 1.11.2.75", "1.0 -> 2.0", 20);
    if (outcome.vendorLibrary)
        scriptVendorLibrary(outcome.script);
    if (outcome.controllerFails)
    {
        kxsim::SimulatedBootloader::Faults faults;
        faults.refuseRecord = 3;
        faults.refusals = 2;
        amp->bootloader().setFaults(faults);
    }
    UpdateResultAppState* result = runUpdate();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->kind, outcome.code == 0 ? 0 : 2);
    EXPECT_EQ(result->code, outcome.code);
    EXPECT_EQ(amp->bootloader().acceptedRecords() > 0, outcome.flashed);
    EXPECT_EQ(sleepsOf(4000) > 0, outcome.flashed);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, BluetoothOutcomeTest,
    ::testing::Values(BluetoothOutcome{"incompleteThenFlashed", true, moduleScript(-4), false, -4, true},
                      BluetoothOutcome{"incompleteThenRefusedRecord", true, moduleScript(-4), true, 16, true},
                      BluetoothOutcome{"moduleFailed", true, moduleScript(-7), false, -7, false},
                      BluetoothOutcome{"moduleNotReady", true, {0, u"2.0", {}}, false, -2, false},
                      BluetoothOutcome{"fileRefused", true, {-1, u"", {}}, false, -65535, false}),
    kxtest::CaseName{});

namespace
{
struct WithoutFirmwareCase : kxtest::NamedCase
{
    const char* bluetoothRow;
    bool vendorLibrary;
    int32_t kind;
    std::vector<uint8_t> statusChanges;
};

class WithoutFirmwareTest : public FirmwareUpdateFlowTest,
                            public ::testing::WithParamInterface<WithoutFirmwareCase>
{
};
} // namespace

// A build without the maker's images never writes its stand-ins, even under a firmware row that announces
// an update; what else is due still happens.
TEST_P(WithoutFirmwareTest, NeverWritesTheStandInsIntoTheController)
{
    if (embeddedFirmwareIsMakers())
        GTEST_SKIP() << "built with the maker's images";
    const WithoutFirmwareCase& c = GetParam();
    setStandInFirmwareEnabled(false);
    showConnectedDevice("VT2026120001", "1.10.9.99 -> 1.11.2.75", c.bluetoothRow, 20);
    if (c.vendorLibrary)
        scriptVendorLibrary(moduleScript(0));
    UpdateResultAppState* result = runUpdate();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->kind, c.kind);
    EXPECT_EQ(result->code, 0);
    EXPECT_EQ(amp->bootloader().acceptedRecords(), 0);
    EXPECT_EQ(amp->bootloader().statusChanges(), c.statusChanges);
    if (c.statusChanges.empty())
    {
        EXPECT_TRUE(amp->receivedMessages().empty());
    }
    EXPECT_EQ(mainComponent->messageToast->label->getText(),
              c.kind == 4 ? "This updater carries no firmware." : "Your firmware is up-to-date.");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WithoutFirmwareTest,
    ::testing::Values(WithoutFirmwareCase{"nothingElseDue", "0107", false, 4, {}},
                      WithoutFirmwareCase{"bluetoothWithoutVendorLibrary", "0105 -> 0107", false, 4, {}},
                      WithoutFirmwareCase{"bluetoothStillUpdated", "0105 -> 0107", true, 0, {2}}),
    kxtest::CaseName{});

namespace
{
// Whether the amplifier comes back at the very check during which the window begins to close.
class ClosingDuringTheWaitTest : public FirmwareUpdateFlowTest, public ::testing::WithParamInterface<bool>
{
};
} // namespace

TEST_P(ClosingDuringTheWaitTest, EndsTheWorkerAfterThatCheckWithoutAFlash)
{
    const bool comesBack = GetParam();
    showConnectedDevice("VT2026120001", "1.10.9.99 -> 1.11.2.75", "1.0 -> 2.0", 20);
    returnAtCheck = -1;
    scriptVendorLibrary(moduleScript(0));
    std::atomic<bool> inSecondCheck{false};
    // The second check holds the worker until the window has begun to close; an amplifier that comes
    // back then is found and connected, as the polling callback does.
    onCheck = [&](int check)
    {
        if (check != 2)
            return;
        inSecondCheck = true;
        holdUntilClosing();
        if (!comesBack)
            return;
        amp->bootloader().setStatus(1);
        amp->plug();
        kx::runOnMessageThread([] { connectFirstFoundDevice(&manager()); });
    };
    mainComponent->setState(std::make_unique<VorraTemoFwUpdatingAppState>());
    ASSERT_TRUE(kxtest::pumpUntil([&] { return inSecondCheck.load(); }, 20000));
    mainComponent.reset();
    EXPECT_EQ(sleepsOf(4000), 2);
    EXPECT_EQ(manager().getCurrentDevice() != nullptr, comesBack);
    // A flash begun now would hold the close for its whole length.
    EXPECT_EQ(amp->bootloader().acceptedRecords(), 0);
    EXPECT_EQ(amp->bootloader().statusChanges(), std::vector<uint8_t>{2});
    EXPECT_FALSE(manager().isPolling());
}

INSTANTIATE_TEST_SUITE_P(Amplifier, ClosingDuringTheWaitTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return std::string(info.param ? "comesBack" : "staysAway"); });

TEST_F(FirmwareUpdateFlowTest, CheckingStateStopsPollingAndHandsOverToTheUpdate)
{
    // Rows without "->": the updating state has nothing to do and ends at once with success.
    manager().startPolling();
    mainComponent->setState(std::make_unique<VorraTemoFwCheckingAppState>());
    EXPECT_NE(dynamic_cast<VorraTemoFwCheckingAppState*>(mainComponent->getCurrentState()), nullptr);
    ASSERT_TRUE(kxtest::pumpUntil([this] { return currentResult() != nullptr; }));
    EXPECT_EQ(currentResult()->kind, 0);
    EXPECT_FALSE(manager().isPolling());
    EXPECT_TRUE(amp->receivedMessages().empty());
}

TEST_F(FirmwareUpdateFlowTest, ACheckingStateReplacedBeforeItsHandOverLeadsNowhere)
{
    mainComponent->setState(std::make_unique<VorraTemoFwCheckingAppState>());
    // A change of the found amplifiers got there first.
    mainComponent->setState(std::make_unique<InitialAppState>());
    manager().stopPolling();
    kxtest::pumpFor(200);
    EXPECT_NE(dynamic_cast<InitialAppState*>(mainComponent->getCurrentState()), nullptr);
}

TEST_F(FirmwareUpdateFlowTest, UpdatingScreenShowsTheProgressViewAtZeroWithTheUpdatingBadge)
{
    mainComponent->progressView->isInstallingPython = true;
    mainComponent->progressView->setProgress(0.7);
    showFirmwareUpdatingScreen(mainComponent.get());
    EXPECT_FALSE(mainComponent->initialDeviceInfoView->isVisible());
    EXPECT_FALSE(mainComponent->connectedDeviceInfoView->isVisible());
    EXPECT_FALSE(mainComponent->pythonInstallInfoView->isVisible());
    EXPECT_TRUE(mainComponent->progressView->isVisible());
    EXPECT_FALSE(mainComponent->progressView->isInstallingPython);
    EXPECT_EQ(mainComponent->progressView->progress, 0.0);
    EXPECT_EQ(mainComponent->statusBadge, 1);
    EXPECT_TRUE(mainComponent->badgeButton->isVisible());
    EXPECT_EQ(mainComponent->devicePicture->getNormalImage().getWidth(), 238);
}

namespace
{
struct ListenerProgress
{
    bool alsoMainController;
    int moduleValue;
    double shown;
};

// gtest would otherwise print the case's raw bytes, padding included, so the test list changed per run.
void PrintTo(const ListenerProgress& c, std::ostream* os)
{
    *os << (c.alsoMainController ? "with controller, " : "module only, ") << c.moduleValue << " -> "
        << c.shown;
}

class ListenerProgressTest : public FirmwareUpdateFlowTest,
                             public ::testing::WithParamInterface<ListenerProgress>
{
};
} // namespace

TEST_P(ListenerProgressTest, ShowsTheModulesProgressOnTheSharedScale)
{
    AsnycBLEEventListener listener(mainComponent.get(), mainComponent->currentStateTicket());
    listener.alsoMainController = GetParam().alsoMainController;
    mainComponent->progressView->setProgress(-1.0);
    listener.onProgress(GetParam().moduleValue);
    ASSERT_TRUE(kxtest::pumpUntil([this] { return mainComponent->progressView->progress >= 0.0; }));
    EXPECT_DOUBLE_EQ(mainComponent->progressView->progress, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Values, ListenerProgressTest,
                         ::testing::Values(ListenerProgress{false, 79, 0.79},
                                           ListenerProgress{false, 100, 1.0}, ListenerProgress{true, 0, 0.0},
                                           ListenerProgress{true, 79, 0.39}, ListenerProgress{true, 80, 0.30},
                                           ListenerProgress{true, 100, 0.40}));

TEST_F(FirmwareUpdateFlowTest, FlashProgressTakesTheUpperHalfAfterABluetoothUpdate)
{
    const StateTicket ticket = mainComponent->currentStateTicket();
    for (const auto& [bluetooth, percent, shown] :
         {std::tuple{false, 1, 0.01}, std::tuple{false, 100, 1.0}, std::tuple{true, 1, 0.50},
          std::tuple{true, 51, 0.75}, std::tuple{true, 100, 1.0}})
    {
        bluetoothUpdateSelected = bluetooth;
        mainComponent->progressView->setProgress(-1.0);
        testing::internal::CaptureStdout();
        reportUpdateProgress(nullptr, nullptr, percent, const_cast<StateTicket*>(&ticket));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Updating: " + std::to_string(percent) + "%\n");
        ASSERT_TRUE(kxtest::pumpUntil([this] { return mainComponent->progressView->progress >= 0.0; }));
        EXPECT_DOUBLE_EQ(mainComponent->progressView->progress, shown);
    }
    bluetoothUpdateSelected = false;
}

TEST(FirmwareImageChoice, FollowsTheHardwareKindThenTheSerialNumber)
{
    kxtest::ScopedStandInFirmware standIns;
    struct Case
    {
        int32_t kind;
        const char* serial;
        bool imageA;
    };
    for (const Case& c :
         {Case{20, "VT2026020001", true}, Case{22, "VT2026120001", false}, Case{0, "VT20261", true},
          Case{0, "VT2026", false}, Case{21, "VT2026200", false}, Case{0, "", false}})
    {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.serial);
        const uint8_t* image = nullptr;
        const FirmwareImage expected = c.imageA ? firmwareImageA() : firmwareImageB();
        EXPECT_EQ(selectFirmwareImage(c.kind, c.serial, image), expected.size);
        EXPECT_EQ(image, expected.data);
        EXPECT_EQ(serialSelectsImageA(c.serial), std::string(c.serial).size() > 6 && c.serial[6] == '1');
    }
    EXPECT_TRUE(isFirmwareUpdateAllowed());
}

TEST(FirmwareImageChoice, IsNoImageAtAllWhenTheUpdaterCarriesNoFirmwareItMayWrite)
{
    if (embeddedFirmwareIsMakers())
        GTEST_SKIP() << "built with the maker's images";
    for (int32_t kind : {20, 22, 0})
    {
        const uint8_t* image = firmwareImageA().data;
        EXPECT_EQ(selectFirmwareImage(kind, "VT20261", image), 0);
        EXPECT_EQ(image, nullptr);
    }
}
