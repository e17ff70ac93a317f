#pragma once

#include "device/link/KXDevice.h"
#include "device/link/MessageCodec.h"
#include "device/link/SysExFrame.h"
#include "device/sessions/KXDeviceSession.h"
#include "device/sessions/SessionFailures.h"

#include <memory>

namespace kx
{
// A framed request with a payload and its answer's payload. Failures are thrown as the types of
// SessionFailures.h and the codec's ChecksumMismatched, all std::runtime_error. The answer's command
// and sub-command are not compared: the reply slot already ties the answer to this request. Variant
// is 1 in every instance.
template <typename RequestCode, typename Request, typename ResponseCode, typename Response, int Variant>
class GenericDeviceSession : public KXDeviceSession,
                             public std::enable_shared_from_this<
                                 GenericDeviceSession<RequestCode, Request, ResponseCode, Response, Variant>>
{
public:
    RequestCode requestCode;
    Request request;
    ResponseCode responseCode;
    Response response;

protected:
    bool execute(KXDevice* device, int32_t slot) override
    {
        const auto frameCapacity = static_cast<uint32_t>(sysExFrameBufferSize());
        ByteVector payload(frameCapacity, 0);
        uint8_t* packed = nullptr;
        uint32_t packedLength = 0;
        if (!request.pack(payload.data(), frameCapacity, packed, packedLength))
            throw MessagePackFailed();
        payload.resize(packedLength);

        const auto slotByte = static_cast<uint8_t>(slot);
        const ByteVector frame =
            TrelSeriesStackCodec(slotByte, requestCode.command, requestCode.subCommand).encode(payload);
        device->send(frame.data(), static_cast<int32_t>(frame.size()));

        ByteVector answer(frameCapacity, 0);
        const int32_t received = device->receive(static_cast<uint32_t>(slot), answer.data(),
                                                 static_cast<int32_t>(answer.size()), replyTimeoutMs);
        if (received < 0)
            throw DeviceReadingTimeout();
        // An answer longer than the buffer comes cut, without its F7 (whole frames end with one);
        // the checksum of the bytes left may still happen to match, so it is refused here.
        if (received == static_cast<int32_t>(answer.size()) && answer.back() != 0xF7)
            throw MessageUnpackFailed();
        answer.resize(static_cast<size_t>(received));

        const ByteVector answerPayload =
            TrelSeriesStackCodec(slotByte, responseCode.command, responseCode.subCommand).decode(answer);
        if (!response.unpack(answerPayload.data(), static_cast<uint32_t>(answerPayload.size())))
            throw MessageUnpackFailed();
        return true;
    }
};
} // namespace kx
