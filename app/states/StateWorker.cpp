#include "app/states/StateWorker.h"

#include "device/midi/MessageThread.h"

#include <chrono>

void waitForStateWorker(std::future<void>& worker)
{
    if (!worker.valid())
        return;
    kx::waitServicingMessageThreadCalls(
        [&worker] { return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    worker.wait();
}
