#pragma once

#include "device/payload/MsgPack.h"
#include "device/payload/PayloadMessages.h"
#include "device/payload/StdStringPacker.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The checks the MessagePack fuzz targets run on each input, shared with the test that replays the
// kept inputs. Each returns false when an invariant breaks; memory faults are the sanitizers' part.
namespace kxfuzz
{
// Reads items until the reader stops; every item's bytes must lie inside the input.
inline bool unpackEveryItem(const uint8_t* data, size_t size)
{
    MsgPackReader reader;
    initReader(&reader, data, static_cast<uint32_t>(size));
    const uint8_t* const end = data + size;
    while (reader.returnCode == MsgPackReturnCode::Ok)
    {
        const uint8_t* const before = reader.current;
        unpackNext(&reader);
        if (reader.current < before || reader.current > end)
            return false;
        if (reader.returnCode != MsgPackReturnCode::Ok)
            return reader.item.type == MsgPackItemType::NotAnItem;
        const MsgPackItem& item = reader.item;
        if (item.data != nullptr && (item.data < data || item.length > static_cast<size_t>(end - item.data)))
            return false;
        if (reader.current == before)
            return false; // every item takes at least one byte
    }
    return true;
}

inline std::vector<std::unique_ptr<kxmsgpack::CAbstractMessage>> makeEveryPayload()
{
    std::vector<std::unique_ptr<kxmsgpack::CAbstractMessage>> messages;
    messages.push_back(std::make_unique<kxmsgpack::CNull>());
    messages.push_back(std::make_unique<kxmsgpack::CBool>());
    messages.push_back(std::make_unique<kxmsgpack::CFloat>());
    messages.push_back(std::make_unique<kxmsgpack::CInt32Array>());
    messages.push_back(std::make_unique<kxmsgpack::CString>());
    messages.push_back(std::make_unique<kxmsgpack::CSwitchPreset>());
    messages.push_back(std::make_unique<kxmsgpack::CReplaceDspModule>());
    messages.push_back(std::make_unique<kxmsgpack::CSetDspOnOff>());
    messages.push_back(std::make_unique<kxmsgpack::CGetDspParam>());
    messages.push_back(std::make_unique<kxmsgpack::CSetDspParam>());
    messages.push_back(std::make_unique<bootloader::StdStringPacker>());
    return messages;
}

// Packs into a buffer with room for any body the message can hold; empty on failure.
inline std::vector<uint8_t> packWithRoom(kxmsgpack::CAbstractMessage& message, size_t inputSize)
{
    std::vector<uint8_t> buffer(inputSize * 8 + 64);
    uint8_t* out = nullptr;
    uint32_t outLength = 0;
    if (!message.pack(buffer.data(), static_cast<uint32_t>(buffer.size()), out, outLength))
        return {};
    buffer.resize(outLength);
    return buffer;
}

// Unpacks the input into every payload class. Whatever unpacks must pack, and its body must unpack
// again into a value that packs to the same bytes.
inline bool unpackEveryPayload(const uint8_t* data, size_t size)
{
    auto first = makeEveryPayload();
    auto second = makeEveryPayload();
    const size_t nullIndex = 0;
    const size_t rawIndex = first.size() - 1;
    for (size_t i = 0; i < first.size(); ++i)
    {
        if (!first[i]->unpack(data, static_cast<uint32_t>(size)))
            continue;
        const std::vector<uint8_t> body = packWithRoom(*first[i], size);
        if (i == nullIndex)
            continue; // writes nothing
        if (i == rawIndex)
        {
            if (body != std::vector<uint8_t>(data, data + size))
                return false;
            continue;
        }
        if (body.empty()) // a MessagePack body is never empty
            return false;
        if (!second[i]->unpack(body.data(), static_cast<uint32_t>(body.size())))
            return false;
        if (packWithRoom(*second[i], body.size()) != body)
            return false;
    }
    return true;
}
} // namespace kxfuzz
