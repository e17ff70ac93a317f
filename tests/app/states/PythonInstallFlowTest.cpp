#include "app/states/PythonInstallFlow.h"
#include "app/shell/MainComponent.h"
#include "app/states/FirmwareUpdateFlow.h"
#include "app/states/PythonInstallHost.h"
#include "app/states/UpdateResultAppState.h"
#include "device/midi/DeviceManager.h"
#include "device/midi/MessageThread.h"
#include "support/MessageLoop.h"
#include "support/StandInFirmware.h"
#include "tests/app/FlowTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace
{
kx::DeviceManager& manager()
{
    return *kx::DeviceManager::getInstance();
}

// How one scripted command behaves: whether it starts, how long it runs on the test clock (-1: until
// killed) and what it prints. A command that runs with administrator rights may outlive a kill by
// the updater.
struct FakeCommand
{
    bool startable = true;
    int runsForMs = 0;
    juce::String output;
    bool survivesKill = false;
};

// The system as the installation sees it: a set of files, an application bundle, and child processes
// scripted by the kind of command they run. Elevation is the AppleScript form.
class FakePythonHost : public PythonInstallHost
{
public:
    explicit FakePythonHost(kxsim::TestClock& clockToUse) : clock(clockToUse) {}

    bool isFile(const juce::String& path) override { return files.contains(path); }
    juce::File getExecutableFile() override { return juce::File("/Applications/Vorra Temo Updater.app"); }
    std::unique_ptr<HostProcess> createProcess() override;
    juce::StringArray elevatedShellCommand(const juce::String& shellCommand) override
    {
        return buildElevatedShellCommand(ElevationMethod::appleScript, shellCommand);
    }

    FakeCommand commandFor(const juce::StringArray& arguments) const
    {
        if (arguments[0] == "/usr/local/bin/python")
            return version;
        return arguments[2].contains("installer -pkg") ? installer : link;
    }

    void recordStart(const juce::StringArray& arguments)
    {
        std::lock_guard<std::mutex> lock(mutex);
        starts.push_back(arguments);
    }
    void recordKill()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++killCount;
    }
    // A real process's output is complete only at its end: reading it earlier waits for that end.
    void recordReadWhileRunning()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++readWhileRunningCount;
    }
    std::vector<juce::StringArray> started() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return starts;
    }
    int kills() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return killCount;
    }
    int readsWhileRunning() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return readWhileRunningCount;
    }

    kxsim::TestClock& clock;
    juce::StringArray files;
    FakeCommand link;
    FakeCommand version;
    FakeCommand installer;

private:
    mutable std::mutex mutex;
    std::vector<juce::StringArray> starts;
    int killCount = 0;
    int readWhileRunningCount = 0;
};

class FakeHostProcess : public HostProcess
{
public:
    explicit FakeHostProcess(FakePythonHost& hostToUse) : host(hostToUse) {}

    bool start(const juce::StringArray& arguments) override
    {
        host.recordStart(arguments);
        command = host.commandFor(arguments);
        running = command.startable;
        killed = false;
        startedAt = host.clock.nowMs();
        return command.startable;
    }
    bool isRunning() override
    {
        return running && (!killed || command.survivesKill) &&
               (command.runsForMs < 0 || host.clock.nowMs() - startedAt < command.runsForMs);
    }
    juce::String readAllProcessOutput() override
    {
        if (isRunning())
            host.recordReadWhileRunning();
        return running ? command.output : juce::String();
    }
    bool kill() override
    {
        host.recordKill();
        killed = true;
        return true;
    }

private:
    FakePythonHost& host;
    FakeCommand command;
    bool running = false;
    bool killed = false;
    int64_t startedAt = 0;
};

std::unique_ptr<HostProcess> FakePythonHost::createProcess()
{
    return std::make_unique<FakeHostProcess>(*this);
}

const juce::StringArray linkCommand{
    "osascript", "-e",
    "do shell script \"sudo ln -s /usr/bin/python /usr/local/bin/python\" with administrator privileges"};
const juce::StringArray versionCommand{"/usr/local/bin/python", "--version"};
const juce::StringArray installerCommand{
    "osascript", "-e",
    "do shell script \"sudo installer -pkg '/Applications/Vorra Temo Updater.app/Contents/Resources/"
    "python-2.7.18.pkg' -target /\" with administrator privileges"};

