#include "device/ble/KXBLEDeviceEventListener.h"

#include "device/ble/ProductionEvents.h"

KXBLEDeviceEventListener::~KXBLEDeviceEventListener()
{
    KXBLEDeviceEventListener* self = this;
    bleEventListener.compare_exchange_strong(self, nullptr);
}
