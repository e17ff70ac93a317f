#include "app/states/FirmwareUpdateFlow.h"

#include "app/states/StateHost.h"
#include "app/states/StateWorker.h"
#include "app/states/UpdateResultAppState.h"
#include "app/views/UiConstants.h"
#include "device/ble/BLEFirmwareUpdater.h"
#include "device/ble/ProductionEvents.h"
#include "device/ble/VendorSeams.h"
#include "device/bootloader/Bootloader.h"
#include "device/bootloader/FirmwareImages.h"
#include "device/bootloader/FirmwareUpdateSession.h"
#include "device/link/AmplifierTimings.h"
#include "device/link/Clock.h"
#include "device/midi/DeviceManager.h"
#include "device/midi/KXUsbMidiTz.h"

#include "BinaryData.h"

#include <algorithm>
#include <iostream>

std::atomic<bool> mcuUpdateSelected{false};
std::atomic<bool> bluetoothUpdateSelected{false};

namespace
{
constexpr double bluetoothStartProgress = 0.02;
constexpr double reconnectProgressStep = 0.01;
constexpr double reconnectProgressCeiling = 0.5;
constexpr int resultToastMs = 4000;
constexpr int32_t deviceKindImageA = 20;
constexpr int32_t deviceKindImageB = 22;

// Results of the Bluetooth part besides the download's own.
constexpr int32_t bluetoothVersionUnreadable = -3;
constexpr int32_t bluetoothFileRefused = -65535;
constexpr int32_t bluetoothIncomplete = -4;

bool announcesUpdate(const juce::String& rowText)
{
    return rowText.contains("->");
}

// Releases the amplifier into its Bluetooth-update mode and downloads the module's firmware.
int32_t updateBluetoothModule(StateHost* mainComponent, AsnycBLEEventListener& listener,
                              bool alsoMainController, const StateTicket& ticket)
{
    auto& manager = *kx::DeviceManager::getInstance();
    bootloader::MessageBuffer buffer{};
    setFwStatus(manager.getCurrentDevice(), static_cast<uint8_t>(FwStatus::BluetoothUpdate), buffer);
    kx::sleepFor(kx::timing::bluetoothModePauseMs);
    manager.disconnect();
    ticket.callAsync([mainComponent] { beginBluetoothProgress(mainComponent); });

    listener.alsoMainController = alsoMainController;
    setBLEEventListener(&listener);
    BLEFirmwareUpdater updater(createBLEFirmwareUpdaterImpl());
    const std::string version = updater.getBLEFirmwareVersion(getBLEFirmwarePath());
    if (version.empty())
        return bluetoothVersionUnreadable;
    if (version == bleVersionFileRefused)
        return bluetoothFileRefused;
    const int32_t result = updater.downloadBLEFirmware();
    return result == 0 ? listener.result.load() : result;
}

// Polls for the amplifier's return after its Bluetooth update; the device found, or null after
// 17 checks of 4000 ms (or at once when the window closes).
KXUsbMidiTz* waitForReturningAmplifier(StateHost* mainComponent, const StateTicket& ticket)
{
    auto& manager = *kx::DeviceManager::getInstance();
    pollForReturningAmplifier(manager);
    waitForAmplifierReturn(
        manager, kx::timing::returnLimitMs, [mainComponent] { return mainComponent->isClosing(); },
        [&] { ticket.callAsync([mainComponent] { tickReconnectProgress(mainComponent); }); });
    manager.stopPolling();
    // Read after the stop: a polling step still running has connected by then.
    return currentDeviceOnMessageThread(manager);
}

int32_t flashMainController(KXUsbMidiTz* device, const FirmwareUpdateSelection& selection, StateTicket ticket)
{
    FirmwareUpdateSession session;
    session.imageSize = selectFirmwareImage(selection.deviceKind, selection.serialNumber, session.image);
    session.readImageFromFile = false;
    session.beforeUpdateCallback = reopenDeviceAfterReset;
    session.finishedCallback = reopenDeviceAfterReset;
    session.progressCallback = reportUpdateProgress;
    session.progressUser = &ticket;
    return session.run(device) ? 0 : session.error;
}
} // namespace

