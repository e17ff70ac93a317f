#include "device/catalogue/RequestOperation.h"

#include "device/link/KXDevice.h"
#include "device/link/SysExFrame.h"
#include "device/payload/CMessage.h"
#include "device/payload/StdStringPacker.h"

#include <typeinfo>

namespace kx
{
namespace
{
constexpr size_t frameCapacity = 1024;
constexpr int32_t frameOverhead = 7; // F0 01 slot checksum command sub-command ... F7

// Exactly StdStringPacker, not a class derived from it: only the plain text payload travels raw.
bootloader::StdStringPacker* asRawText(kxmsgpack::CAbstractMessage& message)
{
    if (typeid(message) != typeid(bootloader::StdStringPacker))
        return nullptr;
    return static_cast<bootloader::StdStringPacker*>(&message);
}
} // namespace

bool unpackAnswerPayload(const uint8_t* answer, int32_t n, std::vector<uint8_t>& payload)
{
    const auto packedLength = static_cast<uint32_t>(n > frameOverhead ? n - frameOverhead : 0);
    // Every group of up to eight packed bytes carries one byte of high bits.
    const uint32_t unpackedLength = packedLength - (packedLength + 7) / 8;
    if (unpackedLength > requestPayloadCapacity)
        return false;
    payload.assign(requestPayloadCapacity, 0);
    payload.resize(static_cast<size_t>(unpack7Bit(answer + sysExHeaderSize(), payload.data(), packedLength)));
    return true;
}

int32_t sendFrame(KXDevice& device, int32_t slot, uint8_t command, uint8_t subCommand, const uint8_t* payload,
                  size_t length)
{
    if (length > requestPayloadCapacity)
        return code(SessionError::InvalidRequest);
    std::vector<uint8_t> frame(frameCapacity, 0);
    const int32_t frameLength =
        buildSysExFrame(static_cast<uint8_t>(slot), command, subCommand, length == 0 ? nullptr : payload,
                        static_cast<int32_t>(length), frame.data());
    if (device.send(frame.data(), frameLength) != frameLength)
        return code(SessionError::NoReply);
    return code(SessionError::None);
}

int32_t receiveFramedAnswer(KXDevice& device, int32_t slot, int32_t timeoutMs, uint8_t answerCommand,
                            uint8_t subCommand, std::vector<uint8_t>* answerPayload)
{
    std::vector<uint8_t> answer(frameCapacity, 0);
    const int32_t n = device.receive(static_cast<uint32_t>(slot), answer.data(),
                                     static_cast<int32_t>(answer.size()), timeoutMs);
    if (n <= 0)
        return code(SessionError::NoReply);
    if (getSysExCommand(answer.data()) != answerCommand)
        return code(SessionError::WrongReplyCommand);
    if (getSysExSubCommand(answer.data()) != subCommand)
        return code(SessionError::WrongReplyOperation);
    if (answerPayload != nullptr && !unpackAnswerPayload(answer.data(), n, *answerPayload))
        return code(SessionError::ReplySizeMismatch);
    return code(SessionError::None);
}

int32_t exchangeRaw(KXDevice& device, int32_t slot, int32_t timeoutMs, uint8_t command, uint8_t subCommand,
                    const std::vector<uint8_t>& payload, uint8_t answerCommand,
                    std::vector<uint8_t>* answerPayload)
{
    // A frame the device did not take goes unanswered, and shows as such after the usual wait.
    if (sendFrame(device, slot, command, subCommand, payload.data(), payload.size()) ==
        code(SessionError::InvalidRequest))
        return code(SessionError::InvalidRequest);
    return receiveFramedAnswer(device, slot, timeoutMs, answerCommand, subCommand, answerPayload);
}

bool RequestOperation::packRequest(kxmsgpack::CAbstractMessage& request, std::vector<uint8_t>& payload)
{
    if (const auto* text = asRawText(request))
    {
        if (text->value.size() > requestPayloadCapacity)
            return false;
        payload.assign(text->value.begin(), text->value.end());
        return true;
    }
    payload.assign(requestPayloadCapacity, 0);
    uint8_t* out = nullptr;
    uint32_t outLength = 0;
    if (!request.pack(payload.data(), static_cast<uint32_t>(payload.size()), out, outLength))
        return false;
    // A payload that writes nothing (CNull) leaves out null: the frame goes without one.
    payload.resize(out == nullptr ? 0 : outLength);
    return true;
}

int32_t RequestOperation::sendSetRequest(KXDevice* device, int32_t slot,
                                         kxmsgpack::CAbstractMessage& request) const
{
    std::vector<uint8_t> payload;
    if (device == nullptr || !packRequest(request, payload))
        return code(SessionError::InvalidRequest);
    return exchangeRaw(*device, slot, timeoutMs, setCommand, subCommand, payload, setAnswerCommand);
}

int32_t RequestOperation::sendGetRequest(KXDevice* device, int32_t slot, kxmsgpack::CAbstractMessage& request,
                                         kxmsgpack::CAbstractMessage& response) const
{
    std::vector<uint8_t> payload;
    if (device == nullptr || !packRequest(request, payload))
        return code(SessionError::InvalidRequest);
    std::vector<uint8_t> answer;
    const int32_t result =
        exchangeRaw(*device, slot, timeoutMs, getCommand, subCommand, payload, getAnswerCommand, &answer);
    if (result == code(SessionError::ReplySizeMismatch))
        return code(SessionError::ReplyUnpackFailed); // too long for any response
    if (result != code(SessionError::None))
        return result;
    if (auto* text = asRawText(response))
    {
        text->value.assign(answer.begin(), answer.end());
        return code(SessionError::None);
    }
    if (!response.unpack(answer.data(), static_cast<uint32_t>(answer.size())))
        return code(SessionError::ReplyUnpackFailed);
    return code(SessionError::None);
}

int32_t RequestOperation::sendSetByteRequest(KXDevice* device, int32_t slot, const uint8_t* byte) const
{
    if (device == nullptr || byte == nullptr)
        return code(SessionError::InvalidRequest);
    return exchangeRaw(*device, slot, timeoutMs, setCommand, subCommand, {*byte}, setAnswerCommand);
}
} // namespace kx
