#include "app/shell/ConsoleModes.h"
#include "app/shell/AmbrelFwUpgradeLauncherApplication.h"
#include "device/link/SysExFrame.h"
#include "device/midi/DeviceManager.h"
#include "support/CaseName.h"
#include "tests/app/FlowTestSupport.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using flowtest::splitLines;
using Lines = std::vector<std::string>;

namespace
{
// The console tasks on the simulated amplifier, their standard output captured line by line.
class ConsoleModes : public flowtest::AmplifierFlowTest
{
protected:
    // Runs the task as the application does, on the message thread, and returns its lines.
    Lines runTask(const std::function<bool()>& task)
    {
        testing::internal::CaptureStdout();
        result = task();
        return splitLines(testing::internal::GetCapturedStdout());
    }

    // Every message that reached the amplifier besides the discovery probes.
    std::vector<kxsim::MidiBytes> requestsAfterDiscovery() const
    {
        std::vector<kxsim::MidiBytes> requests;
        for (const auto& message : amp->receivedMessages())
        {
            const bool probe = isValidSysExFrame(message.data(), static_cast<uint32_t>(message.size())) &&
                               getSysExSubCommand(message.data()) == 0x12;
            if (!probe)
                requests.push_back(message);
        }
        return requests;
    }

    // At the pause between the two factory resets (the task's second sleep, after the probe's).
    void atThePauseBetweenResets(std::function<void()> change)
    {
        clock->setOnSleep(
            [this, change](int)
            {
                if (clock->waits(flowtest::sleepWait).size() == 2)
                    change();
            });
    }

    bool result = false;
};

const std::string portLine = "Vorra Temo";
const std::string foundLine = "1 device(s) found";

kxsim::MidiBytes setFwStatusMessage(uint8_t value)
{
    kxsim::MidiBytes bytes{0xF0};
    for (char c : std::string("SetFwStatus"))
        bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(value);
    bytes.push_back(0xF7);
    return bytes;
}

juce::File writeImageFile(const juce::File& folder, size_t size)
{
    juce::MemoryBlock image(size);
    for (size_t i = 0; i < size; ++i)
        image[i] = static_cast<char>(i * 7 + 3);
    const juce::File file = folder.getChildFile("image.bin");
    EXPECT_TRUE(file.replaceWithData(image.getData(), image.getSize()));
    return file;
}

struct DeviceTask : kxtest::NamedCase
{
    // Given a folder for the files it needs.
    std::function<bool(const juce::File&)> run;
};

class EveryDeviceTask : public ConsoleModes, public ::testing::WithParamInterface<DeviceTask>
{
};
} // namespace

