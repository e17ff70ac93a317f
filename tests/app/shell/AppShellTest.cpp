#include "app/shell/AmbrelFwUpgradeLauncherApplication.h"
#include "app/shell/MainComponent.h"
#include "device/midi/KXUsbMidiTz.h"
#include "sim/BootloaderMessages.h"
#include "support/CaseName.h"
#include "tests/app/AppFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The framework installs its X error handlers only in a standalone application; without them the
// first X error of a display with no window manager ends the process. The rest of what this mark
// changes (the thread's name, a Ctrl-C handler) does not matter to the tests.
const bool behaveAsStandalone = []
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    return true;
}();

struct CommandLineCase : kxtest::NamedCase
{
    // Plain strings: the cases outlive the framework, whose objects count leaks at its shut-down.
    std::vector<std::string> args;
    const char* expectedOutput; // the whole standard output
    int expectedExitCode;
};

class CommandLineModes : public ::testing::TestWithParam<CommandLineCase>
{
};

// The real executable, without a display and without MIDI ports: it finds no amplifier.
TEST_P(CommandLineModes, theFirstArgumentAloneChoosesTheTaskAndTheExitCodeTellsItsOutcome)
{
    const CommandLineCase& c = GetParam();
    juce::StringArray command{"/usr/bin/env", "-u", "DISPLAY", KX_UPDATER_PATH};
    for (const std::string& arg : c.args)
        command.add(arg);
    juce::ChildProcess child;
    ASSERT_TRUE(child.start(command, juce::ChildProcess::wantStdOut));
    const juce::String output = child.readAllProcessOutput();
    ASSERT_TRUE(child.waitForProcessToFinish(30000));
    EXPECT_EQ(output.toStdString(), c.expectedOutput);
    EXPECT_EQ(static_cast<int>(child.getExitCode()), c.expectedExitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Updater, CommandLineModes,
    ::testing::Values(
        CommandLineCase{"python", {"--python"}, "Don't need to install Python in Windows\n", 0},
        CommandLineCase{"pythonIgnoresFurtherArguments",
                        {"--python", "--reset"},
                        "Don't need to install Python in Windows\n",
                        0},
        CommandLineCase{"resetIgnoresFurtherArguments", {"--reset", "--python"}, "No device found\n", 1},
        CommandLineCase{"pathWithAFileLooksForTheAmplifier",
                        {"--path", KX_TEST_DATA_DIR "/app/shell/AppShellTest.cpp"},
                        "No device found\n",
                        1},
        // A missing file is refused before the amplifier is looked for.
        CommandLineCase{"pathWithoutAFile",
                        {"--path"},
                        "No firmware file given after --path (error 15); nothing was sent to the amplifier\n"
                        "Firmware upgrade failed!\n",
                        15},
        // This platform has no vendor library for the Bluetooth module.
        CommandLineCase{"bluetooth",
                        {"--bt"},
                        "The Bluetooth module cannot be updated on this platform: the vendor library that "
                        "writes its firmware is not available\n",
                        1},
        // Not a mode word: the window is chosen, and without a display it cannot open.
        CommandLineCase{"capitalsAreNoModeWord", {"--PATH", "image.bin"}, "", 1},
        CommandLineCase{"noArgumentOpensTheWindow", {}, "", 1}),
    kxtest::CaseName{});

TEST(ApplicationShutdown, releasesTheAmplifierThatAQuitFromTheResultScreenLeftOpen)
{
    kxsim::ScopedVirtualMidi midi;
    kxsim::SimulatedAmplifier amp(*midi, kxtest::makeKey(0x23));
    kxtest::setRegistry(
        {{amp.getKey(), midi->indexOf(amp.inputPortId()), midi->indexOf(amp.outputPortId())}});
    auto* manager = kx::DeviceManager::getInstance();
    ASSERT_NE(manager->connect(amp.getKey()), nullptr);
    {
        AmbrelFwUpgradeLauncherApplication app;
        app.shutdown();
    }
    EXPECT_EQ(manager->getCurrentDevice(), nullptr);
    EXPECT_TRUE(amp.receivedMessages().empty()) << "nothing is sent on the way out";
    kxtest::setRegistry({});
}

// Opening a top-level window needs an X display: these run under xvfb-run (see tests/CMakeLists.txt).
class MainWindowTest : public kxtest::AppTest
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";
        AppTest::SetUp();
    }

    void TearDown() override
    {
        if (IsSkipped())
            return;
        window.reset();
        AppTest::TearDown();
    }

    MainComponent* content() const { return dynamic_cast<MainComponent*>(window->getContentComponent()); }

    std::unique_ptr<AmbrelFwUpgradeLauncherApplication::MainWindow> window;
};

TEST_F(MainWindowTest, opensOneCentredResizableWindowWithTheSystemTitleBarAroundTheMainComponent)
{
    window = std::make_unique<AmbrelFwUpgradeLauncherApplication::MainWindow>("Vorra Temo Firmware Updater");
    kxtest::pumpFor(50);
    EXPECT_EQ(window->getName(), "Vorra TEMO Firmware Updater");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isOnDesktop());
    EXPECT_TRUE(window->isUsingNativeTitleBar());
    EXPECT_TRUE(window->isResizable());
    ASSERT_NE(content(), nullptr);
    EXPECT_EQ(content()->getWidth(), 375);
    EXPECT_EQ(content()->getHeight(), 667);
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_NEAR(window->getBounds().getCentreX(), area.getCentreX(), 1);
    EXPECT_NEAR(window->getBounds().getCentreY(), area.getCentreY(), 1);
}

TEST_F(MainWindowTest, closingWithAnAmplifierSendsTheNormalStatusOnceThenReleasesIt)
{
    kxsim::SimulatedAmplifier amp(*midi, kxtest::makeKey(0x21));
    window = std::make_unique<AmbrelFwUpgradeLauncherApplication::MainWindow>("Vorra Temo Firmware Updater");
    ASSERT_EQ(manager().rescan(), 1);
    ASSERT_NE(manager().connect(amp.getKey()), nullptr);
    const size_t before = amp.receivedMessages().size();

    window->closeButtonPressed();

    ASSERT_TRUE(amp.waitForHandled(before + 1));
    const auto received = amp.receivedMessages();
    ASSERT_EQ(received.size(), before + 1);
    EXPECT_EQ(received.back(), kxtest::rawMessage("SetFwStatus", {1}));
    EXPECT_EQ(manager().getCurrentDevice(), nullptr);
    EXPECT_FALSE(manager().isPolling());
    EXPECT_EQ(content()->getCurrentState(), nullptr) << "the states end before the device goes";
}

TEST_F(MainWindowTest, closingWithoutAnAmplifierSendsNothingAndStopsPolling)
{
    kxsim::SimulatedAmplifier amp(*midi, kxtest::makeKey(0x22));
    window = std::make_unique<AmbrelFwUpgradeLauncherApplication::MainWindow>("Vorra Temo Firmware Updater");
    ASSERT_TRUE(manager().isPolling());
    window->closeButtonPressed();
    kxtest::pumpFor(50);
    EXPECT_TRUE(amp.receivedMessages().empty());
    EXPECT_FALSE(manager().isPolling());
}
} // namespace
