#include "app/states/PythonInstallFlow.h"

#include "app/states/FirmwareUpdateFlow.h"
#include "app/states/FlowDeviceSteps.h"
#include "app/states/PythonInstallHost.h"
#include "app/states/StateHost.h"
#include "app/states/StateWorker.h"
#include "app/states/UpdateResultAppState.h"
#include "device/link/AmplifierTimings.h"
#include "device/link/Clock.h"
#include "device/midi/DeviceManager.h"
#include "device/midi/MessageThread.h"

#include <algorithm>
#include <iostream>

namespace
{
const juce::String systemPython = "/usr/bin/python";
const juce::String linkedPython = "/usr/local/bin/python";
const juce::String linkCommand = "sudo ln -s /usr/bin/python /usr/local/bin/python";
const juce::String packageName = "python-2.7.18.pkg";

// The link and the version check each get this long.
constexpr uint32_t linkWaitMs = 30000;
// A command's end is checked this often rather than in a busy loop.
constexpr int processCheckPauseMs = 10;
constexpr int installerStartPauseMs = 2000;
constexpr int installerCheckMs = 2000;
constexpr int installerLimitMs = 150000;
// A killed installer normally ends at once; one running with administrator rights may refuse.
constexpr uint32_t installerKillWaitMs = 5000;
constexpr double installerProgressStep = 0.023;
constexpr double progressCeiling = 0.99;
// The return wait's timings, counted like the 32-bit millisecond counter.
constexpr auto amplifierWaitMs = static_cast<uint32_t>(kx::timing::returnLimitMs);
constexpr auto amplifierCheckMs = static_cast<uint32_t>(kx::timing::returnCheckMs);

// A 32-bit millisecond counter, as the wait's start is kept; differences survive its wrap.
uint32_t millisecondCounter()
{
    return static_cast<uint32_t>(kx::nowMs());
}

bool isFlowClosing(StateHost* mainComponent)
{
    return mainComponent->isClosing();
}

// Stops early when the window closes: the close waits for the worker.
void waitForProcessEnd(HostProcess& process, uint32_t limitMs, StateHost* mainComponent)
{
    const uint32_t start = millisecondCounter();
    while (process.isRunning() && millisecondCounter() - start < limitMs && !isFlowClosing(mainComponent))
        kx::sleepFor(processCheckPauseMs);
}

// Links the system's interpreter into /usr/local/bin; true when that one then reports Python 2.7.
bool linkExistingPython(PythonInstallHost& host, HostProcess& process, StateHost* mainComponent)
{
    if (!process.start(host.elevatedShellCommand(linkCommand)))
        std::cout << "Create symbolic link failed!" << std::endl;
    waitForProcessEnd(process, linkWaitMs, mainComponent);
    if (isFlowClosing(mainComponent) || !host.isFile(linkedPython))
        return false;
    if (!process.start({linkedPython, "--version"}))
    {
        std::cout << "Check python version failed!" << std::endl;
        return false;
    }
    // Its output is read only once it has ended: reading waits for the end, which might never come.
    waitForProcessEnd(process, linkWaitMs, mainComponent);
    if (process.isRunning())
    {
        process.kill();
        return false;
    }
    if (!process.readAllProcessOutput().startsWith("Python 2.7"))
        return false;
    std::cout << "Python symbolic link created" << std::endl;
    return true;
}

int32_t installPython(PythonInstallHost& host, HostProcess& process, StateHost* mainComponent,
                      const StateTicket& ticket)
{
    const juce::String package = host.getExecutableFile()
                                     .getChildFile("Contents")
                                     .getChildFile("Resources")
                                     .getChildFile(packageName)
                                     .getFullPathName();
    // No new administrator prompt once the window is closing.
    if (isFlowClosing(mainComponent))
        return pythonInstallerTimedOut; // not shown: the window is closing
    // Quoted: the application may lie in a folder whose name holds quotes or blanks.
    if (!process.start(
            host.elevatedShellCommand("sudo installer -pkg " + quoteForShell(package) + " -target /")))
    {
        std::cout << "Call installer script failed!" << std::endl;
        return pythonInstallerNotStarted;
    }

    kx::sleepFor(installerStartPauseMs);
    for (int waited = 0; process.isRunning() && waited < installerLimitMs; waited += installerCheckMs)
    {
        if (isFlowClosing(mainComponent))
            return pythonInstallerTimedOut; // not shown: the window is closing
        kx::sleepFor(installerCheckMs);
        ticket.callAsync([mainComponent] { tickPythonProgress(mainComponent, installerProgressStep); });
    }

    int32_t result = pythonInstalled;
    if (process.isRunning())
    {
        process.kill();
        waitForProcessEnd(process, installerKillWaitMs, mainComponent);
        result = pythonInstallerTimedOut;
    }
    // Its output is complete only at its end: reading a survivor would wait for that end, maybe for ever.
    if (process.isRunning())
    {
        std::cout << "Install python failed" << std::endl;
        return pythonInstallerTimedOut;
    }
    if (process.readAllProcessOutput().contains("successful"))
    {
        std::cout << "Install python successfully" << std::endl;
        return pythonInstalled;
    }
    std::cout << "Install python failed" << std::endl;
    return result == pythonInstallerTimedOut ? result : pythonInstallerFailed;
}

double progressOnMessageThread(StateHost* mainComponent)
{
    double progress = 0.0;
    kx::runOnMessageThread([&] { progress = mainComponent->progressView->progress; });
    return progress;
}

// What is left of the 65 s since the flow started (4 s once they have passed), in 4000-ms checks.
int32_t waitForAmplifier(kx::DeviceManager& manager, StateHost* mainComponent, const StateTicket& ticket,
                         uint32_t waitStartTime)
{
    const uint32_t elapsed = millisecondCounter() - waitStartTime;
    // At exactly 65 s nothing is left, and a wait of nothing would never look for the amplifier.
    const uint32_t remaining = elapsed < amplifierWaitMs ? amplifierWaitMs - elapsed : amplifierCheckMs;
    // Less than one whole check left still makes one check, which may fill the bar (up to the cap).
    const uint32_t checks = std::max<uint32_t>(1, remaining / amplifierCheckMs);
    const auto step = static_cast<float>((1.0 - progressOnMessageThread(mainComponent)) / checks);

    // remaining is at most the whole wait, so it fits an int.
    waitForAmplifierReturn(
        manager, static_cast<int>(remaining), [mainComponent] { return isFlowClosing(mainComponent); },
        [&] { ticket.callAsync([mainComponent, step] { tickPythonProgress(mainComponent, step); }); });
    return currentDeviceOnMessageThread(manager) != nullptr ? pythonInstalled : pythonAmplifierTimedOut;
}
} // namespace