TEST_P(EveryDeviceTask, WithoutAnAmplifierReportsNoDeviceAndFails)
{
    scriptVendorLibrary({});
    EXPECT_EQ(runTask([this] { return GetParam().run(temp.dir); }), Lines{"No device found"});
    EXPECT_FALSE(result);
    EXPECT_TRUE(clock->waits(flowtest::sleepWait).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Tasks, EveryDeviceTask,
    ::testing::Values(DeviceTask{"path",
                                 [](const juce::File& folder)
                                 {
                                     const juce::File file = writeImageFile(folder, 256);
                                     return updateFirmwareFromPath(file.getFullPathName().toStdString());
                                 }},
                      DeviceTask{"reset", [](const juce::File&) { return factoryResetFromCommandLine(); }},
                      DeviceTask{"bt",
                                 [](const juce::File&) { return updateBluetoothModuleFromCommandLine(); }}),
    kxtest::CaseName{});

TEST_F(ConsoleModes, FactoryResetResetsTheModuleThenTheControllerASecondLater)
{
    plugAmplifier();
    EXPECT_EQ(
        runTask(factoryResetFromCommandLine),
        (Lines{portLine, foundLine, "BT Module Factory Reset completed!", "MCU Factory Reset completed!"}));
    EXPECT_TRUE(result);
    EXPECT_EQ(amp->factoryResets(), (std::vector<uint8_t>{1, 0}));
    // The probe's wait, then the pause between the resets.
    EXPECT_EQ(clock->waits(flowtest::sleepWait), (std::vector<int>{1000, 1000}));
    EXPECT_EQ(kx::DeviceManager::getInstance()->getCurrentDevice(), nullptr);
}

TEST_F(ConsoleModes, AnUnansweredModuleResetStillResetsTheController)
{
    plugAmplifier();
    // Answers go to another reply slot (the discovery scan ignores slots) until the pause between resets.
    setAmplifierFaults([](kxsim::SimulatedAmplifier::Faults& f) { f.slotOffset = 5; });
    atThePauseBetweenResets([this] { amp->setFaults({}); });
    // The module's reset (after the probe) waits its whole 3000 ms.
    passUnansweredWait(2);

    EXPECT_EQ(
        runTask(factoryResetFromCommandLine),
        (Lines{portLine, foundLine, "BT Module Factory Reset failed!", "MCU Factory Reset completed!"}));
    EXPECT_TRUE(result);
    EXPECT_EQ(amp->factoryResets(), (std::vector<uint8_t>{1, 0}));
}

TEST_F(ConsoleModes, AFailedControllerResetIsTheTasksResult)
{
    plugAmplifier();
    atThePauseBetweenResets([this] { setAmplifierFaults([](auto& f) { f.answerCommand = 0x03; }); });
    EXPECT_EQ(
        runTask(factoryResetFromCommandLine),
        (Lines{portLine, foundLine, "BT Module Factory Reset completed!", "MCU Factory Reset failed!"}));
    EXPECT_FALSE(result);
}

TEST_F(ConsoleModes, PathFlashesTheFileWithOneProgressLinePerRecord)
{
    plugAmplifier();
    const juce::File file = writeImageFile(temp.dir, 4 * 256);
    EXPECT_EQ(runTask([&] { return updateFirmwareFromPath(file.getFullPathName().toStdString()); }),
              (Lines{portLine, foundLine, "Updating: 25%", "Updating: 50%", "Updating: 75%", "Updating: 100%",
                     "Firmware upgraded!"}));
    EXPECT_TRUE(result);
    juce::MemoryBlock image;
    ASSERT_TRUE(file.loadFileAsData(image));
    const auto* bytes = static_cast<const uint8_t*>(image.getData());
    EXPECT_EQ(amp->bootloader().flash(), kxsim::MidiBytes(bytes, bytes + image.getSize()));
    EXPECT_EQ(amp->bootloader().statusChanges(), (std::vector<uint8_t>{0, 1}));
    // The probe's wait; both status changes restart the amplifier: closed, 5 s, opened again.
    EXPECT_EQ(clock->waits(flowtest::sleepWait), (std::vector<int>{1000, 5000, 5000}));
    EXPECT_EQ(kx::DeviceManager::getInstance()->getCurrentDevice(), nullptr);
}

// An empty file would switch the amplifier to its update mode, flash nothing and pass for an upgrade; one
// beyond 2^28 bytes would wrap the record offsets and overwrite the controller from byte 0.
TEST_F(ConsoleModes, PathRefusesAnUnusableFileWithCode15BeforeSendingAnything)
{
    plugAmplifier();
    const juce::File empty = temp.dir.getChildFile("empty.bin");
    ASSERT_TRUE(empty.create());
    const juce::File large = temp.dir.getChildFile("large.bin");
    ASSERT_TRUE(large.create());
    // Sparse: its size costs no disk.
    std::filesystem::resize_file(large.getFullPathName().toStdString(), (uintmax_t{1} << 28) + 1);
    const std::string missing = temp.dir.getChildFile("missing.bin").getFullPathName().toStdString();
    const std::string folder = temp.dir.getFullPathName().toStdString();
    const std::string emptyPath = empty.getFullPathName().toStdString();
    const std::string largePath = large.getFullPathName().toStdString();
    const std::string unused = " (error 15); nothing was sent to the amplifier";
    const std::pair<juce::StringArray, std::string> cases[] = {
        {{"--path"}, "No firmware file given after --path" + unused},
        {{"--path", missing}, "The firmware file \"" + missing + "\" cannot be read" + unused},
        {{"--path", folder}, "The firmware file \"" + folder + "\" cannot be read" + unused},
        {{"--path", emptyPath}, "The firmware file \"" + emptyPath + "\" is empty" + unused},
        {{"--path", largePath},
         "The firmware file \"" + largePath +
             "\" is larger than 268435456 bytes, more than the firmware records can address" + unused},
    };
    for (const auto& [args, line] : cases)
    {
        SCOPED_TRACE(line);
        int exitCode = -1;
        EXPECT_EQ(runTask(
                      [&]
                      {
                          exitCode = AmbrelFwUpgradeLauncherApplication::runConsoleMode(args);
                          return exitCode == 0;
                      }),
                  (Lines{line, "Firmware upgrade failed!"}));
        EXPECT_EQ(exitCode, 15);
        EXPECT_TRUE(amp->receivedMessages().empty()) << "not even a discovery probe";
    }
}

// The file is read once, before anything is sent: the amplifier gets the bytes that were checked,
// whatever becomes of the file during the restart pauses.
TEST_F(ConsoleModes, PathFlashesTheFileAsItWasWhenTheTaskStarted)
{
    plugAmplifier();
    const juce::File file = writeImageFile(temp.dir, 2 * 256);
    juce::MemoryBlock original;
    ASSERT_TRUE(file.loadFileAsData(original));
    clock->setOnSleep(
        [this, file](int)
        {
            letAmplifierCatchUp();
            file.deleteFile();
        });
    EXPECT_EQ(runTask([&] { return updateFirmwareFromPath(file.getFullPathName().toStdString()); }),
              (Lines{portLine, foundLine, "Updating: 50%", "Updating: 100%", "Firmware upgraded!"}));
    EXPECT_FALSE(file.exists());
    const auto* bytes = static_cast<const uint8_t*>(original.getData());
    EXPECT_EQ(amp->bootloader().flash(), kxsim::MidiBytes(bytes, bytes + original.getSize()));
}

TEST_F(ConsoleModes, PathFlashesTheFileItCheckedWhateverTheFormOfThePath)
{
    plugAmplifier();
    const juce::File file = writeImageFile(temp.dir, 256);
    // A home-relative path, as a script passes it without a shell to expand it.
    const char* previousHome = std::getenv("HOME");
    const std::string savedHome = previousHome != nullptr ? previousHome : "";
    setenv("HOME", temp.dir.getFullPathName().toRawUTF8(), 1);
    const Lines lines = runTask([&] { return updateFirmwareFromPath("~/image.bin"); });
    if (previousHome != nullptr)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
    EXPECT_EQ(lines, (Lines{portLine, foundLine, "Updating: 100%", "Firmware upgraded!"}));
    EXPECT_TRUE(result);
    EXPECT_EQ(amp->bootloader().acceptedRecords(), 1);
    EXPECT_EQ(amp->bootloader().statusChanges(), (std::vector<uint8_t>{0, 1}));
}

TEST_F(ConsoleModes, PathReportsARefusedRecordAsFailure)
{
    plugAmplifier();
    kxsim::SimulatedBootloader::Faults faults;
    faults.refuseRecord = 1;
    faults.refusals = 2;
    amp->bootloader().setFaults(faults);
    const juce::File file = writeImageFile(temp.dir, 4 * 256);
    EXPECT_EQ(runTask([&] { return updateFirmwareFromPath(file.getFullPathName().toStdString()); }),
              (Lines{portLine, foundLine, "Updating: 25%", "Firmware upgrade failed!"}));
    EXPECT_FALSE(result);
}

TEST_F(ConsoleModes, PathReportsAnAmplifierUnpluggedWhileFlashingAsFailure)
{
    plugAmplifier();
    kxsim::SimulatedBootloader::Faults faults;
    faults.unplugAtRecord = 2;
    amp->bootloader().setFaults(faults);
    // The third record (after the probe, the status query, the update mode and the information read)
    // is never answered: its wait lasts its whole 3000 ms.
    passUnansweredWait(7);
    const juce::File file = writeImageFile(temp.dir, 4 * 256);
    EXPECT_EQ(runTask([&] { return updateFirmwareFromPath(file.getFullPathName().toStdString()); }),
              (Lines{portLine, foundLine, "Updating: 25%", "Updating: 50%", "Firmware upgrade failed!"}));
    EXPECT_FALSE(result);
    EXPECT_EQ(amp->bootloader().statusChanges(), std::vector<uint8_t>{0});
    EXPECT_EQ(kx::DeviceManager::getInstance()->getCurrentDevice(), nullptr);
}

TEST_F(ConsoleModes, BluetoothUpdateSwitchesTheModeAndReportsTheDownload)
{
    plugAmplifier();
    using kxsim::FakeProduction;
    scriptVendorLibrary({0,
                         u"2.3.4",
                         {FakeProduction::status(1), FakeProduction::progress(40, 100),
                          FakeProduction::progress(100, 200), FakeProduction::completion(0, 300)}});
    const std::string path = juce::File::getCurrentWorkingDirectory()
                                 .getChildFile("ble_firmware.fw")
                                 .getFullPathName()
                                 .toStdString();
    EXPECT_EQ(runTask(updateBluetoothModuleFromCommandLine),
              (Lines{portLine, foundLine, "SetFwStatus as BT update mode completed!",
                     "Start executing BT updater", "Set fw path in " + path, "Got fw version: 2.3.4",
                     "BT update progress 40", "BT update progress 100", "BT firmware updated with result 0",
                     "BT update firmware completed!", "Get result code again: 0"}));
    EXPECT_TRUE(result);
    EXPECT_EQ(requestsAfterDiscovery(), std::vector<kxsim::MidiBytes>{setFwStatusMessage(2)});
    // The probe's wait, the pause for the mode switch, the module's 3 s to get ready, one poll of the
    // download (complete after 300 ms).
    EXPECT_EQ(clock->waits(flowtest::sleepWait), (std::vector<int>{1000, 3000, 3000, 500}));
    EXPECT_EQ(kx::DeviceManager::getInstance()->getCurrentDevice(), nullptr);
    EXPECT_EQ(bleEventListener.load(), nullptr);
}

TEST_F(ConsoleModes, BluetoothUpdateReportsTheModulesFailureCode)
{
    plugAmplifier();
    using kxsim::FakeProduction;
    scriptVendorLibrary({0, u"2.3.4", {FakeProduction::status(1), FakeProduction::completion(-4, 100)}});
    const Lines lines = runTask(updateBluetoothModuleFromCommandLine);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()),
              (Lines{"BT firmware updated with result -4", "BT update firmware failed with code -4"}));
    // The task's result is the mode switch's, whatever the download did.
    EXPECT_TRUE(result);
}

