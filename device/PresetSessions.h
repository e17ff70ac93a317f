#pragma once

#include "device/CatalogueSession.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Switching presets and the preset-migration settings.

// Switches the preset with a MIDI program change on channel 1 (program = preset + 5 x bank), sent
// raw: no frame, no reply slot, no answer.
class SwitchPresetSession : public CatalogueSession
{
public:
    SwitchPresetSession(uint8_t preset, uint8_t bank) : preset(preset), bank(bank) {}

    // No slot is taken. 8 without a device, 17 for a program above 255; otherwise true when the
    // device reports both bytes sent.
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

// 01/<SubCommand>: one number as its little-endian bytes.
template <uint8_t SubCommand, typename Number>
class SetNumberSession : public RawSetSession
{
public:
    explicit SetNumberSession(Number number) : RawSetSession(SubCommand), number(number) {}

    const Number number;

protected:
    bool buildPayload(std::vector<uint8_t>& payload) override
    {
        payload.resize(sizeof(Number));
        for (size_t i = 0; i < sizeof(Number); ++i)
            payload[i] = static_cast<uint8_t>(number >> (8 * i));
        return true;
    }
};

// 01/3D: the preset-migration version, two bytes.
using SetPresetMigrateVersion = SetNumberSession<0x3D, uint16_t>;

// 01/3F: the preset-migration session id, four bytes.
using SetPresetMigrateSessionID = SetNumberSession<0x3F, uint32_t>;
