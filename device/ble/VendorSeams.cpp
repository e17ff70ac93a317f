#include "device/ble/VendorSeams.h"

#include <mutex>
#include <thread>

namespace
{
std::mutex seamMutex;
ProductionFactory installedFactory;
BLESleepFunction installedSleep;

// The seams are called outside the lock: a fake's factory or sleep may take its time.
template <typename Function>
Function installed(const Function& function)
{
    std::lock_guard<std::mutex> lock(seamMutex);
    return function;
}

template <typename Function>
void install(Function& slot, Function function)
{
    std::lock_guard<std::mutex> lock(seamMutex);
    slot = std::move(function);
}
} // namespace

void setProductionFactory(ProductionFactory factory)
{
    install(installedFactory, std::move(factory));
}

std::unique_ptr<CProduction> makeProduction()
{
    const auto factory = installed(installedFactory);
    return factory ? factory() : nullptr;
}

bool vendorLibraryPresent()
{
    return static_cast<bool>(installed(installedFactory));
}

void setBLESleepFunction(BLESleepFunction sleep)
{
    install(installedSleep, std::move(sleep));
}

void bleSleep(std::chrono::milliseconds duration)
{
    const auto sleep = installed(installedSleep);
    if (sleep)
        sleep(duration);
    else
        std::this_thread::sleep_for(duration);
}
