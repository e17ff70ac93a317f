#pragma once

#include "app/states/AppState.h"
#include "app/states/StateTicket.h"

#include <cstdint>
#include <future>

// Makes sure a Python 2.7 interpreter is in place before the firmware update: links an existing one
// or installs the package that lies in the application's resources, both with administrator rights,
// then waits for the amplifier and hands over to the firmware update (or to the result screen with an
// error code).
class PythonInstallingAppState : public AppState
{
public:
    // Waits for the worker.
    ~PythonInstallingAppState() override;

    void enter(StateHost* mainComponent) override;

    std::future<void> worker;
};

// Result codes of the installation (the result screen shows their texts).
enum PythonInstallResult : int32_t
{
    pythonInstalled = 0,
    pythonInstallerTimedOut = -11,
    pythonInstallerNotStarted = -13,
    pythonInstallerFailed = -14,
    pythonAmplifierTimedOut = -15,
};

// UI task: the progress view in its "Installing Python... " form at 0.
void showPythonInstallingScreen(StateHost* mainComponent);
// The worker; the wait for the amplifier is measured from waitStartTime (the flow's start).
void runPythonInstallTask(PythonInstallingAppState* state, StateHost* mainComponent, StateTicket ticket,
                          uint32_t waitStartTime);
// Message thread: the progress moves on by step, never past 0.99.
void tickPythonProgress(StateHost* mainComponent, double step);
// Message thread: the firmware-updating state on 0, the result screen with code otherwise.
void finishPythonInstall(StateHost* mainComponent, int32_t code);
