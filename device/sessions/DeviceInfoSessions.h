#pragma once

#include "device/payload/PayloadMessages.h"
#include "device/payload/StdStringPacker.h"
#include "device/sessions/GenericDeviceSession.h"
#include "device/sessions/SessionOperationCode.h"

// The updater's two reads of the amplifier's identity, each answered by a raw text payload.
namespace kx
{
// 02/11, answered with 03/11: the device name in response.value.
using DeviceNameSession = GenericDeviceSession<SessionOperationCode<2, 17>, kxmsgpack::CNull,
                                               SessionOperationCode<3, 17>, bootloader::StdStringPacker, 1>;

// 02/23: the serial number in response.value.
using SerialNumberSession = GenericDeviceSession<SessionOperationCode<2, 35>, kxmsgpack::CNull,
                                                 SessionOperationCode<2, 35>, bootloader::StdStringPacker, 1>;
} // namespace kx
