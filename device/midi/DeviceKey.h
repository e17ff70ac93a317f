#pragma once

#include <array>
#include <cstdint>
#include <cstring>

// The amplifier's 8-byte identity from its discovery answer; compared byte for byte.
struct DeviceKey
{
    static constexpr size_t size = 8;

    std::array<uint8_t, size> bytes{};

    static DeviceKey fromBytes(const uint8_t* first)
    {
        DeviceKey key;
        std::memcpy(key.bytes.data(), first, size);
        return key;
    }

    bool operator==(const DeviceKey& other) const { return bytes == other.bytes; }
    bool operator!=(const DeviceKey& other) const { return bytes != other.bytes; }
};
