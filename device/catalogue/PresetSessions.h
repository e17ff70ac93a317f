#pragma once

#include "device/catalogue/CatalogueSession.h"

#include <cstdint>
#include <vector>

// Switching presets and the preset-migration settings.

// Switches the preset with a MIDI program change on channel 1 (program = preset + 5 x bank), sent
// raw: no frame, no reply slot, no answer.
class SwitchPresetSession : public CatalogueSession
{
public:
    SwitchPresetSession(uint8_t preset, uint8_t bank) : preset(preset), bank(bank) {}

    // No slot is taken. 8 without a device, 17 for a program above 127 (nothing is sent), 1 when the
    // device does not report both bytes sent.
    bool run(KXDevice* device) override;

    const uint8_t preset;
    const uint8_t bank;
    const uint8_t statusByte = 0xC0;

protected:
    bool execute(KXDevice*, int32_t) override { return true; }
};

// 01/38: switches the preset with a framed request; banks above 127 are refused (17).
class SwitchPresetSessionSysEx : public CatalogueSession
{
public:
    SwitchPresetSessionSysEx(uint8_t preset, uint8_t bank) : preset(preset), bank(bank) {}

    const uint8_t preset;
    const uint8_t bank;

protected:
    bool execute(KXDevice* device, int32_t slot) override;
};

// 02/10: reads the current preset and bank (both 0 when the exchange fails).
class GetCurrentPresetSession : public CatalogueSession
{
public:
    uint8_t preset = 0;
    uint8_t bank = 0;

protected:
    bool execute(KXDevice* device, int32_t slot) override;
};

// 01/3D: the preset-migration version, two bytes.
class SetPresetMigrateVersion : public RawSetSession
{
public:
    explicit SetPresetMigrateVersion(uint16_t presetVersion)
        : RawSetSession(0x3D), presetVersion(presetVersion)
    {
    }

    const uint16_t presetVersion;

protected:
    bool buildPayload(std::vector<uint8_t>& payload) override;
};

// 01/3F: the preset-migration session id, four bytes.
class SetPresetMigrateSessionID : public RawSetSession
{
public:
    explicit SetPresetMigrateSessionID(uint32_t sessionId) : RawSetSession(0x3F), sessionId(sessionId) {}

    const uint32_t sessionId;

protected:
    bool buildPayload(std::vector<uint8_t>& payload) override;
};