// The installation flow in a main component, on the fake host and the test clock. The amplifier is
// connected at the start unless a test unplugs it; it may come back at one of the 4000-ms checks.
class PythonInstallFlowTest : public flowtest::MainComponentFlowTest
{
protected:
    void SetUp() override
    {
        MainComponentFlowTest::SetUp();
        host = std::make_shared<FakePythonHost>(*clock);
        PythonInstallHost::install(host);
        clock->setOnSleep([this](int ms) { onFlowSleep(ms); });
    }

    void TearDown() override
    {
        MainComponentFlowTest::TearDown();
        PythonInstallHost::install(nullptr);
    }

    void leaveAmplifierAway()
    {
        manager().disconnect();
        unplugAmplifier();
    }

    // The update that follows a successful installation has nothing to do here and shows its result
    // screen at once.
    UpdateResultAppState* runInstallation()
    {
        return runUntilResult(std::make_unique<PythonInstallingAppState>());
    }

    void onFlowSleep(int ms)
    {
        if (ms == closeAtSleep.ms && clock->sleepsOf(ms) == closeAtSleep.count)
        {
            heldForClose = true;
            holdUntilClosing();
        }
        if (ms == 2000 || ms == 4000)
            recordProgress();
        if (ms == 4000)
            countCheck();
    }

    int sleepsOf(int ms) const { return clock->sleepsOf(ms); }

    // The flow went on to the firmware update, which found nothing to do.
    void expectHandedOverToTheUpdate(UpdateResultAppState* result)
    {
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->kind, 0);
        EXPECT_EQ(mainComponent->messageToast->label->getText(), "Your firmware is up-to-date.");
    }

    void expectFailure(UpdateResultAppState* result, int32_t code)
    {
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->kind, 2);
        EXPECT_EQ(result->code, code);
        EXPECT_DOUBLE_EQ(mainComponent->progressView->progress, 1.0);
    }

    std::shared_ptr<FakePythonHost> host;
    // Starts the installation and closes the window while the worker is in the count-th sleep of ms.
    void closeWindowAtSleep(int ms, int count)
    {
        closeAtSleep = {ms, count};
        mainComponent->setState(std::make_unique<PythonInstallingAppState>());
        ASSERT_TRUE(kxtest::pumpUntil([&] { return heldForClose.load(); }, 20000));
        mainComponent.reset();
    }

    struct
    {
        int ms = -1;
        int count = 0;
    } closeAtSleep;
    std::atomic<bool> heldForClose{false};
    // The flow hands over to the firmware update, which then finds the controller up to date.
    kxtest::ScopedStandInFirmware standIns;
};

using Lines = std::vector<std::string>;
using Commands = std::vector<juce::StringArray>;
} // namespace

TEST_F(PythonInstallFlowTest, APython27InterpreterIsLinkedAndNoInstallerRuns)
{
    host->files = {"/usr/bin/python", "/usr/local/bin/python"};
    host->link.runsForMs = 500;
    host->version.output = "Python 2.7.18\n";
    expectHandedOverToTheUpdate(runInstallation());
    EXPECT_EQ(host->started(), (Commands{linkCommand, versionCommand}));
    EXPECT_EQ(lines, Lines{"Python symbolic link created"});
    // The link's end was awaited on the test clock, and the amplifier was there already.
    EXPECT_EQ(sleepsOf(10), 50);
    EXPECT_EQ(sleepsOf(4000), 0);
    EXPECT_FALSE(manager().isPolling());
}

TEST_F(PythonInstallFlowTest, AnotherInterpreterLeadsToTheInstaller)
{
    host->files = {"/usr/bin/python", "/usr/local/bin/python"};
    host->version.output = "Python 3.11.2\n";
    host->installer = {true, 9000, "installer: The install was successful.\n"};
    expectHandedOverToTheUpdate(runInstallation());
    EXPECT_EQ(host->started(), (Commands{linkCommand, versionCommand, installerCommand}));
    EXPECT_EQ(lines, Lines{"Install python successfully"});
    // 2 s, then checks every 2 s while the installer runs, each moving the bar by 0.023.
    EXPECT_EQ(sleepsOf(2000), 5);
    ASSERT_EQ(progressAtSleeps.size(), 5u);
    EXPECT_DOUBLE_EQ(progressAtSleeps[4], 3 * 0.023);
}