PythonInstallingAppState::~PythonInstallingAppState()
{
    waitForStateWorker(worker);
}

void PythonInstallingAppState::enter(StateHost* mainComponent)
{
    const StateTicket ticket = mainComponent->currentStateTicket();
    mainComponent->postUiTask(
        [mainComponent, ticket]
        {
            if (ticket.isCurrent())
                showPythonInstallingScreen(mainComponent);
        });
    mainComponent->triggerAsyncUpdate();
    // The wait for the amplifier counts from here: the installation's time is part of it.
    mainComponent->waitStartTime = millisecondCounter();
    worker = std::async(std::launch::async, runPythonInstallTask, this, mainComponent, ticket,
                        mainComponent->waitStartTime);
}

void showPythonInstallingScreen(StateHost* mainComponent)
{
    showProgressScreen(mainComponent, true, 0);
}

void runPythonInstallTask(PythonInstallingAppState*, StateHost* mainComponent, StateTicket ticket,
                          uint32_t waitStartTime)
{
    auto& manager = *kx::DeviceManager::getInstance();
    pollForReturningAmplifier(manager);

    const auto host = PythonInstallHost::get();
    auto process = host->createProcess();
    int32_t result = pythonInstalled;
    if (!host->isFile(systemPython) || !linkExistingPython(*host, *process, mainComponent))
        result = installPython(*host, *process, mainComponent, ticket);
    if (result == pythonInstalled)
        result = waitForAmplifier(manager, mainComponent, ticket, waitStartTime);

    manager.stopPolling();
    ticket.callAsync([mainComponent, result] { finishPythonInstall(mainComponent, result); });
    // Closes the handles; a process still running goes on by itself.
    process.reset();
}

void tickPythonProgress(StateHost* mainComponent, double step)
{
    const double progress = mainComponent->progressView->progress;
    mainComponent->progressView->setProgress(std::min(progress + step, progressCeiling));
}

void finishPythonInstall(StateHost* mainComponent, int32_t code)
{
    std::unique_ptr<AppState> next;
    if (code != pythonInstalled)
        next = std::make_unique<UpdateResultAppState>(UpdateResultKind::Failed, code);
    else
        next = std::make_unique<VorraTemoFwUpdatingAppState>();
    mainComponent->progressView->setProgress(1.0);
    mainComponent->setState(std::move(next));
}