TEST_F(ConsoleModes, BluetoothUpdateWithARefusedFileStillTriesTheDownload)
{
    plugAmplifier();
    using kxsim::FakeProduction;
    scriptVendorLibrary({-3, u"", {}});
    const Lines lines = runTask(updateBluetoothModuleFromCommandLine);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()),
              (Lines{"Got fw version: -65535", "BT update firmware failed with code -2"}));
}

// The download could only fail, after the amplifier had been sent into its Bluetooth-update mode.
TEST_F(ConsoleModes, BluetoothUpdateWithoutTheVendorLibrarySaysSoAndSendsNothing)
{
    plugAmplifier();
    int exitCode = -1;
    EXPECT_EQ(runTask(
                  [&]
                  {
                      exitCode = AmbrelFwUpgradeLauncherApplication::runConsoleMode({"--bt"});
                      return exitCode == 0;
                  }),
              Lines{"The Bluetooth module cannot be updated on this platform: the vendor library that writes "
                    "its firmware is not available"});
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(amp->receivedMessages().empty()) << "not even a discovery probe";
    EXPECT_TRUE(clock->waits(flowtest::sleepWait).empty());
}

namespace
{
// A task that runs to its end on the amplifier, and the exit code a script then sees.
struct ExitCodeCase : kxtest::NamedCase
{
    const char* mode;
    int moduleCompletion;     // "--bt": the Bluetooth module's completion code
    bool moduleResetAnswered; // "--reset": the module's reset is answered
    int exitCode;
};

class ConsoleExitCode : public ConsoleModes, public ::testing::WithParamInterface<ExitCodeCase>
{
};
} // namespace

