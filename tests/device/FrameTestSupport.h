#pragma once

#include "device/link/SysExFrame.h"

#include "sim/RecordingDevice.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kxtest
{
// Enough for a double that answers from within send; short enough for the silent cases.
constexpr int32_t shortTimeoutMs = 50;

// A framed message as the amplifier would send it.
inline RecordingDevice::Bytes frame(uint8_t slot, uint8_t command, uint8_t subCommand,
                                    const RecordingDevice::Bytes& payload = {})
{
    RecordingDevice::Bytes out(static_cast<size_t>(sysExFrameBufferSize()) + payload.size() * 2);
    out.resize(static_cast<size_t>(buildSysExFrame(slot, command, subCommand, payload.data(),
                                                   static_cast<int32_t>(payload.size()), out.data())));
    return out;
}

// Answers every request on the slot it came from.
inline RecordingDevice::Responder answerWith(uint8_t command, uint8_t subCommand,
                                             RecordingDevice::Bytes payload = {})
{
    return [=](RecordingDevice& device, const RecordingDevice::Bytes& sent)
    { device.feed(frame(getSysExSlot(sent.data()), command, subCommand, payload)); };
}

// The unpacked payload of a sent frame.
inline RecordingDevice::Bytes payloadOf(const RecordingDevice::Bytes& sentFrame)
{
    if (sentFrame.size() < 7)
        return {};
    RecordingDevice::Bytes payload(sentFrame.size());
    payload.resize(static_cast<size_t>(
        unpackSysExPayload(sentFrame.data(), static_cast<int32_t>(sentFrame.size()), payload.data())));
    return payload;
}

// The parts one after the other.
inline RecordingDevice::Bytes concat(std::initializer_list<RecordingDevice::Bytes> parts)
{
    RecordingDevice::Bytes all;
    for (const RecordingDevice::Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// What the tests of framed exchanges use, brought in with one using-directive.
namespace framing
{
using kxtest::answerWith;
using kxtest::concat;
using kxtest::frame;
using kxtest::payloadOf;
using kxtest::RecordingDevice;
using kxtest::shortTimeoutMs;
using Bytes = RecordingDevice::Bytes;
} // namespace framing
} // namespace kxtest
