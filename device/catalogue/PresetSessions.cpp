#include "device/catalogue/PresetSessions.h"

#include "common/LittleEndian.h"
#include "device/link/KXDevice.h"
#include "device/payload/PayloadMessages.h"

bool SwitchPresetSession::run(KXDevice* device)
{
    if (device == nullptr)
        return fail(SessionError::NoDevice);
    // A program change carries 0 to 127: a larger number would put a status byte where the program
    // goes (C0 FF would send the amplifier a System Reset).
    const uint32_t program = uint32_t{preset} + 5u * uint32_t{bank};
    if (program > 127)
        return fail(SessionError::InvalidRequest);
    const uint8_t message[] = {statusByte, static_cast<uint8_t>(program)};
    if (device->send(message, sizeof message) != static_cast<int32_t>(sizeof message))
        return fail(SessionError::NoReply);
    return true;
}

bool SwitchPresetSessionSysEx::execute(KXDevice* device, int32_t slot)
{
    if (bank > 127)
        return fail(SessionError::InvalidRequest);
    kxmsgpack::CSwitchPreset request;
    request.value = {preset, bank};
    return finish(operation(0x38).sendSetRequest(device, slot, request));
}

bool GetCurrentPresetSession::execute(KXDevice* device, int32_t slot)
{
    kxmsgpack::CNull request;
    kxmsgpack::CSwitchPreset response;
    if (!finish(operation(0x10).sendGetRequest(device, slot, request, response)))
        return false;
    preset = static_cast<uint8_t>(response.value.preset);
    bank = static_cast<uint8_t>(response.value.bank);
    return true;
}

bool SetPresetMigrateVersion::buildPayload(std::vector<uint8_t>& payload)
{
    payload.resize(2);
    kx::putLittleEndian16(payload.data(), presetVersion);
    return true;
}

bool SetPresetMigrateSessionID::buildPayload(std::vector<uint8_t>& payload)
{
    payload.resize(4);
    kx::putLittleEndian32(payload.data(), sessionId);
    return true;
}
