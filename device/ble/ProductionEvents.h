#pragma once

#include "device/ble/KXBLEDeviceEventListener.h"

#include <atomic>
#include <cstdint>

// The vendor library's events and the process-wide state of the Bluetooth download. The events arrive
// on the library's thread while the downloading thread polls, hence the atomics.

// Results of a download besides the module's own completion codes (0 = success, -4 = incomplete).
enum BLEDownloadResult : int
{
    bleResultNoProduction = -1,
    bleResultModuleNotReady = -2,
    bleResultTimedOut = -5,    // no completion within 30 s
    bleResultModuleError = -6, // the module reported an error text (event 6)
};

// Receives the download's progress and result; null until a caller sets it.
extern std::atomic<KXBLEDeviceEventListener*> bleEventListener;
// 1 from the start of Download until the download completes or times out.
extern std::atomic<int> bleDownloadBusy;
// The last status event's value; 1 = ready.
extern std::atomic<int> bleModuleStatus;
// The result of the current download's first completion.
extern std::atomic<int> bleDownloadResult;
// Set by the first completion of the current download; later ones change nothing.
extern std::atomic<bool> bleDownloadCompleted;

void setBLEEventListener(KXBLEDeviceEventListener* listener);

// The callback handed to CProduction::Initialize; always returns 0.
int onProductionEvent(int event, unsigned long, std::uintptr_t value, long);

// Resets the completion state and marks a download as running.
void beginBLEDownload();

// Ends the wait for a completion: returns the completion's result, or, when none has come,
// records and returns timeoutResult so that a late completion changes nothing.
int finishBLEDownloadWait(int timeoutResult);
