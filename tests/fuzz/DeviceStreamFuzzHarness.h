#pragma once

#include "device/link/KXDevice.h"
#include "device/link/SysExFrame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The check the device-stream fuzz target runs on each input, shared with the test that replays the
// kept inputs. The input plays the MIDI input thread: byte 0 sets the piece length (1 to 64, longer
// for long streams), byte 1 how often the rest is repeated (1 to 3, so that noise can pass the receive
// buffer's limit), and the rest is the stream, handed to the device in pieces. Memory faults are the
// sanitizers' part.
namespace kxfuzz
{
class StreamDevice : public KXDevice
{
public:
    bool open() override { return true; }
    void close() override {}
    int32_t sendRaw(const uint8_t*, int32_t len) override { return len; }
};

inline bool isRoutedBootloaderAnswer(const std::vector<uint8_t>& message)
{
    for (const char* name : {"RetFwStatus", "RetFwInfo", "RetBattStatus", "RetWriteFlash"})
    {
        const size_t length = std::strlen(name);
        if (message.size() > length + 1 && std::memcmp(message.data() + 1, name, length) == 0)
            return true;
    }
    return false;
}

// True when every reply slot holds only whole frames that name it (the default slot also the
// bootloader's answers), no more of them than a queue's limit, the receive buffer never holds more
// than its limit, and whole frames that follow any stream after a message boundary still reach their
// slots.
inline bool checkDeviceStream(const uint8_t* data, size_t size)
{
    if (size < 2)
        return true;
    const int repeats = data[1] % 3 + 1;
    std::vector<uint8_t> stream;
    for (int i = 0; i < repeats; ++i)
        stream.insert(stream.end(), data + 2, data + size);
    // The buffer is searched from its start for every piece: at most 32 pieces keep a run fast.
    const size_t pieceLength = std::max<size_t>(data[0] % 64 + 1, stream.size() / 32 + 1);

    // The default slot 0 and slots 1 to 7 take what is routed to them; frames for the others are
    // dropped, as for any free slot.
    constexpr int32_t allocatedSlots = 8;
    StreamDevice device;
    for (int32_t slot = 1; slot < allocatedSlots; ++slot)
        device.allocateSlot();
    for (size_t at = 0; at < stream.size(); at += pieceLength)
    {
        // Heap copy of exactly the piece, so a read past its end is a sanitizer report.
        const std::vector<uint8_t> piece(
            stream.begin() + static_cast<std::ptrdiff_t>(at),
            stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + pieceLength)));
        device.handleIncomingData(piece.data(), static_cast<int32_t>(piece.size()));
        if (device.getBufferedByteCount() > KXDevice::receiveBufferLimit)
            return false;
    }
    const std::vector<uint8_t> boundary = {0xF7, 0x00, 0x00};
    device.handleIncomingData(boundary.data(), static_cast<int32_t>(boundary.size()));
    const uint8_t payload[] = {0x81, 0x02};
    std::vector<uint8_t> good(16);
    good.resize(static_cast<size_t>(buildSysExFrame(5, 0x03, 0x11, payload, 2, good.data())));
    device.handleIncomingData(good.data(), static_cast<int32_t>(good.size()));

    // Then one closing frame per slot, whose payload changes from run to run so that no input can
    // forge it: each slot is read up to its own, and none is ever waited for in vain.
    static uint64_t runNumber = 0;
    const uint64_t closingWord = ++runNumber * 0x9E3779B97F4A7C15ull;
    const auto closingFrame = [closingWord](int32_t slot)
    {
        uint8_t word[sizeof closingWord];
        std::memcpy(word, &closingWord, sizeof word);
        std::vector<uint8_t> frame(32);
        frame.resize(static_cast<size_t>(
            buildSysExFrame(static_cast<uint8_t>(slot), 0x7F, 0x7F, word, sizeof word, frame.data())));
        return frame;
    };
    for (int32_t slot = 0; slot < allocatedSlots; ++slot)
    {
        const std::vector<uint8_t> closing = closingFrame(slot);
        device.handleIncomingData(closing.data(), static_cast<int32_t>(closing.size()));
    }

    // Room for the longest message the stream can form.
    std::vector<uint8_t> buffer(stream.size() + boundary.size() + 32);
    const auto capacity = static_cast<int32_t>(buffer.size());
    std::vector<uint8_t> lastOnSlot5;
    for (int32_t slot = 0; slot < allocatedSlots; ++slot)
    {
        const std::vector<uint8_t> closing = closingFrame(slot);
        for (size_t queued = 1;; ++queued)
        {
            if (queued > KXQueue::packetLimit)
                return false;
            const int32_t len = device.receive(static_cast<uint32_t>(slot), buffer.data(), capacity, 1000);
            if (len < 0)
                return false;
            const std::vector<uint8_t> message(buffer.begin(), buffer.begin() + len);
            if (message == closing)
                break;
            const bool frameForSlot =
                isValidSysExFrame(message.data(), static_cast<uint32_t>(message.size())) &&
                getSysExSlot(message.data()) == slot;
            if (!frameForSlot && !(slot == device.getDefaultSlot() && isRoutedBootloaderAnswer(message)))
                return false;
            if (slot == 5)
                lastOnSlot5 = message;
        }
    }
    return lastOnSlot5 == good;
}
} // namespace kxfuzz
