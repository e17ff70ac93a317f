#include "device/catalogue/PresetTransferSessions.h"

#include "device/link/Clock.h"
#include "device/link/KXDevice.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace
{
constexpr uint8_t presetSubCommand = 0x01;
constexpr uint8_t blockSubCommand = 0x2D;
constexpr size_t maxChunkLength = 255;

void pause(int64_t milliseconds)
{
    if (milliseconds > 0)
        kx::sleepFor(static_cast<int>(std::min<int64_t>(milliseconds, std::numeric_limits<int>::max())));
}

size_t effectiveChunkSize(uint32_t chunkSize, size_t dataSize)
{
    return chunkSize == 0 ? dataSize : chunkSize;
}
} // namespace

std::vector<uint8_t> chunkWireBytes(const PayloadChunk& chunk)
{
    // Sized up front: growing a 3-byte vector by insert trips a false GCC 12 -Warray-bounds in Release.
    std::vector<uint8_t> bytes;
    bytes.reserve(3 + size_t{chunk.length});
    bytes.push_back(chunk.total);
    bytes.push_back(chunk.index);
    bytes.push_back(chunk.length);
    bytes.insert(bytes.end(), chunk.data.begin(), chunk.data.begin() + chunk.length);
    return bytes;
}

size_t SendPresetSession::buildPresetChunk(uint8_t* out, const std::vector<uint8_t>& data,
                                           int32_t& number) const
{
    if (number < 0)
        return 0;
    const size_t step = effectiveChunkSize(chunkSize, data.size());
    const size_t offset = static_cast<size_t>(number) * chunkSize;
    if (offset >= data.size())
        return 0;
    const size_t length = std::min(step, data.size() - offset);
    if (length > maxChunkLength)
        return 0;
    out[0] = static_cast<uint8_t>(chunkCount);
    out[1] = static_cast<uint8_t>(number);
    size_t p = 2;
    if (number == 0)
    {
        out[2] = static_cast<uint8_t>(presetId0);
        out[3] = static_cast<uint8_t>(presetId1);
        p = 4;
    }
    out[p] = static_cast<uint8_t>(length);
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), length, out + p + 1);
    p += 1 + length;
    if (number == chunkCount - 1)
        out[p++] = byteSum8(data);
    ++number;
    return p;
}

bool SendPresetSession::isTransferValid() const
{
    if (presetId0 > 255 || presetId1 > 255 || presetData.empty())
        return false;
    const size_t step = effectiveChunkSize(chunkSize, presetData.size());
    if (step > maxChunkLength)
        return false;
    const size_t needed = (presetData.size() + step - 1) / step;
    return chunkCount > 0 && chunkCount <= 255 && static_cast<size_t>(chunkCount) == needed;
}

bool SendPresetSession::execute(KXDevice* device, int32_t slot)
{
    if (!isTransferValid())
        return fail(SessionError::InvalidRequest);
    int32_t number = 0;
    for (int32_t i = 0; i < chunkCount; ++i)
    {
        pause(pauseMs);
        std::vector<uint8_t> chunk(kx::requestPayloadCapacity, 0);
        chunk.resize(buildPresetChunk(chunk.data(), presetData, number));
        kx::sendFrame(*device, slot, kx::setCommand, presetSubCommand, chunk.data(), chunk.size());
    }
    return finish(
        kx::receiveFramedAnswer(*device, slot, replyTimeoutMs, kx::setAnswerCommand, presetSubCommand));
}

int32_t ReadPresetSession::readChunks(KXDevice& device, int32_t slot, std::vector<uint8_t>& joined)
{
    const uint8_t id[] = {static_cast<uint8_t>(presetId0), static_cast<uint8_t>(presetId1)};
    kx::sendFrame(device, slot, kx::getCommand, presetSubCommand, id, sizeof id);
    int32_t total = 0;
    PresetChunk chunk;
    for (int32_t expected = 1;; ++expected)
    {
        std::vector<uint8_t> payload;
        const int32_t result = kx::receiveFramedAnswer(device, slot, replyTimeoutMs, kx::getAnswerCommand,
                                                       presetSubCommand, &payload);
        if (result != kx::code(SessionError::None))
            return result;
        if (!chunk.parsePresetChunk(payload.data(), payload.size()))
            return kx::code(SessionError::ReplySizeMismatch);
        if (expected == 1)
        {
            if (chunk.number == 1 && (chunk.presetId[0] != id[0] || chunk.presetId[1] != id[1]))
                return kx::code(SessionError::ChunkIdMismatch);
            total = chunk.total;
        }
        // A chunk that announces another total decides by it whether it carries the sum byte, so
        // the last chunk of this transfer could arrive without one and the sum go unchecked.
        if (chunk.number != expected || expected > total || chunk.total != total)
            return kx::code(SessionError::ChunkOutOfOrder);
        joined.insert(joined.end(), chunk.data.begin(), chunk.data.begin() + chunk.length);
        if (expected == total)
            break;
    }
    if (byteSum8(joined) != chunk.sum)
        return kx::code(SessionError::ChunkSumMismatch);
    return kx::code(SessionError::None);
}

bool ReadPresetSession::execute(KXDevice* device, int32_t slot)
{
    if (presetId0 > 255 || presetId1 > 255)
        return fail(SessionError::InvalidRequest);
    std::vector<uint8_t> joined;
    if (!finish(readChunks(*device, slot, joined)))
        return false;
    presetBytes = std::move(joined);
    return true;
}

bool SendBlockSession::execute(KXDevice* device, int32_t slot)
{
    if (block.empty())
        return fail(SessionError::InvalidRequest);
    try
    {
        for (const PayloadChunk& chunk : splitIntoChunks(block))
        {
            const std::vector<uint8_t> bytes = chunkWireBytes(chunk);
            kx::sendFrame(*device, slot, kx::setCommand, blockSubCommand, bytes.data(), bytes.size());
            pause(pauseMs);
        }
    }
    catch (const std::exception&)
    {
        return fail(SessionError::NoReplySlot);
    }
    return finish(
        kx::receiveFramedAnswer(*device, slot, replyTimeoutMs, kx::setAnswerCommand, blockSubCommand));
}
