#pragma once

#include <stdexcept>

namespace kx
{
// The failures a framed request session throws, one type each: callers tell them apart by type, never
// by their text, which is for people. The codec's checksum failure is ChecksumMismatched (MessageCodec.h).

// The request did not pack into the frame's payload buffer; nothing was sent.
class MessagePackFailed : public std::runtime_error
{
public:
    MessagePackFailed() : std::runtime_error("Message pack failed") {}
};

// No answer within the reply wait.
class DeviceReadingTimeout : public std::runtime_error
{
public:
    DeviceReadingTimeout() : std::runtime_error("Device reading timeout") {}
};

// An answer came but does not unpack into the response (or came cut).
class MessageUnpackFailed : public std::runtime_error
{
public:
    MessageUnpackFailed() : std::runtime_error("Message unpack failed") {}
};
} // namespace kx
