#include "app/shell/MainComponent.h"
#include "app/states/ConnectedAppState.h"
#include "app/states/ConnectingAppState.h"
#include "app/states/InitialAppStates.h"
#include "app/states/UpdateResultAppState.h"
#include "app/views/UiConstants.h"
#include "device/bootloader/FirmwareImages.h"
#include "device/midi/DeviceManager.h"
#include "device/midi/MessageThread.h"
#include "support/CaseName.h"
#include "support/MessageLoop.h"
#include "tests/app/FlowTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using kxsim::FakeProduction;

namespace
{
// The amplifier as the road starts, and what the updater process has.
struct RoadStart
{
    std::string deviceName;
    std::array<uint8_t, 4> firmware;
    bool standIns;      // the stand-in images may be written (a build with the maker's images)
    bool vendorLibrary; // the Bluetooth firmware file holds version 0108; the amplifier's module has 0107
};

// What the user sees and what reaches the amplifier.
struct RoadOutcome
{
    std::vector<std::string> rows; // empty: the check goes straight to its result
    int kind;
    int code;
    std::string title;
    std::string toast;
    std::vector<uint8_t> statusChanges;
    bool flashesImageA;
};

struct RoadCase : kxtest::NamedCase
{
    RoadStart start;
    RoadOutcome outcome;
};

void PrintTo(const RoadCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::array<uint8_t, 4> older{1, 10, 9, 99};
const std::array<uint8_t, 4> bundled{1, 11, 2, 75};

// The whole road as a user takes it, on the real main component and the simulated amplifier, from the
// initial screen: the amplifier is plugged in, polling finds it, the connecting state connects it, the
// check shows what it found, "Update Firmware" runs the update, and "Done" closes the updater. The
// amplifier leaves USB in its Bluetooth-update mode and comes back in normal operation at the first check
// for it.
class UpdateRoad : public flowtest::AmplifierFlowTest, public ::testing::WithParamInterface<RoadCase>
{
protected:
    void SetUp() override
    {
        AmplifierFlowTest::SetUp();
        MainComponent::setQuitRequester([this] { ++quitRequests; });
        clock->setOnSleep(
            [this](int ms)
            {
                letAmplifierCatchUp();
                if (ms == 3000)
                    unplugAmplifier();
                if (ms == 4000 && amp->outputPortId() < 0)
                    bringAmplifierBack();
            });
    }

    void TearDown() override
    {
        main.reset();
        kxtest::pumpFor(20);
        MainComponent::setQuitRequester({});
        setStandInFirmwareEnabled(false);
        AmplifierFlowTest::TearDown();
    }

    // On the worker: the amplifier is plugged in again, as the polling timer then sees it.
    void bringAmplifierBack()
    {
        amp->bootloader().setStatus(1);
        amp->plug();
        kx::runOnMessageThread([] { kx::DeviceManager::getInstance()->pollNow(); });
    }

    template <typename State>
    bool currentStateIs() const
    {
        return dynamic_cast<State*>(main->getCurrentState()) != nullptr;
    }

    std::vector<std::string> rows() const
    {
        std::vector<std::string> texts;
        for (const auto& row : main->connectedDeviceInfoView->infoRows)
            texts.push_back(row->valueLabel->getText().toStdString());
        return texts;
    }

    // Drives the road to the result screen; what the check showed is kept in shownRows, the lines
    // written on the way in lines.
    UpdateResultAppState* takeTheRoad(const RoadStart& c)
    {
        setStandInFirmwareEnabled(c.standIns);
        if (c.vendorLibrary)
            bletest::installFakeProductions(
                {0, u"0108", {FakeProduction::status(1), FakeProduction::completion(0, 1000)}}, clock.get());
        testing::internal::CaptureStdout();
        main = std::make_unique<MainComponent>();
        EXPECT_TRUE(kxtest::pumpUntil([this] { return currentStateIs<InitialAppState>(); }));
        EXPECT_TRUE(kx::DeviceManager::getInstance()->isPolling());

        plugAmplifier();
        amp->setIdentity(c.deviceName, "VT2026120001");
        FirmwareInfo info;
        std::copy(c.firmware.begin(), c.firmware.end(), info.version);
        std::copy_n("0107", 4, info.bluetoothVersion);
        info.deviceKind = 20;
        amp->bootloader().setInfo(info);
        kx::DeviceManager::getInstance()->pollNow();
        EXPECT_TRUE(currentStateIs<ConnectingAppState>());

        EXPECT_TRUE(kxtest::pumpUntil(
            [this]
            { return currentStateIs<UpdateResultAppState>() || main->connectedDeviceInfoView->isVisible(); },
            15000));
        if (main->connectedDeviceInfoView->isVisible())
        {
            shownRows = rows();
            sentBeforeUpdate = amp->receivedMessages().size();
            main->buttonClicked(main->connectedDeviceInfoView->updateButton.get());
            EXPECT_TRUE(kxtest::pumpUntil([this] { return currentStateIs<UpdateResultAppState>(); }, 60000));
        }
        kxtest::pumpFor(20);
        lines = flowtest::splitLines(testing::internal::GetCapturedStdout());
        return dynamic_cast<UpdateResultAppState*>(main->getCurrentState());
    }

    std::unique_ptr<MainComponent> main;
    std::vector<std::string> shownRows;
    std::vector<std::string> lines;
    size_t sentBeforeUpdate = 0;
    int quitRequests = 0;
};
} // namespace

TEST_P(UpdateRoad, FromPluggingInToDone)
{
    const RoadStart& start = GetParam().start;
    const RoadOutcome& c = GetParam().outcome;
    if (!start.standIns && embeddedFirmwareIsMakers())
        GTEST_SKIP() << "built with the maker's images";
    UpdateResultAppState* result = takeTheRoad(start);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(shownRows, c.rows);
    EXPECT_EQ(result->kind, c.kind);
    EXPECT_EQ(result->code, c.code);
    EXPECT_EQ(main->initialDeviceInfoView->titleLabel->getText().toStdString(), c.title);
    if (!c.toast.empty())
    {
        EXPECT_EQ(main->messageToast->label->getText().toStdString(), c.toast);
    }
    ASSERT_TRUE(amp->waitForHandled(amp->receivedMessages().size()));
    EXPECT_EQ(amp->bootloader().statusChanges(), c.statusChanges);
    if (c.flashesImageA)
    {
        const FirmwareImage image = firmwareImageA();
        kxsim::MidiBytes expected(image.data, image.data + image.size);
        expected.resize((expected.size() + 255) / 256 * 256, 0);
        EXPECT_TRUE(amp->bootloader().flash() == expected);
    }
    else
    {
        EXPECT_EQ(amp->bootloader().acceptedRecords(), 0);
    }
    if (c.kind == static_cast<int>(UpdateResultKind::NoControllerFirmware))
    {
        EXPECT_EQ(amp->receivedMessages().size(), sentBeforeUpdate) << "the update sent nothing";
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "This updater carries no firmware for the main controller: it shows the "
                            "amplifier's versions but cannot update it"),
                  lines.end());
    }

    ASSERT_EQ(main->initialDeviceInfoView->mainButton->getButtonText().toStdString(), textDone);
    main->buttonClicked(main->initialDeviceInfoView->mainButton.get());
    EXPECT_EQ(quitRequests, 1);
}

