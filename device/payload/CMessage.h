#pragma once

#include <cstdint>
#include <utility>

namespace kxmsgpack
{
// The payload of a framed request or answer: writes itself as a body into a caller's buffer and fills
// itself from a received body.
class CAbstractMessage
{
public:
    virtual ~CAbstractMessage() = default;
    // On success out points at buffer and outLength holds the body's length.
    virtual bool pack(uint8_t* buffer, uint32_t capacity, uint8_t*& out, uint32_t& outLength) = 0;
    virtual bool unpack(const uint8_t* data, uint32_t length) = 0;
};

// A payload holding one value of type T, zero-initialised until the caller sets it.
template <typename T>
class CMessage : public CAbstractMessage
{
public:
    CMessage() = default;
    explicit CMessage(T initial) : value(std::move(initial)) {}

    T value{};
};
} // namespace kxmsgpack