TEST_P(ConsoleExitCode, IsZeroOnlyWhenEveryStepOfTheTaskSucceeded)
{
    const ExitCodeCase& c = GetParam();
    plugAmplifier();
    using kxsim::FakeProduction;
    scriptVendorLibrary(
        {0, u"2.3.4", {FakeProduction::status(1), FakeProduction::completion(c.moduleCompletion, 100)}});
    if (!c.moduleResetAnswered)
    {
        // Answers go to another reply slot until the pause between the two resets.
        setAmplifierFaults([](kxsim::SimulatedAmplifier::Faults& f) { f.slotOffset = 5; });
        atThePauseBetweenResets([this] { amp->setFaults({}); });
        passUnansweredWait(2);
    }
    int exitCode = -1;
    runTask(
        [&]
        {
            exitCode = AmbrelFwUpgradeLauncherApplication::runConsoleMode({c.mode});
            return exitCode == 0;
        });
    EXPECT_EQ(exitCode, c.exitCode);
}

INSTANTIATE_TEST_SUITE_P(Tasks, ConsoleExitCode,
                         ::testing::Values(ExitCodeCase{"bluetoothDownloaded", "--bt", 0, true, 0},
                                           ExitCodeCase{"bluetoothDownloadFailed", "--bt", -4, true, 1},
                                           ExitCodeCase{"bothResetsDone", "--reset", 0, true, 0},
                                           ExitCodeCase{"moduleResetFailed", "--reset", 0, false, 1}),
                         kxtest::CaseName{});

