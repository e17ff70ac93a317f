#include "device/link/MessageCodec.h"

#include "device/link/SysExFrame.h"

#include <stdexcept>

uint8_t computeSysExChecksum(const kx::ByteVector& bytes)
{
    return sysExChecksum(bytes.data(), static_cast<int32_t>(bytes.size()));
}

namespace kx
{
ByteVector SevenBitsCodec::encode(const ByteVector& in)
{
    ByteVector out(encodedSize(static_cast<uint32_t>(in.size())));
    pack7Bit(out.data(), in.data(), static_cast<int32_t>(in.size()));
    return out;
}

ByteVector SevenBitsCodec::decode(const ByteVector& in)
{
    ByteVector out(decodedSize(static_cast<uint32_t>(in.size())));
    unpack7Bit(in.data(), out.data(), static_cast<uint32_t>(in.size()));
    return out;
}

uint32_t SevenBitsCodec::encodedSize(uint32_t n) const
{
    return n + n / 7 + (n % 7 != 0 ? 1 : 0);
}

uint32_t SevenBitsCodec::decodedSize(uint32_t n) const
{
    return n - n / 8 - (n % 8 != 0 ? 1 : 0);
}

SysExCommandCodec::SysExCommandCodec(uint8_t slot, uint8_t command, uint8_t subCommand)
    : header{0xF0, 0x01, slot, 0x00, command, subCommand}
{
}

ByteVector SysExCommandCodec::encode(const ByteVector& in)
{
    header[3] = computeSysExChecksum(in);
    ByteVector out(header, header + sizeof(header));
    out.insert(out.end(), in.begin(), in.end());
    out.push_back(0xF7);
    return out;
}

ByteVector SysExCommandCodec::decode(const ByteVector& in)
{
    // Shorter than a frame: there is no payload and no checksum byte to compare against.
    if (in.size() < 7)
        throw ChecksumMismatched();
    ByteVector payload(in.begin() + 6, in.end() - 1);
    if (computeSysExChecksum(payload) != in[3])
        throw ChecksumMismatched();
    return payload;
}

ByteVector MessageStackCodec::encode(const ByteVector& in)
{
    ByteVector working = in;
    for (auto& codec : codecs)
        working = codec->encode(working);
    return working;
}

ByteVector MessageStackCodec::decode(const ByteVector& in)
{
    ByteVector working = in;
    for (auto it = codecs.rbegin(); it != codecs.rend(); ++it)
        working = (*it)->decode(working);
    return working;
}

uint32_t MessageStackCodec::encodedSize(uint32_t n) const
{
    for (const auto& codec : codecs)
        n = codec->encodedSize(n);
    return n;
}

uint32_t MessageStackCodec::decodedSize(uint32_t n) const
{
    for (auto it = codecs.rbegin(); it != codecs.rend(); ++it)
        n = (*it)->decodedSize(n);
    return n;
}

void MessageStackCodec::pushCodec(std::unique_ptr<MessageCodec> codec)
{
    codecs.push_back(std::move(codec));
}

TrelSeriesStackCodec::TrelSeriesStackCodec(uint8_t slot, uint8_t command, uint8_t subCommand)
{
    codecs.push_back(std::make_unique<SevenBitsCodec>());
    codecs.push_back(std::make_unique<SysExCommandCodec>(slot, command, subCommand));
}

void TrelSeriesStackCodec::unsupportedStackOperation()
{
    throw std::logic_error("TREL series should not call this function");
}
} // namespace kx
