#include "device/link/KXQueue.h"
#include "sim/TestClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <utility>
#include <vector>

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

namespace
{
// A pop on a thread of its own, on the test clock.
class KXQueueWait : public ::testing::Test
{
protected:
    std::future<std::pair<int32_t, uint8_t>> popInBackground(int32_t timeoutMs)
    {
        return std::async(std::launch::async,
                          [this, timeoutMs]
                          {
                              uint8_t buf[4] = {};
                              const int32_t n = queue.pop(buf, sizeof(buf), timeoutMs);
                              return std::make_pair(n, buf[0]);
                          });
    }

    kxsim::ScopedTestClock clock;
    KXQueue queue;
};

constexpr auto answerWait = kxsim::TestClock::Wait::answer;
constexpr auto farBeyond = std::chrono::seconds(20);
} // namespace

TEST_F(KXQueueWait, EmptyQueueTimesOutAfterOneWholeWait)
{
    auto popped = popInBackground(100);
    EXPECT_EQ(clock->nextWait(answerWait), 100);
    clock->advance(99);
    // The same wait, still on.
    EXPECT_EQ(clock->nextWait(answerWait), 1);
    EXPECT_EQ(clock->waits(answerWait), std::vector<int>{100});
    clock->advance(1);
    ASSERT_EQ(popped.wait_for(farBeyond), std::future_status::ready);
    EXPECT_EQ(popped.get().first, -1);
}

TEST_F(KXQueueWait, PacketPushedDuringTheWaitIsReturned)
{
    auto popped = popInBackground(100);
    // The pop waits now, and its time does not pass until the test moves the clock.
    ASSERT_EQ(clock->nextWait(answerWait), 100);
    const uint8_t a[] = {42};
    queue.push(a, 1);
    ASSERT_EQ(popped.wait_for(farBeyond), std::future_status::ready);
    EXPECT_EQ(popped.get(), std::make_pair(1, uint8_t{42}));
}

TEST_F(KXQueueWait, ZeroTimeoutWaitsUntilAPacketArrivesHoweverLong)
{
    auto popped = popInBackground(0);
    clock->advance(24 * 60 * 60 * 1000);
    // Only checks that nothing ends it meanwhile: a correct pop never returns here.
    EXPECT_EQ(popped.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    queue.push(nullptr, 0); // the empty packet a closing device pushes
    ASSERT_EQ(popped.wait_for(farBeyond), std::future_status::ready);
    EXPECT_EQ(popped.get().first, 0);
    EXPECT_TRUE(clock->waits(answerWait).empty());
}
