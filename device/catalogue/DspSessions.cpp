#include "device/catalogue/DspSessions.h"

#include "device/payload/PayloadMessages.h"

#include <vector>

bool SetDspParamSession::execute(KXDevice* device, int32_t slot)
{
    kxmsgpack::CSetDspParam request;
    kxmsgpack::setStringField(request.value.nameLength, request.value.name, name);
    request.value.index = index;
    request.value.value = value;
    std::vector<uint8_t> payload(kx::requestPayloadCapacity, 0);
    uint8_t* out = nullptr;
    uint32_t length = 0;
    if (!request.pack(payload.data(), static_cast<uint32_t>(payload.size()), out, length))
        return fail(SessionError::InvalidRequest);
    return finish(kx::sendFrame(*device, slot, kx::setCommand, 0x04, payload.data(), length));
}

bool GetDspParamSession::execute(KXDevice* device, int32_t slot)
{
    kxmsgpack::CGetDspParam request;
    kxmsgpack::setStringField(request.value.nameLength, request.value.name, name);
    request.value.index = index;
    kxmsgpack::CFloat response;
    if (!finish(operation(0x04).sendGetRequest(device, slot, request, response)))
        return false;
    value = response.value;
    return true;
}

bool ReplaceDspModuleSession::execute(KXDevice* device, int32_t slot)
{
    kxmsgpack::CReplaceDspModule request;
    kxmsgpack::setStringField(request.value.firstNameLength, request.value.firstName, firstName);
    kxmsgpack::setStringField(request.value.secondNameLength, request.value.secondName, secondName);
    return finish(operation(0x06).sendSetRequest(device, slot, request));
}

bool SetDspOnOffSession::execute(KXDevice* device, int32_t slot)
{
    kxmsgpack::CSetDspOnOff request;
    kxmsgpack::setStringField(request.value.nameLength, request.value.name, name);
    request.value.on = on;
    return finish(operation(0x15).sendSetRequest(device, slot, request));
}

bool GetDspOnOffSession::execute(KXDevice* device, int32_t slot)
{
    kxmsgpack::CString request;
    kxmsgpack::setStringField(request.value.length, request.value.text, name);
    kxmsgpack::CBool response;
    if (!finish(operation(0x15).sendGetRequest(device, slot, request, response)))
        return false;
    on = response.value;
    return true;
}
