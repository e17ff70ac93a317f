#include "app/states/ConnectingAppState.h"

#include "app/states/ConnectedAppState.h"
#include "app/states/InitialAppStates.h"
#include "app/states/StateHost.h"
#include "app/states/StateWorker.h"
#include "app/views/UiConstants.h"
#include "device/midi/DeviceManager.h"

#include <exception>
#include <iostream>

ConnectingAppState::ConnectingAppState(bool troubleshootingToUse) : troubleshooting(troubleshootingToUse) {}

ConnectingAppState::~ConnectingAppState()
{
    waitForStateWorker(worker);
}

void ConnectingAppState::enter(StateHost* mainComponent)
{
    // The worker stops polling too, but the timer may fire before it does: a polling rescan on the
    // message thread would then wait for the worker's scan, which waits for the message thread.
    kx::DeviceManager::getInstance()->stopPolling();
    const StateTicket ticket = mainComponent->currentStateTicket();
    // The task reads the state: a state replaced before the task runs is gone.
    mainComponent->postUiTask(
        ticket.whileCurrent([mainComponent, this] { showConnectingScreen(mainComponent, this); }));
    mainComponent->triggerAsyncUpdate();
    worker = std::async(std::launch::async, runConnectingTask, mainComponent, this, ticket);
}

void showConnectingScreen(StateHost* mainComponent, ConnectingAppState* state)
{
    if (!state->troubleshooting)
    {
        mainComponent->initialDeviceInfoView->mainButton->setButtonText("Connecting...");
        mainComponent->initialDeviceInfoView->mainButton->setEnabled(false);
    }
    mainComponent->resized();
}

void runConnectingTask(StateHost* mainComponent, ConnectingAppState* state, StateTicket ticket)
{
    auto* manager = kx::DeviceManager::getInstance();
    manager->stopPolling();
    int32_t found = 0;
    try
    {
        found = manager->rescan();
    }
    catch (const std::exception& error)
    {
        // Counts as nothing found: the screen falls back instead of waiting for ever.
        std::cout << "Rescan failed: " << error.what() << std::endl;
    }
    ticket.callAsync([state, found, manager, mainComponent]
                     { finishConnecting(state, found, manager, mainComponent); });
}

void finishConnecting(ConnectingAppState* state, int32_t found, kx::DeviceManager* manager,
                      StateHost* mainComponent)
{
    std::unique_ptr<AppState> fallBack;
    if (state->troubleshooting)
        fallBack = std::make_unique<TroubleshootingAppState>();
    else
        fallBack = std::make_unique<InitialAppState>();

    if (found < 1)
    {
        mainComponent->messageToast->label->setText(textNoDeviceFound, juce::dontSendNotification);
        mainComponent->messageToast->show(3000);
        mainComponent->setState(std::move(fallBack));
        return;
    }
    mainComponent->troubleshootingMode = state->troubleshooting;
    const std::vector<DeviceKey> devices = manager->getDeviceList();
    // The list may have emptied since the count was taken; the check then finds no device.
    if (!devices.empty())
        manager->connect(devices.front());
    fallBack.reset();
    mainComponent->setState(std::make_unique<ConnectedAppState>());
}
