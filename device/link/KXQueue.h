#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// Blocking FIFO of byte packets: carries answers from the MIDI input thread to the waiting session.
class KXQueue
{
public:
    // Answers nobody reads must not hold memory without end: past this many packets the oldest is
    // dropped. The most answers one exchange gets is a preset read's 255 chunks, which the amplifier
    // may send before the session takes the first; twice that leaves room for strays besides.
    static constexpr size_t packetLimit = 512;

    KXQueue() = default;
    ~KXQueue();

    KXQueue(const KXQueue&) = delete;
    KXQueue& operator=(const KXQueue&) = delete;

    // Queues a copy of the bytes; (nullptr, 0) queues an empty packet. A full queue drops its oldest.
    void push(const uint8_t* bytes, int32_t len);

    // Takes the oldest packet into buf and returns its length, or -1 when one uninterrupted wait of
    // timeoutMs on kx::Clock passes with nothing queued (0 waits without limit). A null buf returns 0 at
    // once. The packet length is chosen by whatever sent the message, so a packet longer than capacity is cut
    // to capacity (the return value is then capacity): the caller's buffer is never overrun, and a cut frame
    // fails its own validity check later because its F7 is gone.
    int32_t pop(uint8_t* buf, int32_t capacity, int32_t timeoutMs);

    // Drops every queued packet; never waits.
    void clear();

private:
    std::mutex mutex;
    std::condition_variable condition;
    std::deque<std::unique_ptr<std::vector<uint8_t>>> packets;
};
