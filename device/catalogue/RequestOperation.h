#pragma once

#include "device/link/AmplifierTimings.h"
#include "device/sessions/SessionError.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class KXDevice;

namespace kxmsgpack
{
class CAbstractMessage;
}

// The framed request/answer steps that the catalogue sessions share. Every helper returns a
// SessionError code (0 on success) and prints and throws nothing.
namespace kx
{
// A request payload is built in, and an answer payload unpacked into, a buffer of this size; a
// payload that would not fit is refused rather than cut.
constexpr size_t requestPayloadCapacity = 768;

constexpr uint8_t setCommand = 0x01;
constexpr uint8_t setAnswerCommand = 0x04;
constexpr uint8_t getCommand = 0x02;
constexpr uint8_t getAnswerCommand = 0x03;

// The payload bytes of a received frame of n bytes, or false when they would not fit the payload
// buffer: a longer answer is not one the operation expects.
bool unpackAnswerPayload(const uint8_t* answer, int32_t n, std::vector<uint8_t>& payload);

// Sends one frame on slot: 0 when the device wrote all of it, 1 when it did not (a closed output):
// what was not sent cannot be answered, and 17 when the payload does not fit the payload buffer
// (nothing is sent then).
int32_t sendFrame(KXDevice& device, int32_t slot, uint8_t command, uint8_t subCommand, const uint8_t* payload,
                  size_t length);

// Waits on slot for the answer and checks its command and sub-command bytes (codes 1, 2, 3). On
// success answerPayload, when given, receives the unpacked payload (7 when it would not fit).
int32_t receiveFramedAnswer(KXDevice& device, int32_t slot, int32_t timeoutMs, uint8_t answerCommand,
                            uint8_t subCommand, std::vector<uint8_t>* answerPayload = nullptr);

// One frame out, one answer back: the raw exchange of the catalogue rows that build their own
// payload. 17 when the payload is larger than the payload buffer (nothing is sent then).
int32_t exchangeRaw(KXDevice& device, int32_t slot, int32_t timeoutMs, uint8_t command, uint8_t subCommand,
                    const std::vector<uint8_t>& payload, uint8_t answerCommand,
                    std::vector<uint8_t>* answerPayload = nullptr);

// The request helpers: a set (01) acknowledged by 04, a get (02) answered by 03, each with the
// request's sub-command. A bootloader::StdStringPacker request or response travels as its raw text.
struct RequestOperation
{
    uint8_t subCommand = 0;
    int32_t timeoutMs = timing::replyWaitMs;

    int32_t sendSetRequest(KXDevice* device, int32_t slot, kxmsgpack::CAbstractMessage& request) const;
    // On 0 the response holds the answer; 18 when the answer's payload does not unpack into it.
    int32_t sendGetRequest(KXDevice* device, int32_t slot, kxmsgpack::CAbstractMessage& request,
                           kxmsgpack::CAbstractMessage& response) const;
    int32_t sendSetByteRequest(KXDevice* device, int32_t slot, const uint8_t* byte) const;

private:
    // The request's payload bytes, or false (17) when it does not pack into the payload buffer.
    static bool packRequest(kxmsgpack::CAbstractMessage& request, std::vector<uint8_t>& payload);
};

inline int32_t code(SessionError error)
{
    return static_cast<int32_t>(error);
}
} // namespace kx
