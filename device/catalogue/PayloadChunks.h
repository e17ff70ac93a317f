#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The chunks of the two chunked transfers: a byte block sent with 01/2D, and a preset sent with
// 01/01 and read back with 02/01. Each chunk travels as the payload of one frame.

// The 8-bit sum that guards both transfers: all bytes added modulo 256.
uint8_t byteSum8(const std::vector<uint8_t>& bytes);

// One chunk of a block transfer; on the wire its first 3 + length bytes.
struct PayloadChunk
{
    static constexpr size_t maxData = 255;

    uint8_t total = 0;
    uint8_t index = 0;
    uint8_t length = 0;
    std::array<uint8_t, maxData> data{};

    size_t wireSize() const { return 3 + static_cast<size_t>(length); }
};

// The data followed by its sum, in chunks of up to 255 bytes. Empty data gives no chunk. More
// than 255 chunks throw std::runtime_error("totalChunk size has exceed the limitation size").
std::vector<PayloadChunk> splitIntoChunks(std::vector<uint8_t> data);

// A received preset chunk: total, index, the preset id (first chunk only), length, data, and the
// sum of the whole preset (last chunk only).
struct PresetChunk
{
    uint8_t total = 0;
    uint8_t number = 0; // index + 1
    std::array<uint8_t, 2> presetId{};
    uint8_t sum = 0;
    uint8_t length = 0;
    std::array<uint8_t, 255> data{};

    // Fills the record from one chunk payload. False when the payload ends before the bytes its
    // own header announces: a short chunk must not pass as one padded with zero bytes.
    bool parsePresetChunk(const uint8_t* chunk, size_t length);
};
