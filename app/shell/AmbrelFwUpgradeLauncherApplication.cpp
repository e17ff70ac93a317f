#include "app/shell/AmbrelFwUpgradeLauncherApplication.h"

#include "app/shell/ConsoleModes.h"
#include "app/shell/MainComponent.h"
#include "device/bootloader/Bootloader.h"
#include "device/midi/DeviceManager.h"
#include "device/midi/KXUsbMidiTz.h"

#include <iostream>

AmbrelFwUpgradeLauncherApplication::~AmbrelFwUpgradeLauncherApplication()
{
    mainWindow.reset();
}

const juce::String AmbrelFwUpgradeLauncherApplication::getApplicationName()
{
    return "Vorra Temo Firmware Updater";
}

const juce::String AmbrelFwUpgradeLauncherApplication::getApplicationVersion()
{
    return "1.0.0";
}

bool AmbrelFwUpgradeLauncherApplication::moreThanOneInstanceAllowed()
{
    return true;
}

int AmbrelFwUpgradeLauncherApplication::runConsoleMode(const juce::StringArray& args)
{
    const juce::String first = args.isEmpty() ? juce::String() : args[0];
    bool succeeded = true;
    // Compared exactly: "--PATH" is no mode word.
    if (first == "--path")
    {
        const ConsoleTaskOutcome outcome =
            runFirmwareFromPathTask(args.size() > 1 ? args[1].toStdString() : std::string());
        // A refused file exits with its own code: the amplifier was not touched.
        if (outcome.refusal != 0)
            return outcome.refusal;
        succeeded = outcome.result;
    }
    // A failed step counts even where the task's own result leaves it out (the module's reset, the
    // download after the mode switch): a script must not take a failure for success.
    else if (first == "--reset")
        succeeded = runFactoryResetTask().everyStepSucceeded;
    else if (first == "--bt")
        succeeded = runBluetoothModuleUpdateTask().everyStepSucceeded;
    else if (first == "--python")
        std::cout << "Don't need to install Python in Windows" << std::endl;
    else
        return noConsoleMode;
    return succeeded ? 0 : 1;
}

void AmbrelFwUpgradeLauncherApplication::initialise(const juce::String&)
{
    // The framework splits the process's own command line; the string it passes is not used.
    const int consoleResult = runConsoleMode(getCommandLineParameterArray());
    if (consoleResult != noConsoleMode)
    {
        setApplicationReturnValue(consoleResult);
        systemRequestedQuit();
        return;
    }
    // A window needs a display: without one the framework would crash while placing it.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "No display to open the updater's window on; the command-line modes "
                     "(--path <file>, --reset, --bt) need none."
                  << std::endl;
        setApplicationReturnValue(1);
        systemRequestedQuit();
        return;
    }
    mainWindow.reset();
    mainWindow = std::make_unique<MainWindow>(getApplicationName());
}

void AmbrelFwUpgradeLauncherApplication::shutdown()
{
    mainWindow.reset();
    // After "Done" the amplifier is still open: its ports close here, while the framework that
    // opened them still exists, not in the device manager's static destruction at exit.
    auto* manager = kx::DeviceManager::getInstance();
    manager->stopPolling();
    manager->disconnect();
}

void AmbrelFwUpgradeLauncherApplication::anotherInstanceStarted(const juce::String&) {}

void AmbrelFwUpgradeLauncherApplication::systemRequestedQuit()
{
    quit();
}

AmbrelFwUpgradeLauncherApplication::MainWindow::MainWindow(const juce::String& name)
    : juce::DocumentWindow(name,
                           juce::Desktop::getInstance().getDefaultLookAndFeel().findColour(
                               juce::ResizableWindow::backgroundColourId),
                           juce::DocumentWindow::allButtons, true)
{
    setUsingNativeTitleBar(true);
    setContentOwned(new MainComponent(), true);
    setResizable(true, true);
    centreWithSize(getWidth(), getHeight());
    setName("Vorra TEMO Firmware Updater");
    setVisible(true);
}

AmbrelFwUpgradeLauncherApplication::MainWindow::~MainWindow() = default;

void AmbrelFwUpgradeLauncherApplication::MainWindow::closeButtonPressed()
{
    // The current state's worker may be using the amplifier: it ends before the device goes away.
    if (auto* main = dynamic_cast<MainComponent*>(getContentComponent()))
        main->endStates();

    auto* manager = kx::DeviceManager::getInstance();
    if (KXUsbMidiTz* device = manager->getCurrentDevice())
    {
        bootloader::MessageBuffer buffer{};
        setFwStatus(device, static_cast<uint8_t>(FwStatus::Normal), buffer);
    }
    manager->stopPolling();
    manager->disconnect();
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
