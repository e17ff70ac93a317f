#pragma once

#include "device/ble/CProduction.h"

#include <functional>
#include <memory>

// Where the Bluetooth download meets the vendor library: how its vendor object is made. The library
// exists only for Windows, so by default no vendor object is made here; tests install a fake one.
// The download's waits run on kx::Clock.

using ProductionFactory = std::function<std::unique_ptr<CProduction>()>;

// An empty factory restores the default (no vendor object).
void setProductionFactory(ProductionFactory factory);
// A new vendor object from the installed factory, or null.
std::unique_ptr<CProduction> makeProduction();
// Whether this process has the vendor library (a factory is installed), asked before anything is sent
// to the amplifier for a Bluetooth update; no vendor object is made for the answer.
bool vendorLibraryPresent();