TEST_F(PythonInstallFlowTest, FailedLinkAndVersionStepsFallThroughToTheInstaller)
{
    struct Case
    {
        const char* name;
        juce::StringArray files;
        bool linkStarts;
        FakeCommand version;
        Commands commands;
        Lines lines;
        int kills;
        int processChecks; // of 10 ms each
    };
    const juce::StringArray both{"/usr/bin/python", "/usr/local/bin/python"};
    const Case cases[] = {
        {"no system interpreter", {}, true, {}, {installerCommand}, {"Install python successfully"}, 0, 0},
        {"link does not start",
         {"/usr/bin/python"},
         false,
         {},
         {linkCommand, installerCommand},
         {"Create symbolic link failed!", "Install python successfully"},
         0,
         0},
        {"version check does not start",
         both,
         true,
         {false, 0, "Python 2.7.18"},
         {linkCommand, versionCommand, installerCommand},
         {"Check python version failed!", "Install python successfully"},
         0,
         0},
        // Given its 30 s, then stopped.
        {"version check never ends",
         both,
         true,
         {true, -1, "Python 2.7.18"},
         {linkCommand, versionCommand, installerCommand},
         {"Install python successfully"},
         1,
         3000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        host = std::make_shared<FakePythonHost>(*clock);
        PythonInstallHost::install(host);
        host->files = c.files;
        host->link.startable = c.linkStarts;
        host->version = c.version;
        host->installer = {true, 1000, "The install was successful."};
        const int checksBefore = sleepsOf(10);
        expectHandedOverToTheUpdate(runInstallation());
        EXPECT_EQ(host->started(), c.commands);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(host->kills(), c.kills);
        EXPECT_EQ(sleepsOf(10) - checksBefore, c.processChecks);
        mainComponent->setState(std::make_unique<UpdateResultAppState>(0, 0));
    }
}

TEST_F(PythonInstallFlowTest, InstallerOutcomesGiveTheirCodes)
{
    struct Case
    {
        const char* name;
        FakeCommand installer;
        int32_t code;
        int kills;
        Lines lines;
    };
    const Case cases[] = {
        {"does not start", {false, 0, ""}, -13, 0, {"Call installer script failed!"}},
        {"ends without success", {true, 5000, "installer: Error"}, -14, 0, {"Install python failed"}},
        {"never ends", {true, -1, ""}, -11, 1, {"Install python failed"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        host->installer = c.installer;
        const int killsBefore = host->kills();
        expectFailure(runInstallation(), c.code);
        EXPECT_EQ(host->kills() - killsBefore, c.kills);
        EXPECT_EQ(lines, c.lines);
        mainComponent->setState(std::make_unique<UpdateResultAppState>(0, 0));
    }
}

TEST_F(PythonInstallFlowTest, AnInstallerThatNeverEndsIsStoppedAfterSeventyFiveTicksCappedAtNinetyNine)
{
    host->installer = {true, -1, ""};
    expectFailure(runInstallation(), -11);
    EXPECT_EQ(sleepsOf(2000), 76);
    EXPECT_EQ(host->kills(), 1);
    ASSERT_FALSE(progressAtSleeps.empty());
    EXPECT_DOUBLE_EQ(*std::max_element(progressAtSleeps.begin(), progressAtSleeps.end()), 0.99);
}

TEST_F(PythonInstallFlowTest, AStoppedInstallerThatReportedSuccessStillCounts)
{
    host->installer = {true, -1, "The install was successful."};
    expectHandedOverToTheUpdate(runInstallation());
    EXPECT_EQ(host->kills(), 1);
    EXPECT_EQ(lines, Lines{"Install python successfully"});
}

TEST_F(PythonInstallFlowTest, AnInstallerThatOutlivesItsKillIsNotReadAndTimesOut)
{
    host->installer = {true, -1, "The install was successful.", true};
    expectFailure(runInstallation(), -11);
    EXPECT_EQ(host->kills(), 1);
    // Given 5 s to end after the kill.
    EXPECT_EQ(sleepsOf(10), 500);
    EXPECT_EQ(host->readsWhileRunning(), 0) << "the read would have waited for the installer's end";
    EXPECT_EQ(lines, Lines{"Install python failed"});
}

TEST_F(PythonInstallFlowTest, TheAmplifierComingBackDuringTheWaitIsConnected)
{
    leaveAmplifierAway();
    host->installer = {true, 1000, "successful"};
    returnAtCheck = 3;
    expectHandedOverToTheUpdate(runInstallation());
    EXPECT_EQ(sleepsOf(4000), 3);
    // The polling step and the callback's rescan each list the MIDI inputs.
    EXPECT_EQ(lines, (Lines{"Install python successfully", "Vorra Temo", "Vorra Temo",
                            "Found device and connected!"}));
    // The rest of the bar spread over the 15 whole checks left of the 65 s after the installer's 2 s,
    // in single precision; read at the third check, after two ticks.
    ASSERT_GE(progressAtSleeps.size(), 3u);
    const double step = static_cast<float>(1.0 / 15);
    EXPECT_DOUBLE_EQ(progressAtSleeps.back(), 2 * step);
}

// The connecting screen's scan saw the amplifier on its ports before it left; back on ports of the
// same names, it is still a change for the wait.
TEST_F(PythonInstallFlowTest, AnAmplifierThatAnEarlierScanSawIsConnectedWhenItComesBack)
{
    testing::internal::CaptureStdout();
    ASSERT_EQ(manager().rescan(), 1);
    testing::internal::GetCapturedStdout();
    leaveAmplifierAway();
    host->installer = {true, 1000, "successful"};
    returnAtCheck = 3;
    expectHandedOverToTheUpdate(runInstallation());
    EXPECT_EQ(sleepsOf(4000), 3);
    EXPECT_EQ(lines.back(), "Found device and connected!");
}

TEST_F(PythonInstallFlowTest, AnAmplifierThatStaysAwayTimesOutWithinTheFlowsSixtyFiveSeconds)
{
    struct Case
    {
        const char* name;
        int installerMs;
        int checks;
    };
    // The wait is what is left of 65 s since the flow began, or one check once they have passed;
    // less than a whole check left still makes one.
    for (const Case& c : {Case{"quick installer", 1000, 16}, Case{"installer past the limit", 70000, 1},
                          Case{"less than a check left", 62000, 1}})
    {
        SCOPED_TRACE(c.name);
        leaveAmplifierAway();
        const int before = sleepsOf(4000);
        host->installer = {true, c.installerMs, "successful"};
        expectFailure(runInstallation(), -15);
        EXPECT_EQ(sleepsOf(4000) - before, c.checks);
        ASSERT_FALSE(progressAtSleeps.empty());
        EXPECT_LE(*std::max_element(progressAtSleeps.begin(), progressAtSleeps.end()), 0.99);
        mainComponent->setState(std::make_unique<UpdateResultAppState>(0, 0));
    }
}

// The link and the installer take the whole 65 s, give or take 10 ms: on the mark, as on either side
// of it, the amplifier that came back is still looked for once.
TEST_F(PythonInstallFlowTest, AtTheEndOfTheSixtyFiveSecondsTheAmplifierIsLookedForOnce)
{
    for (const int linkMs : {990, 1000, 1010})
    {
        SCOPED_TRACE(linkMs);
        leaveAmplifierAway();
        checks = 0;
        returnAtCheck = 1;
        const int before = sleepsOf(4000);
        host->files = {"/usr/bin/python"};
        host->link.runsForMs = linkMs;
        host->installer = {true, 64000, "successful"};
        expectHandedOverToTheUpdate(runInstallation());
        EXPECT_EQ(sleepsOf(4000) - before, 1);
        mainComponent->setState(std::make_unique<UpdateResultAppState>(0, 0));
    }
}

TEST_F(PythonInstallFlowTest, ClosingTheWindowDuringTheInstallerLeavesItRunningAndEndsTheWorker)
{
    host->installer = {true, -1, "successful"};
    closeWindowAtSleep(2000, 3);
    EXPECT_EQ(sleepsOf(2000), 3);
    EXPECT_EQ(sleepsOf(4000), 0);
    // Stopping an installer half-way would leave the system worse off than letting it finish.
    EXPECT_EQ(host->kills(), 0);
    EXPECT_FALSE(manager().isPolling());
}

TEST_F(PythonInstallFlowTest, ClosingTheWindowDuringTheLinkStartsNoFurtherCommand)
{
    host->files = {"/usr/bin/python", "/usr/local/bin/python"};
    host->link.runsForMs = -1; // the administrator prompt is still open
    host->version.output = "Python 3.11.2\n";
    closeWindowAtSleep(10, 5);
    // Neither the rest of the link's 30 s nor a version check or an installer (a new prompt for the
    // administrator password) after the window has gone.
    EXPECT_EQ(sleepsOf(10), 5);
    EXPECT_EQ(host->started(), Commands{linkCommand});
    EXPECT_EQ(host->kills(), 0);
    EXPECT_FALSE(manager().isPolling());
}

TEST_F(PythonInstallFlowTest, InstallingScreenShowsThePythonFormOfTheProgressView)
{
    mainComponent->statusBadge = 3;
    mainComponent->progressView->setProgress(0.5);
    showPythonInstallingScreen(mainComponent.get());
    EXPECT_FALSE(mainComponent->initialDeviceInfoView->isVisible());
    EXPECT_FALSE(mainComponent->connectedDeviceInfoView->isVisible());
    EXPECT_FALSE(mainComponent->pythonInstallInfoView->isVisible());
    EXPECT_TRUE(mainComponent->progressView->isVisible());
    EXPECT_TRUE(mainComponent->progressView->isInstallingPython);
    EXPECT_EQ(mainComponent->progressView->progress, 0.0);
    EXPECT_EQ(mainComponent->progressView->titleLabel->getText(), "Installing Python... 0%");
    EXPECT_EQ(mainComponent->statusBadge, 0);
    EXPECT_FALSE(mainComponent->badgeButton->isVisible());
}

TEST_F(PythonInstallFlowTest, TicksNeverPassNinetyNinePercent)
{
    for (const auto& [from, step, to] : {std::tuple{0.0, 0.023, 0.023}, std::tuple{0.98, 0.023, 0.99},
                                         std::tuple{0.99, 0.5, 0.99}, std::tuple{0.2, 0.1, 0.3}})
    {
        mainComponent->progressView->setProgress(from);
        tickPythonProgress(mainComponent.get(), step);
        EXPECT_DOUBLE_EQ(mainComponent->progressView->progress, to);
    }
    finishPythonInstall(mainComponent.get(), -14);
    EXPECT_DOUBLE_EQ(mainComponent->progressView->progress, 1.0);
}

TEST(ElevatedShellCommand, QuotesThePackagePathForTheShellAndTheScript)
{
    EXPECT_EQ(quoteForShell("/A B/p.pkg"), "'/A B/p.pkg'");
    EXPECT_EQ(quoteForShell("/it's/p.pkg"), "'/it'\\''s/p.pkg'");
    const juce::String command = "sudo installer -pkg " + quoteForShell("/x\"y\\z's/p.pkg") + " -target /";
    EXPECT_EQ(
        buildElevatedShellCommand(ElevationMethod::appleScript, command),
        (juce::StringArray{"osascript", "-e",
                           "do shell script \"sudo installer -pkg '/x\\\"y\\\\z'\\\\''s/p.pkg' -target /\" "
                           "with administrator privileges"}));
    EXPECT_EQ(buildElevatedShellCommand(ElevationMethod::polkit, command),
              (juce::StringArray{"pkexec", "sh", "-c", command}));
}

TEST(SystemPythonInstallHost, RunsCommandsAndTellsFilesFromFolders)
{
    SystemPythonInstallHost host;
    auto process = host.createProcess();
    ASSERT_TRUE(process->start({"sh", "-c", "echo Python 2.7.18"}));
    EXPECT_EQ(process->readAllProcessOutput(), "Python 2.7.18\n");
    EXPECT_TRUE(host.isFile("/bin/sh"));
    EXPECT_FALSE(host.isFile("/usr/bin"));
    EXPECT_TRUE(host.getExecutableFile().existsAsFile());
}
