#pragma once

#include "app/states/AppState.h"

#include <future>

namespace kx
{
class DeviceManager;
}

// The initial screen: asks for the amplifier on USB, closes any device and watches the MIDI ports.
class InitialAppState : public AppState
{
public:
    void enter(StateHost* mainComponent) override;
};

// Explains how to start the amplifier's update mode; polling goes on under it.
class VorraTemoButtonPromptAppState : public AppState
{
public:
    void enter(StateHost* mainComponent) override;

private:
    std::future<void> worker; // never started
};

// The troubleshooting page; polling stays as it was.
class TroubleshootingAppState : public AppState
{
public:
    void enter(StateHost* mainComponent) override;

private:
    std::future<void> worker; // never started
};

// The devices-changed callback that InitialAppState installs: a change of the found amplifiers leads
// to the connecting state, from whatever screen polling runs under.
void onInitialDevicesChanged(StateHost* mainComponent, kx::DeviceManager* manager);

// UI tasks of these screens; each ends with StateHost::resized.
void showInitialScreen(StateHost* mainComponent);
void showButtonPromptScreen(StateHost* mainComponent);
void showTroubleshootingScreen(StateHost* mainComponent);
