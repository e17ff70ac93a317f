#include "device/link/KXQueue.h"

#include "device/link/Clock.h"

#include <algorithm>
#include <cstring>

KXQueue::~KXQueue()
{
    clear();
}

void KXQueue::push(const uint8_t* bytes, int32_t len)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto packet = std::make_unique<std::vector<uint8_t>>();
    if (bytes != nullptr && len > 0)
        packet->assign(bytes, bytes + len);
    if (packets.size() >= packetLimit)
        packets.pop_front();
    packets.push_back(std::move(packet));
    condition.notify_one();
}

int32_t KXQueue::pop(uint8_t* buf, int32_t capacity, int32_t timeoutMs)
{
    if (buf == nullptr)
        return 0;

    const std::shared_ptr<kx::Clock> clock = kx::Clock::get();
    std::unique_lock<std::mutex> lock(mutex);
    while (packets.empty())
    {
        if (timeoutMs == 0)
            condition.wait(lock);
        else if (!clock->waitFor(lock, condition, timeoutMs) && packets.empty())
            return -1;
    }

    std::unique_ptr<std::vector<uint8_t>> packet = std::move(packets.front());
    packets.pop_front();
    lock.unlock();

    const auto length =
        static_cast<int32_t>(std::min<size_t>(packet->size(), static_cast<size_t>(std::max(capacity, 0))));
    if (length > 0)
        std::memcpy(buf, packet->data(), static_cast<size_t>(length));
    return length;
}

void KXQueue::clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    packets.clear();
}
