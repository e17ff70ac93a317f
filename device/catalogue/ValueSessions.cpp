#include "device/catalogue/ValueSessions.h"

#include "device/catalogue/PayloadChunks.h"
#include "device/catalogue/RecordLists.h"
#include "device/payload/PayloadMessages.h"

#include <cstring>
#include <limits>

bool Send19Session::execute(KXDevice* device, int32_t slot)
{
    return finish(kx::sendFrame(*device, slot, kx::setCommand, 0x19, nullptr, 0));
}

SetBlock22Session::SetBlock22Session(std::vector<uint8_t> block, uint32_t value)
    : RawSetSession(0x22), block(std::move(block)), value(value)
{
}

bool SetBlock22Session::block22Payload(const uint8_t* block, size_t length, uint32_t value,
                                       std::vector<uint8_t>& payload)
{
    if (length > maxBlockSize || (block == nullptr && length != 0))
        return false;
    payload.assign(8, 0);
    kx::putLittleEndian32(payload.data(), value);
    kx::putLittleEndian32(payload.data() + 4, static_cast<uint32_t>(length));
    payload.insert(payload.end(), block, block + length);
    payload.push_back(byteSum8(std::vector<uint8_t>(block, block + length)));
    return true;
}

bool SetBlock22Session::buildPayload(std::vector<uint8_t>& payload)
{
    return block22Payload(block.data(), block.size(), value, payload);
}

SetValues31Session::SetValues31Session(uint32_t value32, uint16_t value16)
    : RawSetSession(0x31), value32(value32), value16(value16)
{
}

bool SetValues31Session::buildPayload(std::vector<uint8_t>& payload)
{
    payload.assign(7, 0);
    payload[0] = 0x06;
    kx::putLittleEndian32(payload.data() + 1, value32);
    kx::putLittleEndian16(payload.data() + 5, value16);
    return true;
}

SetBytePair33Session::SetBytePair33Session(uint8_t first, uint8_t second)
    : RawSetSession(0x33), first(first), second(second)
{
}

bool SetBytePair33Session::buildPayload(std::vector<uint8_t>& payload)
{
    payload = {first, second};
    return true;
}

SetValue39Session::SetValue39Session(uint8_t byte, int32_t value, float level)
    : RawSetSession(0x39), byte(byte), value(value), level(level)
{
}

bool SetValue39Session::buildPayload(std::vector<uint8_t>& payload)
{
    if (value > std::numeric_limits<uint16_t>::max() || value < std::numeric_limits<int16_t>::min())
        return false;
    payload.assign(8, 0);
    kx::putLittleEndian16(payload.data(), byte);
    kx::putLittleEndian16(payload.data() + 2, static_cast<uint16_t>(value));
    uint32_t bits = 0;
    std::memcpy(&bits, &level, sizeof bits);
    kx::putLittleEndian32(payload.data() + 4, bits);
    return true;
}

SetTriple52Session::SetTriple52Session(int32_t a, int32_t b, int32_t c)
    : RawSetSession(0x52), a(a), b(b), c(c)
{
}

bool SetTriple52Session::buildPayload(std::vector<uint8_t>& payload)
{
    for (const int32_t v : {a, b, c})
        if (v < 0 || v > 255)
            return false;
    payload = {static_cast<uint8_t>(a), static_cast<uint8_t>(c), static_cast<uint8_t>(b)};
    return true;
}

bool SetFloat62Session::execute(KXDevice* device, int32_t slot)
{
    kxmsgpack::CFloat request(value);
    return finish(operation(0x62).sendSetRequest(device, slot, request));
}

bool ReadByte16Session::buildPayload(std::vector<uint8_t>& payload)
{
    payload.assign(4, 0);
    kx::putLittleEndian32(payload.data(), argument);
    return true;
}

bool ReadKeyValues24Session::execute(KXDevice* device, int32_t slot)
{
    pairs.clear();
    kxmsgpack::CInt32Array request(std::vector<unsigned int>(keys.begin(), keys.end()));
    kxmsgpack::CInt32Array response;
    if (!finish(operation(0x24).sendGetRequest(device, slot, request, response)))
        return false;
    if (response.value.size() != keys.size())
        return fail(SessionError::ReplySizeMismatch);
    for (size_t i = 0; i < keys.size(); ++i)
        pairs.push_back({keys[i], response.value[i], 0});
    return true;
}
