#include "device/ble/ProductionEvents.h"

#include "device/ble/CProduction.h"
#include "device/ble/Utf16.h"

#include <cstdio>
#include <thread>

std::atomic<KXBLEDeviceEventListener*> bleEventListener{nullptr};
std::atomic<int> bleDownloadBusy{0};
std::atomic<int> bleModuleStatus{0};
std::atomic<int> bleDownloadResult{0};
std::atomic<bool> bleDownloadCompleted{false};

namespace
{
// Every event but 6 carries an int in the low 32 bits of the pointer-sized value.
int eventInt(std::uintptr_t value)
{
    return static_cast<int>(static_cast<std::uint32_t>(value));
}

void completeDownload(int result)
{
    bool expected = false;
    if (!bleDownloadCompleted.compare_exchange_strong(expected, true))
        return;
    bleDownloadResult = result;
    if (auto* listener = bleEventListener.load())
        listener->onResult(result);
    // Last: the waiting thread may return, and its caller drop the listener, once this reads 0.
    bleDownloadBusy = 0;
}
} // namespace

void setBLEEventListener(KXBLEDeviceEventListener* listener)
{
    bleEventListener = listener;
}

int onProductionEvent(int event, unsigned long, std::uintptr_t value, long)
{
    switch (event)
    {
    case productionEventStatus:
        bleModuleStatus = eventInt(value);
        break;
    case productionEventProgress:
        if (auto* listener = bleEventListener.load())
            listener->onProgress(eventInt(value));
        break;
    case productionEventError:
    {
        char text[256];
        narrowUtf16(reinterpret_cast<const char16_t*>(value), text, sizeof text);
        std::printf("ERROR: %s\n", text);
        std::fflush(stdout);
        completeDownload(bleResultModuleError);
        break;
    }
    case productionEventComplete:
        completeDownload(eventInt(value));
        break;
    default:
        break;
    }
    return 0;
}

void beginBLEDownload()
{
    bleDownloadCompleted = false;
    bleDownloadResult = 0;
    bleDownloadBusy = 1;
}

int finishBLEDownloadWait(int timeoutResult)
{
    bool expected = false;
    if (bleDownloadCompleted.compare_exchange_strong(expected, true))
    {
        bleDownloadResult = timeoutResult;
        bleDownloadBusy = 0;
        return timeoutResult;
    }
    // A completion won: wait out its listener call, which is short, before the caller moves on.
    while (bleDownloadBusy.load() != 0)
        std::this_thread::yield();
    return bleDownloadResult.load();
}
