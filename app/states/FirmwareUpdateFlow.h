#pragma once

#include "app/states/AppState.h"
#include "app/states/FlowDeviceSteps.h"
#include "app/states/StateTicket.h"
#include "app/states/UpdateResultAppState.h"
#include "device/ble/KXBLEDeviceEventListener.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <string>

class KXDevice;
class FirmwareUpdateSession;

// The firmware update proper, behind the connected-device screen's "Update Firmware": the checking
// state only hands over; the updating state's worker brings the Bluetooth module up to date when its
// row announces it ("->"), waits for the amplifier to come back, flashes the main controller with the
// embedded image that fits the hardware when its row announces it, and ends on the result screen. Without
// the vendor library the Bluetooth module is left alone, and so is the main controller without firmware
// the updater may write (the maker's, or stand-ins turned on by a test); the result screen then says so.

class VorraTemoFwCheckingAppState : public AppState
{
public:
    // Waits for the worker.
    ~VorraTemoFwCheckingAppState() override;

    void enter(StateHost* mainComponent) override;

    std::future<void> worker;
};

// Receives the Bluetooth download's events on the vendor library's thread and hands the progress to
// the progress view on the message thread.
class AsnycBLEEventListener : public KXBLEDeviceEventListener
{
public:
    // Progress goes to the screen only while the state named by ticket is current.
    AsnycBLEEventListener(StateHost* mainComponent, StateTicket ticket);
    ~AsnycBLEEventListener() override;

    void onProgress(int value) override;
    void onResult(int value) override;

    StateHost* const mainComponent;
    // Set by the worker before the download starts; read on the vendor library's thread.
    std::atomic<bool> alsoMainController{false};
    // The last result reported; written on the vendor library's thread, read by the worker.
    std::atomic<int32_t> result{0};

private:
    const StateTicket ticket;
};

class VorraTemoFwUpdatingAppState : public AppState
{
public:
    // Waits for the worker first: it hands the listener to the download until it ends.
    ~VorraTemoFwUpdatingAppState() override;

    void enter(StateHost* mainComponent) override;

    std::future<void> worker;
    std::unique_ptr<AsnycBLEEventListener> listener;
};

// What the connected-device screen left for the update to do, read on the message thread when the
// update starts (the worker must not read the views while the message thread owns them).
struct FirmwareUpdateSelection
{
    bool mainController = false; // the firmware row contains "->"
    bool bluetooth = false;      // the Bluetooth row contains "->"
    std::string serialNumber;    // row 0
    int32_t deviceKind = 0;
};
FirmwareUpdateSelection readFirmwareUpdateSelection(StateHost* mainComponent);

// What the running update selected, for the progress callbacks; one update runs at a time.
extern std::atomic<bool> mcuUpdateSelected;
extern std::atomic<bool> bluetoothUpdateSelected;

// Worker of the checking state: stops polling, then hands over to startFirmwareUpdate.
void runFirmwareCheckTask(StateHost* mainComponent, StateTicket ticket);
// Message thread: the updating state follows the checking state.
void startFirmwareUpdate(StateHost* mainComponent);

// UI task of the updating state: the progress view at 0 with the updating badge.
void showFirmwareUpdatingScreen(StateHost* mainComponent);
// The progress view alone at 0, in its update or Python form, with the badge; the picture and the
// troubleshooting page stay as they are.
void showProgressScreen(StateHost* mainComponent, bool installingPython, int32_t statusBadge);
// Worker of the updating state; its last act is handing the result code to finishFirmwareUpdate.
void runFirmwareUpdateTask(VorraTemoFwUpdatingAppState* state, StateHost* mainComponent,
                           FirmwareUpdateSelection selection, StateTicket ticket);
// Message thread: the result screen for code (0 success) with a 4000-ms toast.
void finishFirmwareUpdate(StateHost* mainComponent, int32_t code);
// Message thread: the result screen that says the updater carries no main-controller firmware, with
// its toast; the update had nothing else to do and sent nothing.
void finishWithoutControllerFirmware(StateHost* mainComponent);
// Message thread: the result screen of kind and code, and the toast with its text for 4000 ms.
void showUpdateOutcome(StateHost* mainComponent, UpdateResultKind kind, int32_t code,
                       const juce::String& toastText);

// Progress tasks, on the message thread.
void beginBluetoothProgress(StateHost* mainComponent);
void setUpdateProgressPercent(StateHost* mainComponent, int percent);
void tickReconnectProgress(StateHost* mainComponent);

// Progress callback of the flash session; user is the StateTicket of the updating state.
void reportUpdateProgress(KXDevice* device, FirmwareUpdateSession* session, int percent, void* user);

// The embedded image for the hardware: kind 20 image A, kind 22 image B, any other kind by the serial
// number. Sets image and returns its size; no image (null, 0) when the updater carries no firmware it
// may write.
int32_t selectFirmwareImage(int32_t deviceKind, const std::string& serialNumber, const uint8_t*& image);
// Whether a serial number of an unknown hardware kind takes image A: its seventh character is '1'.
bool serialSelectsImageA(const std::string& serialNumber);
// Whether the updater may flash at all; always.
bool isFirmwareUpdateAllowed();
