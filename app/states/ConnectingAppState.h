#pragma once

#include "app/states/AppState.h"
#include "app/states/StateTicket.h"

#include <cstdint>
#include <future>

namespace kx
{
class DeviceManager;
}

// Rescans the MIDI ports in a worker and connects the first amplifier found, or falls back to the
// initial (or, with the troubleshooting flag, the troubleshooting) screen with a toast.
class ConnectingAppState : public AppState
{
public:
    explicit ConnectingAppState(bool troubleshooting);
    // Waits for the worker.
    ~ConnectingAppState() override;

    void enter(StateHost* mainComponent) override;

    std::future<void> worker;
    const bool troubleshooting;
};

// UI task: the main button reads "Connecting..." and is disabled, unless the flag is set.
void showConnectingScreen(StateHost* mainComponent, ConnectingAppState* state);
// The worker: stops polling, rescans, and hands the number found to finishConnecting while the state
// is still current.
void runConnectingTask(StateHost* mainComponent, ConnectingAppState* state, StateTicket ticket);
// On the message thread: connects the first amplifier found and goes on to the connected state, or
// shows the toast and falls back.
void finishConnecting(ConnectingAppState* state, int32_t found, kx::DeviceManager* manager,
                      StateHost* mainComponent);
