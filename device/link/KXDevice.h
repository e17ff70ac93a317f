#pragma once

#include "device/link/KXDeviceEventDelegate.h"
#include "device/link/KXQueue.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

struct DeviceKey;

// An opened amplifier: 64 reply slots, reassembly of the incoming MIDI stream and routing of each
// answer to the slot named in its frame (bootloader answers go to the default slot).
// Subclasses provide the transport.
class KXDevice
{
public:
    static constexpr int32_t slotCount = 64;
    // Longer than any message the amplifier sends: bytes that never form a message are kept at most
    // this long, and a longer message is dropped, so that neither noise nor a flood of long messages
    // can exhaust memory (each reply slot holds at most KXQueue::packetLimit messages).
    static constexpr size_t receiveBufferLimit = 8192;

    KXDevice();
    virtual ~KXDevice();

    KXDevice(const KXDevice&) = delete;
    KXDevice& operator=(const KXDevice&) = delete;

    virtual bool open() = 0;
    virtual void close() = 0;
    virtual const DeviceKey* getDeviceKey() const { return nullptr; }
    virtual int32_t sendRaw(const uint8_t* bytes, int32_t len) = 0;

    // A slot with a new empty queue, handed out round the table after the last one; -1 when all are taken.
    int32_t allocateSlot();
    // Indexes of 64 and more (a failed allocation's -1 included) are ignored.
    void releaseSlot(uint32_t slot);
    // Waits on the slot's queue; -1 on time-out, for a free slot or an index above 63.
    // A packet longer than capacity is cut to capacity (see KXQueue::pop).
    int32_t receive(uint32_t slot, uint8_t* buf, int32_t capacity, int32_t timeoutMs);
    // Drops whatever is queued on the slot without waiting; free slots and indexes above 63 are ignored.
    void discardPending(uint32_t slot);

    int32_t send(const uint8_t* bytes, int32_t len);

    // Called by the transport, on its input thread, for every received MIDI message.
    void handleIncomingData(const uint8_t* bytes, int32_t len);
    void dispatchMessage(const uint8_t* bytes, int32_t len);

    // Bytes received that no message has taken yet; at most receiveBufferLimit between calls of
    // handleIncomingData. Read it on the input thread, or while no input arrives.
    size_t getBufferedByteCount() const { return receiveBuffer ? receiveBuffer->size() : 0; }

    int32_t getDefaultSlot() const { return defaultSlot; }
    int32_t getMaxPacketSize() const { return maxPacketSize; }

protected:
    int32_t maxPacketSize = 0;

private:
    std::shared_ptr<KXQueue> slotQueue(uint32_t slot);

    std::vector<std::shared_ptr<KXQueue>> replySlots;
    std::unique_ptr<std::vector<uint8_t>> receiveBuffer;
    std::mutex slotMutex;
    int32_t defaultSlot = 0;
    int32_t lastSlot = slotCount - 1;
    kxhw::KXDeviceEventDelegate* eventDelegate = nullptr;
};

// The first complete MIDI message (SysEx, control change on channel 1 or program change on channel 1)
// in buffer from start on, as (first, last) indexes inclusive; (-1, -1) when there is none yet.
std::pair<int32_t, int32_t> findMidiMessageSpan(const std::vector<uint8_t>& buffer, int32_t start);
