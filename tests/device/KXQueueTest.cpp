#include "device/KXQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

long elapsedMs(Clock::time_point since)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}
} // namespace

TEST(KXQueue, PacketsComeOutInOrderEachAsPushed)
{
    KXQueue queue;
    const uint8_t a[] = {1, 2, 3};
    const uint8_t b[] = {0xF0, 0xF7};
    queue.push(a, 3);
    queue.push(nullptr, 0);
    queue.push(b, 2);

    uint8_t buf[16] = {};
    ASSERT_EQ(queue.pop(buf, sizeof(buf), 100), 3);
    EXPECT_EQ(buf[2], 3);
    EXPECT_EQ(queue.pop(buf, sizeof(buf), 100), 0);
    ASSERT_EQ(queue.pop(buf, sizeof(buf), 100), 2);
    EXPECT_EQ(buf[0], 0xF0);
    EXPECT_EQ(buf[1], 0xF7);
}

TEST(KXQueue, NullBufferReturnsAtOnceAndLeavesPacketsQueued)
{
    KXQueue queue;
    const uint8_t a[] = {7};
    queue.push(a, 1);
    EXPECT_EQ(queue.pop(nullptr, 16, 0), 0);
    uint8_t buf[4];
    EXPECT_EQ(queue.pop(buf, sizeof(buf), 100), 1);
}

TEST(KXQueue, PacketLongerThanTheBufferIsCutToItsCapacity)
{
    KXQueue queue;
    std::vector<uint8_t> longPacket(2000, 0x11);
    longPacket.back() = 0xF7;
    queue.push(longPacket.data(), static_cast<int32_t>(longPacket.size()));

    std::vector<uint8_t> buf(1024 + 8, 0xEE); // guard bytes past the capacity
    EXPECT_EQ(queue.pop(buf.data(), 1024, 100), 1024);
    EXPECT_EQ(buf[1023], 0x11);
    EXPECT_EQ(buf[1024], 0xEE);
}

TEST(KXQueue, AFullQueueDropsItsOldestPacket)
{
    KXQueue queue;
    const auto pushed = static_cast<uint32_t>(KXQueue::packetLimit + 100);
    for (uint32_t i = 0; i < pushed; ++i)
        queue.push(reinterpret_cast<const uint8_t*>(&i), sizeof i);

    std::vector<uint32_t> popped;
    uint32_t value = 0;
    while (queue.pop(reinterpret_cast<uint8_t*>(&value), sizeof value, 1) == sizeof value)
        popped.push_back(value);
    ASSERT_EQ(popped.size(), KXQueue::packetLimit);
    EXPECT_EQ(popped.front(), 100u);
    EXPECT_EQ(popped.back(), pushed - 1);
}

TEST(KXQueue, EmptyQueueTimesOutAfterTheWait)
{
    KXQueue queue;
    uint8_t buf[4];
    const auto start = Clock::now();
    EXPECT_EQ(queue.pop(buf, sizeof(buf), 100), -1);
    EXPECT_GE(elapsedMs(start), 95);
}

TEST(KXQueue, PacketPushedDuringTheWaitIsReturned)
{
    KXQueue queue;
    auto popped = std::async(std::launch::async,
                             [&]
                             {
                                 uint8_t buf[4] = {};
                                 const int32_t n = queue.pop(buf, sizeof(buf), 100);
                                 return std::make_pair(n, buf[0]);
                             });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint8_t a[] = {42};
    queue.push(a, 1);
    ASSERT_EQ(popped.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(popped.get(), std::make_pair(1, uint8_t{42}));
}

TEST(KXQueue, ZeroTimeoutWaitsUntilAPacketArrives)
{
    KXQueue queue;
    auto popped = std::async(std::launch::async,
                             [&]
                             {
                                 uint8_t buf[4];
                                 return queue.pop(buf, sizeof(buf), 0);
                             });
    EXPECT_EQ(popped.wait_for(std::chrono::milliseconds(250)), std::future_status::timeout);
    queue.push(nullptr, 0); // the empty packet a closing device pushes
    ASSERT_EQ(popped.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(popped.get(), 0);
}
