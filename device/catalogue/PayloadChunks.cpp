#include "device/catalogue/PayloadChunks.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

uint8_t byteSum8(const std::vector<uint8_t>& bytes)
{
    return std::accumulate(bytes.begin(), bytes.end(), uint8_t{0},
                           [](uint8_t sum, uint8_t b) { return static_cast<uint8_t>(sum + b); });
}

std::vector<PayloadChunk> splitIntoChunks(std::vector<uint8_t> data)
{
    std::vector<PayloadChunk> chunks;
    if (data.empty())
        return chunks;
    data.push_back(byteSum8(data));
    const size_t count = (data.size() + PayloadChunk::maxData - 1) / PayloadChunk::maxData;
    if (count > 255)
        throw std::runtime_error("totalChunk size has exceed the limitation size");
    chunks.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        PayloadChunk& chunk = chunks[i];
        const size_t offset = i * PayloadChunk::maxData;
        const size_t length = std::min(PayloadChunk::maxData, data.size() - offset);
        chunk.total = static_cast<uint8_t>(count);
        chunk.index = static_cast<uint8_t>(i);
        chunk.length = static_cast<uint8_t>(length);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), length, chunk.data.begin());
    }
    return chunks;
}

bool PresetChunk::parsePresetChunk(const uint8_t* chunk, size_t size)
{
    size_t p = 2;
    if (size < p + 1)
        return false;
    total = chunk[0];
    number = static_cast<uint8_t>(chunk[1] + 1);
    if (number == 1)
    {
        p = 4;
        if (size < p + 1)
            return false;
        presetId = {chunk[2], chunk[3]};
    }
    length = chunk[p];
    const bool last = number == total;
    if (size < p + 1 + length + (last ? 1 : 0))
        return false;
    std::copy_n(chunk + p + 1, length, data.begin());
    if (last)
        sum = chunk[p + 1 + length];
    return true;
}
