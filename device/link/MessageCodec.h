#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kx
{
using ByteVector = std::vector<uint8_t>;

// A frame whose checksum does not match its payload, or too short to hold one.
class ChecksumMismatched : public std::runtime_error
{
public:
    ChecksumMismatched() : std::runtime_error("checksum mismatched") {}
};

// One step of turning a payload into its wire form and back; steps stack into a whole frame codec.
class MessageCodec
{
public:
    virtual ~MessageCodec() = default;
    virtual ByteVector encode(const ByteVector& in) = 0;
    virtual ByteVector decode(const ByteVector& in) = 0;
    virtual uint32_t encodedSize(uint32_t n) const = 0;
    virtual uint32_t decodedSize(uint32_t n) const = 0;

    ByteVector makeEncodedBuffer(uint32_t n) const { return ByteVector(encodedSize(n), 0); }
    ByteVector makeDecodedBuffer(uint32_t n) const { return ByteVector(decodedSize(n), 0); }
};

// The 7-bit packing of frame payloads.
class SevenBitsCodec : public MessageCodec
{
public:
    ByteVector encode(const ByteVector& in) override;
    ByteVector decode(const ByteVector& in) override;
    uint32_t encodedSize(uint32_t n) const override;
    uint32_t decodedSize(uint32_t n) const override;
};

// The frame header, checksum and F7 around an already packed payload.
class SysExCommandCodec : public MessageCodec
{
public:
    SysExCommandCodec(uint8_t slot, uint8_t command, uint8_t subCommand);

    ByteVector encode(const ByteVector& in) override;
    // Throws ChecksumMismatched. Slot, command and sub-command are not checked,
    // so a codec built for one answer opens a frame of any operation.
    ByteVector decode(const ByteVector& in) override;
    uint32_t encodedSize(uint32_t n) const override { return n + 7; }
    uint32_t decodedSize(uint32_t n) const override { return n - 7; }

private:
    uint8_t header[6];
};

// Codecs applied in order when encoding and in reverse order when decoding.
class MessageStackCodec : public MessageCodec
{
public:
    ByteVector encode(const ByteVector& in) override;
    ByteVector decode(const ByteVector& in) override;
    uint32_t encodedSize(uint32_t n) const override;
    uint32_t decodedSize(uint32_t n) const override;

    void pushCodec(std::unique_ptr<MessageCodec> codec);
    virtual void unsupportedStackOperation() = 0;

protected:
    std::vector<std::unique_ptr<MessageCodec>> codecs;
};

// 7-bit packing under a SysEx frame header: the bytes of buildSysExFrame for the same arguments.
class TrelSeriesStackCodec : public MessageStackCodec
{
public:
    TrelSeriesStackCodec(uint8_t slot, uint8_t command, uint8_t subCommand);
    void unsupportedStackOperation() override;
};
} // namespace kx

// XOR of all bytes masked to 7 bits: the frame checksum over a packed payload.
uint8_t computeSysExChecksum(const kx::ByteVector& bytes);
