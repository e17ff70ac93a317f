#include "device/ble/VendorSeams.h"

#include <mutex>

namespace
{
std::mutex seamMutex;
ProductionFactory installedFactory;
} // namespace

void setProductionFactory(ProductionFactory factory)
{
    std::lock_guard<std::mutex> lock(seamMutex);
    installedFactory = std::move(factory);
}

std::unique_ptr<CProduction> makeProduction()
{
    ProductionFactory factory;
    {
        // Called outside the lock: a fake's factory may take its time.
        std::lock_guard<std::mutex> lock(seamMutex);
        factory = installedFactory;
    }
    return factory ? factory() : nullptr;
}

bool vendorLibraryPresent()
{
    std::lock_guard<std::mutex> lock(seamMutex);
    return static_cast<bool>(installedFactory);
}
