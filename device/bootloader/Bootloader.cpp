#include "device/bootloader/Bootloader.h"

#include "device/link/Clock.h"
#include "device/link/KXDevice.h"
#include "device/link/SysExFrame.h"

#include <algorithm>
#include <cstring>

namespace bootloader
{
namespace
{
int32_t buildNamedMessage(uint8_t* out, const char* name, const uint8_t* args, int32_t argCount)
{
    const auto nameLength = static_cast<int32_t>(std::strlen(name));
    out[0] = 0xF0;
    std::memcpy(out + 1, name, static_cast<size_t>(nameLength));
    if (argCount > 0)
        std::memcpy(out + 1 + nameLength, args, static_cast<size_t>(argCount));
    out[1 + nameLength + argCount] = 0xF7;
    return nameLength + argCount + 2;
}

bool sendMessage(KXDevice& device, const uint8_t* bytes, int32_t len)
{
    return device.send(bytes, len) != -1;
}
} // namespace

bool sendRequest(KXDevice& device, int32_t slot, const uint8_t* bytes, int32_t len)
{
    // The bootloader's answers carry nothing that ties them to their request, so an answer that came
    // after its wait gave up, or came twice, would otherwise be taken for the answer to this one.
    device.discardPending(static_cast<uint32_t>(slot));
    return sendMessage(device, bytes, len);
}

int32_t buildGetFwStatus(uint8_t* out)
{
    return buildNamedMessage(out, "GetFwStatus", nullptr, 0);
}

int32_t buildSetFwStatus(uint8_t* out, uint8_t value)
{
    return buildNamedMessage(out, "SetFwStatus", &value, 1);
}

int32_t buildGetFwInfo(uint8_t* out)
{
    return buildNamedMessage(out, "GetFwInfo", nullptr, 0);
}

bool isAnswer(const uint8_t* bytes, int32_t len, const char* name, int32_t minLength)
{
    const auto nameLength = static_cast<int32_t>(std::strlen(name));
    return len >= minLength && len > nameLength &&
           std::memcmp(bytes + 1, name, static_cast<size_t>(nameLength)) == 0;
}

int32_t receiveAnswer(KXDevice& device, int32_t slot, MessageBuffer& reply, const char* name,
                      int32_t minLength, int32_t timeoutMs)
{
    const std::shared_ptr<kx::Clock> clock = kx::Clock::get();
    const int64_t deadline = clock->nowMs() + int64_t{timeoutMs} * kx::timing::bootloaderAnswerWaitLimit;
    for (;;)
    {
        const int64_t left = deadline - clock->nowMs();
        // A receive with 0 would wait without limit.
        if (left < 1)
            return -1;
        reply.fill(0);
        const int32_t len = device.receive(static_cast<uint32_t>(slot), reply.data(), messageBufferSize,
                                           static_cast<int32_t>(std::min<int64_t>(timeoutMs, left)));
        if (len <= 0 || isAnswer(reply.data(), len, name, minLength))
            return len;
    }
}
} // namespace bootloader

using namespace bootloader;

bool getFwStatus(KXDevice* device, int32_t slot, MessageBuffer& sendBuffer, MessageBuffer& replyBuffer,
                 uint8_t& status)
{
    if (device == nullptr ||
        !sendRequest(*device, slot, sendBuffer.data(), buildGetFwStatus(sendBuffer.data())))
        return false;
    if (receiveAnswer(*device, slot, replyBuffer, "RetFwStatus", retFwStatusMinLength) <= 0)
        return false;
    status = replyBuffer[retFwStatusValueIndex];
    return true;
}

bool setFwStatus(KXDevice* device, uint8_t value, MessageBuffer& sendBuffer)
{
    return device != nullptr &&
           sendMessage(*device, sendBuffer.data(), buildSetFwStatus(sendBuffer.data(), value));
}

bool getFwInfo(KXDevice* device, int32_t slot, MessageBuffer& sendBuffer, MessageBuffer& replyBuffer,
               FirmwareInfo& info)
{
    if (device == nullptr ||
        !sendRequest(*device, slot, sendBuffer.data(), buildGetFwInfo(sendBuffer.data())))
        return false;
    const int32_t len = receiveAnswer(*device, slot, replyBuffer, "RetFwInfo", retFwInfoPayloadIndex + 1);
    if (len <= 0)
        return false;

    // The record runs up to the first F7; a message cut at the buffer's end has none, and then the
    // bytes up to the buffer's last are taken. The received length is deliberately not used.
    int32_t end = retFwInfoPayloadIndex;
    while (end <= retFwInfoLastPackedIndex && replyBuffer[static_cast<size_t>(end)] != 0xF7)
        ++end;

    // A long answer unpacks to more than a record: unpack into scratch room and keep the first 92
    // bytes; a short one leaves the rest of the record zero.
    uint8_t unpacked[fwInfoUnpackCapacity] = {};
    unpack7Bit(replyBuffer.data() + retFwInfoPayloadIndex, unpacked,
               static_cast<uint32_t>(end - retFwInfoPayloadIndex));
    info = FirmwareInfo::fromBytes(unpacked);
    return true;
}
