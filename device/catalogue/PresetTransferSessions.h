#pragma once

#include "device/catalogue/CatalogueSession.h"
#include "device/catalogue/PayloadChunks.h"

#include <cstdint>
#include <vector>

// The chunked transfers: a preset sent (01/01) and read back (02/01), and a byte block sent in
// 255-byte chunks (01/2D). A chunked send gets one answer, after its last chunk.

// 01/01: the preset in chunkCount chunks of chunkSize bytes (0: the whole preset in one), each
// frame after a pause of pauseMs. The first chunk carries the preset id, the last the preset's
// sum. A transfer that the chunk header cannot describe, or that would not carry the whole preset
// and its sum, is refused (17) before anything is sent: ids above 255, chunks above 255 bytes,
// an empty preset, more than 255 chunks, and a chunkCount other than the chunks the preset fills.
class SendPresetSession : public CatalogueSession
{
public:
    SendPresetSession(uint32_t presetId0, uint32_t presetId1, const std::vector<uint8_t>& presetData,
                      uint32_t chunkSize, int32_t chunkCount, int64_t pauseMs = 0)
        : presetId0(presetId0), presetId1(presetId1), chunkSize(chunkSize), pauseMs(pauseMs),
          presetData(presetData), chunkCount(chunkCount)
    {
    }
    // The preset is kept by reference: it must outlive the session, so a temporary is refused.
    SendPresetSession(uint32_t presetId0, uint32_t presetId1, std::vector<uint8_t>&& presetData,
                      uint32_t chunkSize, int32_t chunkCount, int64_t pauseMs = 0) = delete;

    // Writes chunk number into out (room for 261 bytes) and advances it; returns the chunk's
    // length, or 0 when the chunk lies beyond the data or its length does not fit its length byte.
    size_t buildPresetChunk(uint8_t* out, const std::vector<uint8_t>& data, int32_t& number) const;

    // True when the settings describe the whole preset in chunks the header can carry.
    bool isTransferValid() const;

    const uint32_t presetId0;
    const uint32_t presetId1;
    const uint32_t chunkSize;
    const int64_t pauseMs;
    const std::vector<uint8_t>& presetData;
    const int32_t chunkCount;

protected:
    bool execute(KXDevice* device, int32_t slot) override;
};

// 02/01: asks for a preset by its id and joins the chunks of the answers. 4 when the first chunk
// carries other id bytes, 5 for a chunk out of order, beyond the total or announcing another total
// (also a first answer that is not chunk 0), 6 when the sum differs, 7 for a chunk shorter than its
// header says, 17 for ids above 255. presetBytes changes only on success.
class ReadPresetSession : public CatalogueSession
{
public:
    ReadPresetSession(uint32_t presetId0, uint32_t presetId1) : presetId0(presetId0), presetId1(presetId1) {}

    const uint32_t presetId0;
    const uint32_t presetId1;
    std::vector<uint8_t> presetBytes;

protected:
    bool execute(KXDevice* device, int32_t slot) override;

private:
    int32_t readChunks(KXDevice& device, int32_t slot, std::vector<uint8_t>& joined);
};

// 01/2D: the block and its sum in 255-byte chunks, each frame followed by a pause of pauseMs.
// 17 for an empty block; 10 when the chunks cannot be made (more than 255).
class SendBlockSession : public CatalogueSession
{
public:
    SendBlockSession(std::vector<uint8_t> block, int64_t pauseMs = 0)
        : pauseMs(pauseMs), block(std::move(block))
    {
    }

    const int64_t pauseMs;
    const std::vector<uint8_t> block;

protected:
    bool execute(KXDevice* device, int32_t slot) override;
};

// The frame payload of a block chunk: its first 3 + length bytes.
std::vector<uint8_t> chunkWireBytes(const PayloadChunk& chunk);
