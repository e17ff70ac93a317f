#include "device/sessions/FactoryResetSession.h"

#include "device/link/KXDevice.h"
#include "device/link/SysExFrame.h"

#include <vector>

namespace
{
constexpr uint8_t factoryResetCommand = 0x09;
constexpr uint8_t factoryResetAck = 0x10;
} // namespace

bool FactoryResetSession::execute(KXDevice* device, int32_t slot)
{
    std::vector<uint8_t> request(static_cast<size_t>(sysExFrameBufferSize()), 0);
    const int32_t length =
        buildSysExFrame(static_cast<uint8_t>(slot), factoryResetCommand, target, nullptr, 0, request.data());
    device->send(request.data(), length);

    std::vector<uint8_t> answer(static_cast<size_t>(sysExFrameBufferSize()), 0);
    const int32_t received = device->receive(static_cast<uint32_t>(slot), answer.data(),
                                             static_cast<int32_t>(answer.size()), replyTimeoutMs);
    if (received <= 0)
        return fail(SessionError::NoReply);
    // Only frames reach a reply slot, so the command byte is there.
    if (getSysExCommand(answer.data()) != factoryResetAck)
        return fail(SessionError::WrongReplyCommand);
    return true;
}
