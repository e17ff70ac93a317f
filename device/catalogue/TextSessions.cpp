#include "device/catalogue/TextSessions.h"

#include "device/payload/PayloadMessages.h"

#include <cstring>

template <uint8_t SubCommand>
bool SetTextSession<SubCommand>::execute(KXDevice* device, int32_t slot)
{
    kxmsgpack::CString request;
    kxmsgpack::setStringField(request.value.length, request.value.text, text);
    return finish(operation(SubCommand).sendSetRequest(device, slot, request));
}

template class SetTextSession<0x11>;
template class SetTextSession<0x17>;
template class SetTextSession<0x23>;

bool ReadSerialNumberTextSession::execute(KXDevice* device, int32_t slot)
{
    kxmsgpack::CNull request;
    kxmsgpack::CString response;
    if (!finish(operation(0x23).sendGetRequest(device, slot, request, response)))
        return false;
    const char* const text = response.value.text;
    serialNumber.assign(text, strnlen(text, kxmsgpack::textCapacity));
    return true;
}
