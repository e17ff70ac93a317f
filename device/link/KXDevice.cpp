#include "device/link/KXDevice.h"

#include "device/link/SysExFrame.h"

#include <algorithm>
#include <cstring>

namespace
{
const char* const bootloaderAnswerNames[] = {"RetFwStatus", "RetFwInfo", "RetBattStatus", "RetWriteFlash"};

bool isStartByte(uint8_t b)
{
    return b == 0xF0 || b == 0xB0 || b == 0xC0;
}
} // namespace

KXDevice::KXDevice() : replySlots(slotCount)
{
    defaultSlot = allocateSlot();
}

KXDevice::~KXDevice()
{
    for (uint32_t slot = 0; slot < static_cast<uint32_t>(slotCount); ++slot)
        releaseSlot(slot);
}

int32_t KXDevice::allocateSlot()
{
    std::lock_guard<std::mutex> lock(slotMutex);
    for (int32_t i = 1; i <= slotCount; ++i)
    {
        const int32_t slot = (lastSlot + i) % slotCount;
        if (!replySlots[static_cast<size_t>(slot)])
        {
            replySlots[static_cast<size_t>(slot)] = std::make_shared<KXQueue>();
            lastSlot = slot;
            return slot;
        }
    }
    return -1;
}

void KXDevice::releaseSlot(uint32_t slot)
{
    if (slot >= static_cast<uint32_t>(slotCount))
        return;
    std::lock_guard<std::mutex> lock(slotMutex);
    replySlots[slot].reset();
}

std::shared_ptr<KXQueue> KXDevice::slotQueue(uint32_t slot)
{
    if (slot >= static_cast<uint32_t>(slotCount))
        return nullptr;
    std::lock_guard<std::mutex> lock(slotMutex);
    return replySlots[slot];
}

int32_t KXDevice::receive(uint32_t slot, uint8_t* buf, int32_t capacity, int32_t timeoutMs)
{
    // The copied pointer keeps the queue alive while we wait, even if the slot is released meanwhile.
    const std::shared_ptr<KXQueue> queue = slotQueue(slot);
    if (!queue)
        return -1;
    return queue->pop(buf, capacity, timeoutMs);
}

void KXDevice::discardPending(uint32_t slot)
{
    if (const std::shared_ptr<KXQueue> queue = slotQueue(slot))
        queue->clear();
}

int32_t KXDevice::send(const uint8_t* bytes, int32_t len)
{
    if (maxPacketSize < 1)
        return sendRaw(bytes, len);

    int32_t total = 0;
    for (int32_t offset = 0; offset < len; offset += maxPacketSize)
        total += sendRaw(bytes + offset, std::min(maxPacketSize, len - offset));
    return total;
}

std::pair<int32_t, int32_t> findMidiMessageSpan(const std::vector<uint8_t>& buffer, int32_t start)
{
    const auto size = static_cast<int32_t>(buffer.size());
    const std::pair<int32_t, int32_t> none{-1, -1};
    if (buffer.empty() || start < 0 || start >= size)
        return none;

    int32_t first = start;
    while (first < size && !isStartByte(buffer[static_cast<size_t>(first)]))
        ++first;
    if (first == size)
        return none;

    switch (buffer[static_cast<size_t>(first)])
    {
    case 0xF0:
    {
        int32_t lastStart = first;
        for (int32_t i = first; i < size; ++i)
        {
            if (buffer[static_cast<size_t>(i)] == 0xF0)
                lastStart = i;
            else if (buffer[static_cast<size_t>(i)] == 0xF7)
                return {lastStart, i};
        }
        return none;
    }
    case 0xB0:
        return first + 2 < size ? std::make_pair(first, first + 2) : none;
    default: // 0xC0
        return first + 1 < size ? std::make_pair(first, first + 1) : none;
    }
}

void KXDevice::handleIncomingData(const uint8_t* bytes, int32_t len)
{
    if (bytes == nullptr || len <= 0)
        return;

    if (!receiveBuffer)
        receiveBuffer = std::make_unique<std::vector<uint8_t>>();
    std::vector<uint8_t>& buffer = *receiveBuffer;
    buffer.insert(buffer.end(), bytes, bytes + len);

    int32_t consumedThrough = -1;
    for (auto span = findMidiMessageSpan(buffer, 0); span.first >= 0;
         span = findMidiMessageSpan(buffer, span.second))
    {
        const std::vector<uint8_t> message(buffer.begin() + span.first, buffer.begin() + span.second + 1);
        dispatchMessage(message.data(), static_cast<int32_t>(message.size()));
        consumedThrough = span.second;
    }
    if (consumedThrough >= 0)
        buffer.erase(buffer.begin(), buffer.begin() + consumedThrough + 1);

    if (buffer.size() > receiveBufferLimit)
    {
        // Keep only what could still become a message: the tail from the last start byte. A tail
        // that is itself over the limit is longer than any answer the amplifier sends: drop it.
        const auto lastStart = std::find_if(buffer.rbegin(), buffer.rend(), isStartByte);
        const size_t keep =
            lastStart == buffer.rend() ? 0 : static_cast<size_t>(lastStart - buffer.rbegin()) + 1;
        if (keep > receiveBufferLimit)
            buffer.clear();
        else
            buffer.erase(buffer.begin(), buffer.end() - static_cast<long>(keep));
    }
}

void KXDevice::dispatchMessage(const uint8_t* bytes, int32_t len)
{
    if (bytes == nullptr || len <= 0 || static_cast<size_t>(len) > receiveBufferLimit)
        return;

    for (const char* name : bootloaderAnswerNames)
    {
        const auto nameLength = static_cast<int32_t>(std::strlen(name));
        if (len - 1 > nameLength && std::memcmp(bytes + 1, name, static_cast<size_t>(nameLength)) == 0)
        {
            if (auto queue = slotQueue(static_cast<uint32_t>(defaultSlot)))
                queue->push(bytes, len);
            return;
        }
    }

    if (!isValidSysExFrame(bytes, static_cast<uint32_t>(len)))
    {
        if (eventDelegate != nullptr)
        {
            if (bytes[0] == 0xF0 && bytes[len - 1] != 0)
                eventDelegate->onMalformedMessage(bytes, len);
            eventDelegate->onDeviceMessage(bytes, len);
        }
        return;
    }

    const uint8_t slot = getSysExSlot(bytes);
    if (slot >= slotCount)
    {
        if (eventDelegate != nullptr)
            eventDelegate->onDeviceMessage(bytes, len);
        return;
    }

    if (auto queue = slotQueue(slot))
        queue->push(bytes, len);
}