const std::string updatedToast = "Your firmware is up-to-date.";
const RoadOutcome noFirmware{{"VT2026120001", "1.10.9.99", "0107"}, 4,  0,    textNoFirmwareTitle,
                             "This updater carries no firmware.",   {}, false};
const RoadOutcome controllerAlone{{"VT2026120001", "1.10.9.99 -> 1.11.2.75", "0107"},
                                  0,
                                  0,
                                  textFirmwareUpdated,
                                  updatedToast,
                                  {0, 1},
                                  true};
const RoadOutcome bluetoothThenController{{"VT2026120001", "1.10.9.99 -> 1.11.2.75", "0107 -> 0108"},
                                          0,
                                          0,
                                          textFirmwareUpdated,
                                          updatedToast,
                                          {2, 0, 1},
                                          true};
const RoadOutcome upToDate{{}, 1, 0, textUpToDateTitle, "", {1}, false};

INSTANTIATE_TEST_SUITE_P(
    Builds, UpdateRoad,
    ::testing::Values(
        // The product here: no vendor library, and only the stand-ins, which it never writes.
        RoadCase{"productSeamsWithoutFirmware", {"Vorra TEMO", older, false, false}, noFirmware},
        RoadCase{"productSeamsWithoutFirmwareUnidentifiedAmplifier", {"", older, false, false}, noFirmware},
        // As built with the maker's images: the controller alone, never the Bluetooth-update mode.
        RoadCase{"productSeamsWithFirmware", {"Vorra TEMO", older, true, false}, controllerAlone},
        RoadCase{"vendorLibraryAndFirmware", {"Vorra TEMO", older, true, true}, bluetoothThenController},
        RoadCase{"upToDate", {"Vorra TEMO", bundled, true, false}, upToDate}),
    kxtest::CaseName{});