VorraTemoFwCheckingAppState::~VorraTemoFwCheckingAppState()
{
    waitForStateWorker(worker);
}

void VorraTemoFwCheckingAppState::enter(StateHost* mainComponent)
{
    worker = std::async(std::launch::async, runFirmwareCheckTask, mainComponent,
                        mainComponent->currentStateTicket());
}

void runFirmwareCheckTask(StateHost* mainComponent, StateTicket ticket)
{
    kx::DeviceManager::getInstance()->stopPolling();
    // Dropped when a change of the found amplifiers has replaced the checking state meanwhile.
    ticket.callAsync([mainComponent] { startFirmwareUpdate(mainComponent); });
}

void startFirmwareUpdate(StateHost* mainComponent)
{
    mainComponent->setState(std::make_unique<VorraTemoFwUpdatingAppState>());
}

AsnycBLEEventListener::AsnycBLEEventListener(StateHost* mainComponentToUse, StateTicket ticketToUse)
    : mainComponent(mainComponentToUse), ticket(std::move(ticketToUse))
{
}

AsnycBLEEventListener::~AsnycBLEEventListener() = default;

void AsnycBLEEventListener::onProgress(int value)
{
    const int p = alsoMainController ? bluetoothProgressBeforeMainController(value) : value;
    // The component is reached only while the state is current, so it still exists then.
    ticket.callAsync([component = mainComponent, p] { setUpdateProgressPercent(component, p); });
}

void AsnycBLEEventListener::onResult(int value)
{
    result = value;
}

VorraTemoFwUpdatingAppState::~VorraTemoFwUpdatingAppState()
{
    waitForStateWorker(worker);
    listener.reset();
}

void VorraTemoFwUpdatingAppState::enter(StateHost* mainComponent)
{
    const StateTicket ticket = mainComponent->currentStateTicket();
    listener = std::make_unique<AsnycBLEEventListener>(mainComponent, ticket);
    kx::DeviceManager::getInstance()->stopPolling();
    mainComponent->postUiTask(
        [mainComponent, ticket]
        {
            if (ticket.isCurrent())
                showFirmwareUpdatingScreen(mainComponent);
        });
    mainComponent->triggerAsyncUpdate();
    worker = std::async(std::launch::async, runFirmwareUpdateTask, this, mainComponent,
                        readFirmwareUpdateSelection(mainComponent), ticket);
}

FirmwareUpdateSelection readFirmwareUpdateSelection(StateHost* mainComponent)
{
    FirmwareUpdateSelection selection;
    selection.deviceKind = mainComponent->deviceKind;
    const auto& rows = mainComponent->connectedDeviceInfoView->infoRows;
    if (rows.size() < 3)
        return selection;
    selection.serialNumber = rows[0]->valueLabel->getText().toStdString();
    selection.mainController = announcesUpdate(rows[1]->valueLabel->getText());
    selection.bluetooth = announcesUpdate(rows[2]->valueLabel->getText());
    return selection;
}

void showFirmwareUpdatingScreen(StateHost* mainComponent)
{
    mainComponent->setDevicePicture(BinaryData::pexilSpeaker_png, BinaryData::pexilSpeaker_pngSize);
    showProgressScreen(mainComponent, false, 1);
}

void showProgressScreen(StateHost* mainComponent, bool installingPython, int32_t statusBadge)
{
    mainComponent->troubleshootingMode = false;
    mainComponent->initialDeviceInfoView->setVisible(false);
    mainComponent->connectedDeviceInfoView->setVisible(false);
    mainComponent->progressView->setVisible(true);
    mainComponent->progressView->isInstallingPython = installingPython;
    mainComponent->progressView->setProgress(0.0);
    mainComponent->pythonInstallInfoView->setVisible(false);
    mainComponent->statusBadge = statusBadge;
    mainComponent->resized();
}

