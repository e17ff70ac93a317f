#pragma once

#include "device/catalogue/PayloadChunks.h"
#include "device/catalogue/RecordLists.h"
#include "device/catalogue/RequestOperation.h"
#include "device/link/SysExFrame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The checks the catalogue answer fuzz target runs on each input, shared with the test that replays
// the kept inputs. The input is an answer as the amplifier could send it: first as a whole frame,
// then as its unpacked payload read as a preset chunk and as each record list.
namespace kxfuzz
{
template <typename Record>
bool recordListHolds(size_t (*write)(const std::vector<Record>&, uint8_t*, size_t),
                     bool (*read)(size_t, const uint8_t*, std::vector<Record>&),
                     const std::vector<uint8_t>& payload)
{
    std::vector<Record> list;
    if (!read(payload.size(), payload.data(), list))
        return list.empty();
    // What was read writes back to the same bytes.
    std::vector<uint8_t> again(payload.size() + 4);
    again.resize(write(list, again.data(), again.size()));
    return again == payload;
}

inline bool checkCatalogueAnswer(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> frame = {0xF0, 0x01, 0x01, 0x00, 0x03, 0x01};
    frame.insert(frame.end(), data, data + size);
    frame.push_back(0xF7);
    std::vector<uint8_t> unpacked;
    if (kx::unpackAnswerPayload(frame.data(), static_cast<int32_t>(frame.size()), unpacked) &&
        unpacked.size() > kx::requestPayloadCapacity)
        return false;

    const std::vector<uint8_t> payload(data, data + size);
    PresetChunk chunk;
    if (chunk.parsePresetChunk(payload.data(), payload.size()) &&
        size_t{chunk.length} + (chunk.number == 1 ? 5u : 3u) > payload.size())
        return false;

    return recordListHolds(writeKeyedValueFull, readKeyedValueRecords, payload) &&
           recordListHolds(writeKeyedPairFull, readKeyedPairRecords, payload) &&
           recordListHolds(writeKeyedBlockFull, readKeyedBlockRecords, payload);
}
} // namespace kxfuzz
