#pragma once

#include "device/sessions/KXDeviceSession.h"

#include <cstdint>

// Resets the main controller (target 0) or the Bluetooth module (target 1) to factory settings.
// The amplifier acknowledges with command 0x10, whatever the sub-command.
class FactoryResetSession : public KXDeviceSession
{
public:
    static constexpr uint8_t mainController = 0;
    static constexpr uint8_t bluetoothModule = 1;

    explicit FactoryResetSession(uint8_t target) : target(target) {}

    const uint8_t target;

protected:
    bool execute(KXDevice* device, int32_t slot) override;
};
