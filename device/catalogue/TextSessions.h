#pragma once

#include "device/catalogue/CatalogueSession.h"

#include <cstdint>
#include <string>

// Framed texts: sets of one text (cut to 31 characters) and the serial number read as a text.

// 01/<SubCommand>: one text as a kxmsgpack::CString, acknowledged by 04/<SubCommand>.
template <uint8_t SubCommand>
class SetTextSession : public CatalogueSession
{
public:
    explicit SetTextSession(std::string text) : text(std::move(text)) {}

    const std::string text;

protected:
    bool execute(KXDevice* device, int32_t slot) override;
};

// Writes the device name that the name read (02/11) returns.
using SetDeviceNameSession = SetTextSession<0x11>;
using SetText17Session = SetTextSession<0x17>;
// Writes the serial number that the serial read (02/23) returns.
using SetSerialNumberSession = SetTextSession<0x23>;

extern template class SetTextSession<0x11>;
extern template class SetTextSession<0x17>;
extern template class SetTextSession<0x23>;

// 02/23 answered with a kxmsgpack::CString: the serial number up to its first zero byte.
class ReadSerialNumberTextSession : public CatalogueSession
{
public:
    std::string serialNumber;

protected:
    bool execute(KXDevice* device, int32_t slot) override;
};