namespace
{
// The console's share of the update road, the tasks run in turn as a technician would: the amplifier
// leaves USB in its Bluetooth-update mode and is plugged in again in normal operation before the next
// task. "--path" gets a file of four records.
struct ConsoleRoad : kxtest::NamedCase
{
    bool vendorLibrary;
    uint8_t amplifierStatus; // as the amplifier starts
    std::vector<const char*> modes;
    std::vector<int> exitCodes;
    std::vector<uint8_t> statusChanges;
    int records;
};

class ConsoleRoadTest : public ConsoleModes, public ::testing::WithParamInterface<ConsoleRoad>
{
};
} // namespace

TEST_P(ConsoleRoadTest, ChangesTheAmplifierOnlyAsFarAsThisProcessCan)
{
    const ConsoleRoad& c = GetParam();
    plugAmplifier();
    amp->bootloader().setStatus(c.amplifierStatus);
    if (c.vendorLibrary)
        scriptVendorLibrary(
            {0, u"0108", {kxsim::FakeProduction::status(1), kxsim::FakeProduction::completion(0, 100)}});
    clock->setOnSleep(
        [this](int ms)
        {
            letAmplifierCatchUp();
            if (ms == 3000)
                unplugAmplifier();
        });
    const juce::File file = writeImageFile(temp.dir, 4 * 256);

    std::vector<int> exitCodes;
    for (const char* mode : c.modes)
    {
        if (amp->outputPortId() < 0)
        {
            amp->bootloader().setStatus(1);
            amp->plug();
        }
        juce::StringArray args{mode};
        if (std::string(mode) == "--path")
            args.add(file.getFullPathName());
        runTask(
            [&] {
                return exitCodes.emplace_back(AmbrelFwUpgradeLauncherApplication::runConsoleMode(args)) == 0;
            });
    }
    EXPECT_EQ(exitCodes, c.exitCodes);
    EXPECT_EQ(amp->bootloader().statusChanges(), c.statusChanges);
    EXPECT_EQ(amp->bootloader().acceptedRecords(), c.records);
    if (c.statusChanges.empty())
    {
        EXPECT_TRUE(amp->receivedMessages().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Builds, ConsoleRoadTest,
    ::testing::Values(
        // The product here: the Bluetooth module cannot be updated, and nothing is sent for it.
        ConsoleRoad{"productSeamsBluetooth", false, 1, {"--bt"}, {1}, {}, 0},
        // The given file, never an embedded image, and never the Bluetooth-update mode.
        ConsoleRoad{"productSeamsFile", false, 1, {"--path"}, {0}, {0, 1}, 4},
        ConsoleRoad{"vendorLibraryThenFile", true, 1, {"--bt", "--path"}, {0, 0}, {2, 0, 1}, 4},
        // Already in its update mode (the buttons held at power-on): only the return to normal.
        ConsoleRoad{"amplifierInUpdateMode", false, 0, {"--path"}, {0}, {1}, 4}),
    kxtest::CaseName{});

TEST(ConsoleListener, WritesProgressAndResultLines)
{
    AsnycBLEEventListenerLog listener;
    testing::internal::CaptureStdout();
    listener.onProgress(79);
    listener.alsoMainController = true;
    listener.onProgress(79);
    listener.onProgress(80);
    listener.onResult(-4);
    EXPECT_EQ(splitLines(testing::internal::GetCapturedStdout()),
              (Lines{"BT update progress 79", "BT update progress 39", "BT update progress 30",
                     "BT firmware updated with result -4"}));
    EXPECT_EQ(listener.result.load(), -4);
}