void runFirmwareUpdateTask(VorraTemoFwUpdatingAppState* state, StateHost* mainComponent,
                           FirmwareUpdateSelection selection, StateTicket ticket)
{
    // Only firmware the updater may write reaches the main controller, and the amplifier goes into its
    // Bluetooth-update mode only when the vendor library is there to do that update.
    const bool firmwareCarried = mainControllerFirmwareCarried();
    selection.mainController = selection.mainController && firmwareCarried;
    selection.bluetooth = selection.bluetooth && vendorLibraryPresent();
    if (!selection.mainController && !selection.bluetooth && !firmwareCarried)
    {
        ticket.callAsync([mainComponent] { finishWithoutControllerFirmware(mainComponent); });
        return;
    }

    mcuUpdateSelected = selection.mainController;
    bluetoothUpdateSelected = selection.bluetooth;
    int32_t code = 0;

    if (selection.bluetooth)
        code = updateBluetoothModule(mainComponent, *state->listener, selection.mainController, ticket);

    if (selection.mainController && (code == 0 || code == bluetoothIncomplete))
    {
        KXUsbMidiTz* device = selection.bluetooth ? waitForReturningAmplifier(mainComponent, ticket)
                                                  : kx::DeviceManager::getInstance()->getCurrentDevice();
        // A flash begun after the window started closing would hold the close for the flash's whole length.
        if (!mainComponent->isClosing())
        {
            const int32_t flashed = flashMainController(device, selection, ticket);
            // An incomplete Bluetooth part stays the outcome when the main controller succeeded.
            if (flashed != 0 || code != bluetoothIncomplete)
                code = flashed;
        }
    }
    ticket.callAsync([mainComponent, code] { finishFirmwareUpdate(mainComponent, code); });
}

void finishFirmwareUpdate(StateHost* mainComponent, int32_t code)
{
    const bool failed = code != 0;
    showUpdateOutcome(mainComponent, failed ? UpdateResultKind::Failed : UpdateResultKind::FirmwareUpdated,
                      code, failed ? "Firmware updating failed!" : "Your firmware is up-to-date.");
}

void finishWithoutControllerFirmware(StateHost* mainComponent)
{
    showUpdateOutcome(mainComponent, UpdateResultKind::NoControllerFirmware, 0, textNoFirmwareNotice);
}

void showUpdateOutcome(StateHost* mainComponent, UpdateResultKind kind, int32_t code,
                       const juce::String& toastText)
{
    mainComponent->setState(std::make_unique<UpdateResultAppState>(kind, code));
    mainComponent->messageToast->label->setText(toastText, juce::dontSendNotification);
    mainComponent->messageToast->show(resultToastMs);
}

void beginBluetoothProgress(StateHost* mainComponent)
{
    mainComponent->progressView->setProgress(bluetoothStartProgress);
}

void setUpdateProgressPercent(StateHost* mainComponent, int percent)
{
    mainComponent->progressView->setProgress(percent / 100.0);
}

void tickReconnectProgress(StateHost* mainComponent)
{
    const double progress = mainComponent->progressView->progress;
    // Capped: added steps of 0.01 land just below 0.5 and would otherwise step over it.
    if (progress < reconnectProgressCeiling)
        mainComponent->progressView->setProgress(
            std::min(progress + reconnectProgressStep, reconnectProgressCeiling));
}

void reportUpdateProgress(KXDevice*, FirmwareUpdateSession*, int percent, void* user)
{
    std::cout << "Updating: " << percent << "%" << std::endl;
    const int shown = bluetoothUpdateSelected ? percent / 2 + 50 : percent;
    const auto& ticket = *static_cast<const StateTicket*>(user);
    ticket.callAsync([ticket, shown] { setUpdateProgressPercent(ticket.getMainComponent(), shown); });
}

int32_t selectFirmwareImage(int32_t deviceKind, const std::string& serialNumber, const uint8_t*& image)
{
    // No image at all rather than a stand-in: the flash session refuses it before its first message.
    image = nullptr;
    if (!mainControllerFirmwareCarried())
        return 0;
    bool imageA = serialSelectsImageA(serialNumber);
    if (deviceKind == deviceKindImageA)
        imageA = true;
    else if (deviceKind == deviceKindImageB)
        imageA = false;
    const FirmwareImage chosen = imageA ? firmwareImageA() : firmwareImageB();
    image = chosen.data;
    return chosen.size;
}

bool serialSelectsImageA(const std::string& serialNumber)
{
    return serialNumber.size() > 6 && serialNumber[6] == '1';
}

bool isFirmwareUpdateAllowed()
{
    return true;
}
