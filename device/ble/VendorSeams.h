#pragma once

#include "device/ble/CProduction.h"

#include <chrono>
#include <functional>
#include <memory>

// The two places where the Bluetooth download meets the outside: how its vendor object is made, and
// how it waits. The vendor library exists only for Windows, so by default no vendor object is made
// here; tests install a fake one, and a sleep on the fake's clock so that the 30-s wait takes no time.

using ProductionFactory = std::function<std::unique_ptr<CProduction>()>;
using BLESleepFunction = std::function<void(std::chrono::milliseconds)>;

// An empty factory restores the default (no vendor object).
void setProductionFactory(ProductionFactory factory);
// A new vendor object from the installed factory, or null.
std::unique_ptr<CProduction> makeProduction();
// Whether this process has the vendor library (a factory is installed), asked before anything is sent
// to the amplifier for a Bluetooth update; no vendor object is made for the answer.
bool vendorLibraryPresent();

// An empty function restores the real sleep.
void setBLESleepFunction(BLESleepFunction sleep);
void bleSleep(std::chrono::milliseconds duration);
